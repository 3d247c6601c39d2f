// The records of a mesh that 6.x and 7.x files write alike: subdivision settings, control
// points, polygons, edges, and the layer elements with their placement into layers. Arrays are
// decoded straight into the mesh's or element's buffer (packed tuples into the buffer's end,
// then spread in place), so no decoded copy of an array is made; only the polygon indices, which
// are turned into polygons, and arrays of unusual shape go through one. After the read one
// linear pass checks the indices the file gave (corners, edges, element index arrays) so that
// nothing later reads outside an array.
//
// The reader works at the cursor's level, inside the mesh's record; each step reads the
// records it names and leaves the cursor where it found it.
#pragma once

#include "foundation/KitArray.h"
#include "geometry/LayerElementKind.h"

#include <cstdint>

namespace kit
{

class FbxGeometry;
class FbxMesh;
class FieldFile;
struct FieldNameKey;
class KitStatus;
class LayerDataArray;
class LayerElement;
class LayerElementUserData;
class MeshLayer;
// One kind of element record and what it holds (MeshRecordReader.cpp).
struct MeshElementRow;

// What the two file generations write differently.
struct MeshRecordDialect
{
    // 7.x: normals, tangents and binormals from Version 102 carry their fourth components in a
    // record of their own ("NormalsW" ...).
    bool vectorWeights;
    // 6.x: texture elements are records of their own (blend mode, alpha, texture indices),
    // numbered for the layers like the other kinds; a user-data record without a block still
    // takes a number. Without, a layer's texture entry always gets a new element.
    bool textureElements;
};

inline constexpr MeshRecordDialect kFbx6MeshRecords = {false, true};
inline constexpr MeshRecordDialect kFbx7MeshRecords = {true, false};

// The code of a texture element's "BlendMode" name (exact comparison; "Screen" and "Hardlight"
// carry a tab at their end, as writers write them); 5, normal, for any other text.
int32_t TextureBlendModeFromName(const char* name);

class MeshRecordReader
{
public:
    // A geometry other than a mesh has only its control points and layers read (the mesh
    // steps do nothing); its elements are checked against its control points.
    MeshRecordReader(FieldFile& file, KitStatus& status, FbxGeometry& geometry,
                     const MeshRecordDialect& dialect);

    // The steps in file order: "Smoothness" and the other subdivision settings (only with
    // "Smoothness"), "Vertices", "PolygonVertexIndex", "Edges", the element records and the
    // "Layer" records, then the check of the indices read.
    void ReadAll();
    void ReadSubdivisionSettings();
    void ReadVertices();
    void ReadPolygonVertexIndex();
    void ReadEdges();
    void ReadLayers();
    // Polygons with a corner outside the control points, edges outside the corners, and
    // elements whose arrays do not fit the mesh are dropped, each kind reported once (code 3).
    void CheckIndices();

private:
    // Calls read () for each record of the name at this level, the record selected.
    template <class Read> void ForEachRecord(const FieldNameKey& name, Read&& read);
    // The selected record's values into a layer array of bools, ints, floats or doubles,
    // converted to its type.
    void ReadValues(LayerDataArray& target);
    void ReadElements(const MeshElementRow& row, int32_t listKind);
    void ReadTextureElements(int32_t channel);
    int32_t ReadElementHeader(LayerElement& element, const MeshElementRow& row);
    void ReadElementData(LayerElement& element, const MeshElementRow& row, int32_t version);
    void ReadVectors(LayerElement& element, const MeshElementRow& row, int32_t version);
    LayerElementUserData* ReadUserDataFields();
    void PlaceLayerEntry(int32_t layerNumber);
    void PlaceTextures(int32_t channel, int32_t index, MeshLayer& layer);
    int32_t MappedCount(LayerMappingMode mapping) const;
    void DropBadElements();
    void ReportInvalid(const char* what);

    FieldFile& file_;
    KitStatus& status_;
    FbxGeometry& geometry_;
    FbxMesh* mesh_;
    MeshRecordDialect dialect_;
    // The elements read, per kind (1 to 13) and per UV channel (14 to 30), in file order, and
    // the texture elements per channel: a layer entry's "TypedIndex" is a position in one of
    // these lists. Each list is filled by one step of ReadLayers, so the lists are runs of one
    // array, which a mesh grows once or twice rather than once per kind it has.
    struct ElementList
    {
        int32_t first = 0;
        int32_t count = 0;
    };
    // Makes the list the run that Append extends: the run at the array's end.
    void OpenList(ElementList& list);
    void Append(ElementList& list, LayerElement* element);
    // Null past the list's end.
    LayerElement* ListedAt(const ElementList& list, int32_t index) const
    {
        return index < list.count ? listed_[list.first + index] : nullptr;
    }

    KitArray<LayerElement*> listed_;
    ElementList ofKind_[LayerKind::LastChannel + 1];
    ElementList texturesOf_[LayerKind::LastChannel + 1];
};

} // namespace kit
