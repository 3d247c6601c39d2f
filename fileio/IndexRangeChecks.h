// Range checks of the indices a file gives, shared by the readers: after a mesh is read, and
// after the connections link deformers and materials to their geometry. One linear pass each,
// over the arrays' own buffers; what lies outside is dropped with code 3, so nothing later reads
// outside the points or the materials.
#pragma once

#include <cstdint>

namespace kit
{

class FbxDocument;
class KitStatus;
class LayerDataArray;

// Whether every value of the int array lies in [low, limit).
bool IndicesWithin(LayerDataArray& indices, int32_t low, int32_t limit);
// Whether every one of the count values lies in [low, limit).
bool ValuesWithin(const int32_t* values, int32_t count, int32_t low, int32_t limit);

// Keeps, in order, the (index, weight) pairs whose index lies in [0, limit); the number kept.
int32_t KeepIndicesWithin(int32_t* indices, double* weights, int32_t count, int32_t limit);

// For every geometry of the document: skin and cluster indices outside its control points are
// dropped, and a material element indexing beyond the materials of some node using it is taken
// out of its layers; each reported on the status.
void CheckLinkedIndices(FbxDocument& document, KitStatus& status);

} // namespace kit
