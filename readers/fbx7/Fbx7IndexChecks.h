// Range checks of the indices a file gives, shared by the checks after a mesh is read and after
// the connections link deformers and materials to their geometry. One linear pass each, over
// the arrays' own buffers.
#pragma once

#include <cstdint>

namespace kit
{

class LayerDataArray;

// Whether every value of the int array lies in [low, limit).
bool IndicesWithin(LayerDataArray& indices, int32_t low, int32_t limit);

// Keeps, in order, the (index, weight) pairs whose index lies in [0, limit); the number kept.
int32_t KeepIndicesWithin(int32_t* indices, double* weights, int32_t count, int32_t limit);

} // namespace kit
