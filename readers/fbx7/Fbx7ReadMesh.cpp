// A 7.x "Geometry" record of subtype "Mesh": subdivision settings, control points, polygons,
// edges, and the layer elements with their placement into layers. Arrays are decoded straight
// into the mesh's or element's buffer (packed tuples into the buffer's end, then spread in
// place), so no decoded copy of an array is made; only the polygon indices, which are turned
// into polygons, and arrays of unusual shape go through one. After the read one
// linear pass checks the indices the file gave (corners, edges, element index arrays) so that
// nothing later reads outside an array.
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/FieldArray.h"
#include "fileio/FieldFile.h"
#include "foundation/KitStatus.h"
#include "geometry/DoubleTupleFill.h"
#include "geometry/FbxLayerContainer.h"
#include "geometry/FbxMesh.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/LayerElementNames.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/LayerElementUserData.h"
#include "geometry/MeshLayer.h"
#include "objects/DataTypeRegistry.h"
#include "readers/fbx7/Fbx7IndexChecks.h"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace kit
{

namespace
{

// What an element record holds beside its header.
enum class ElementData
{
    IndicesOnly, // material, polygon group
    Vectors,     // normals, tangents, binormals: triples, and W values from Version 102
    Colors,
    UVs,
    Smoothing,
    Bools,
    Doubles,
    UserData,
};

struct ElementRow
{
    int32_t kind;
    const char* record;
    ElementData data;
    const char* values;  // the direct array's field
    const char* wValues; // the fourth components (vectors)
    const char* indices; // the index array's field
    bool nameAlways;     // else the name is read from Version 101 on
    bool setsReference;
    bool indicesOnlyForIndexToDirect;
};

const ElementRow kElementRows[] = {
    {LayerKind::Material, "LayerElementMaterial", ElementData::IndicesOnly, nullptr, nullptr,
     "Materials", false, true, false},
    {LayerKind::Normal, "LayerElementNormal", ElementData::Vectors, "Normals", "NormalsW",
     "NormalsIndex", false, true, false},
    {LayerKind::Tangent, "LayerElementTangent", ElementData::Vectors, "Tangents", "TangentsW",
     "TangentsIndex", false, true, false},
    {LayerKind::Binormal, "LayerElementBinormal", ElementData::Vectors, "Binormals", "BinormalsW",
     "BinormalsIndex", false, true, false},
    {LayerKind::VertexColor, "LayerElementColor", ElementData::Colors, "Colors", nullptr,
     "ColorIndex", false, true, true},
    {LayerKind::PolygonGroup, "LayerElementPolygonGroup", ElementData::IndicesOnly, nullptr,
     nullptr, "PolygonGroup", false, true, false},
    {LayerKind::Smoothing, "LayerElementSmoothing", ElementData::Smoothing, "Smoothing", nullptr,
     nullptr, false, false, false},
    {LayerKind::UserData, "LayerElementUserData", ElementData::UserData, nullptr, nullptr,
     "UserDataIndex", false, true, true},
    {LayerKind::Visibility, "LayerElementVisibility", ElementData::Bools, "Visibility", nullptr,
     nullptr, false, true, false},
    {LayerKind::EdgeCrease, "LayerElementEdgeCrease", ElementData::Doubles, "EdgeCrease", nullptr,
     nullptr, true, false, false},
    {LayerKind::VertexCrease, "LayerElementVertexCrease", ElementData::Doubles, "VertexCrease",
     nullptr, nullptr, true, false, false},
    {LayerKind::Hole, "LayerElementHole", ElementData::Bools, "Hole", nullptr, nullptr, true, false,
     false},
};

const ElementRow kUVRow = {0,    nullptr, ElementData::UVs, "UV", nullptr, "UVIndex", false,
                           true, true};

// The elements read from one mesh, per kind (1 to 13) and per UV channel (14 to 30), in file
// order: a layer entry's "TypedIndex" is a position in one of these.
struct ElementLists
{
    KitArray<LayerElement*> ofKind[LayerKind::LastChannel + 1];
};

const ElementRow& RowOfKind(int32_t kind)
{
    for (const ElementRow& row : kElementRows)
        if (row.kind == kind)
            return row;
    return kUVRow;
}

LayerElement* CreateElement(FbxMesh& mesh, int32_t kind)
{
    switch (kind)
    {
    case LayerKind::Material:
        return LayerElementMaterial::Create(&mesh, "");
    case LayerKind::Normal:
        return LayerElementNormal::Create(&mesh, "");
    case LayerKind::Tangent:
        return LayerElementTangent::Create(&mesh, "");
    case LayerKind::Binormal:
        return LayerElementBinormal::Create(&mesh, "");
    case LayerKind::VertexColor:
        return LayerElementVertexColor::Create(&mesh, "");
    case LayerKind::PolygonGroup:
        return LayerElementPolygonGroup::Create(&mesh, "");
    case LayerKind::Smoothing:
        return LayerElementSmoothing::Create(&mesh, "");
    case LayerKind::Visibility:
        return LayerElementVisibility::Create(&mesh, "");
    case LayerKind::EdgeCrease:
    case LayerKind::VertexCrease:
        return LayerElementCrease::Create(&mesh, "");
    case LayerKind::Hole:
        return LayerElementHole::Create(&mesh, "");
    default:
        return LayerElementUV::Create(&mesh, "");
    }
}

LayerMappingMode MappingModeFromName(const char* name)
{
    static const struct
    {
        const char* name;
        LayerMappingMode mode;
    } kModes[] = {{"ByVertice", LayerMappingMode::ByVertice},
                  {"ByPolygonVertex", LayerMappingMode::ByPolygonVertex},
                  {"ByPolygon", LayerMappingMode::ByPolygon},
                  {"ByEdge", LayerMappingMode::ByEdge},
                  {"AllSame", LayerMappingMode::AllSame}};
    for (const auto& mode : kModes)
        if (std::strcmp(name, mode.name) == 0)
            return mode.mode;
    return LayerMappingMode::NoMappingInformation;
}

LayerReferenceMode ReferenceModeFromName(const char* name)
{
    if (std::strcmp(name, "Index") == 0)
        return LayerReferenceMode::Index;
    if (std::strcmp(name, "IndexToDirect") == 0)
        return LayerReferenceMode::IndexToDirect;
    return LayerReferenceMode::Direct;
}

class MeshRead
{
public:
    MeshRead(Fbx7ReaderImpl& reader, FbxMesh& mesh)
        : reader_(reader), file_(*reader.File()), mesh_(mesh)
    {
    }

    void ReadSubdivisionSettings();
    void ReadVertices();
    void ReadPolygonVertexIndex();
    void ReadEdges();
    void ReadLayers();
    void CheckIndices();

private:
    // Calls read () for each record of the name at this level, the record selected.
    template <class Read> void ForEachRecord(const char* name, Read&& read)
    {
        const int count = file_.RecordCountOf(name);
        for (int i = 0; i < count; ++i)
            if (file_.SelectRecordOf(name, i))
            {
                read();
                file_.ReleaseField();
            }
    }
    // The array at the cursor into place as count values; the decoder of the layer array fills.
    auto DecodeInto(FieldArrayKind kind, int32_t count)
    {
        return [this, kind, count](void* place) { return file_.NextArrayInto(kind, place, count); };
    }
    // The selected record's double array as tuples of tupleSize into a layer array (a partial
    // tuple at the end is dropped).
    void ReadDoubleTuples(LayerDataArray& target, int32_t tupleSize);
    // The selected record's int array into a layer array (converted when not of ints).
    void ReadInts(LayerDataArray& target);
    void ReadElements(const ElementRow& row, int32_t listKind);
    int32_t ReadElementHeader(LayerElement& element, const ElementRow& row);
    void ReadElementData(LayerElement& element, const ElementRow& row, int32_t version);
    void ReadVectors(LayerElement& element, const ElementRow& row, int32_t version);
    LayerElementUserData* ReadUserDataFields();
    void PlaceLayerEntry(int32_t layerNumber);
    int32_t MappedCount(LayerMappingMode mapping) const;
    void DropBadElements();
    void ReportInvalid(const char* what);

    Fbx7ReaderImpl& reader_;
    FieldFile& file_;
    FbxMesh& mesh_;
    ElementLists lists_;
};

void MeshRead::ReadSubdivisionSettings()
{
    if (file_.RecordCountOf("Smoothness") == 0)
        return;
    mesh_.StoreSubdivSmoothness(file_.IntOf("Smoothness", 0));
    mesh_.StoreSubdivPreviewLevels(
        file_.IntOf("PreviewDivisionLevels", mesh_.SubdivPreviewLevels()));
    mesh_.StoreSubdivRenderLevels(file_.IntOf("RenderDivisionLevels", mesh_.SubdivRenderLevels()));
    mesh_.StoreSubdivDisplay(file_.BoolOf("DisplaySubdivisions", mesh_.SubdivDisplay()));
    mesh_.StoreSubdivBoundaryRule(file_.IntOf("BoundaryRule", mesh_.SubdivBoundaryRule()));
    mesh_.StoreSubdivPreserveBorders(
        file_.BoolOf("PreserveBorders", mesh_.SubdivPreserveBorders()));
    mesh_.StoreSubdivPreserveHardEdges(
        file_.BoolOf("PreserveHardEdges", mesh_.SubdivPreserveHardEdges()));
    mesh_.StoreSubdivPropagateHardness(
        file_.BoolOf("PropagateEdgeHardness", mesh_.SubdivPropagateHardness()));
}

void MeshRead::ReadDoubleTuples(LayerDataArray& target, int32_t tupleSize)
{
    int32_t count = file_.NextArrayCount(FieldArrayKind::Double);
    if (count > 0 && count % tupleSize == 0)
    {
        target.FillDoubleTuples(count, tupleSize, DecodeInto(FieldArrayKind::Double, count));
        return;
    }
    const double* values = file_.NextDoubleArray(&count);
    target.AssignDoubleTuples(values, size_t(count), tupleSize);
}

void MeshRead::ReadInts(LayerDataArray& target)
{
    int32_t count = file_.NextArrayCount(FieldArrayKind::Int);
    if (count > 0 && target.DataType() == TypeCode::Integer)
    {
        target.FillValues(count, DecodeInto(FieldArrayKind::Int, count));
        return;
    }
    const int32_t* values = file_.NextIntArray(&count);
    target.AssignValues(values, count, TypeCode::Integer);
}

void MeshRead::ReadVertices()
{
    if (!file_.SelectField("Vertices"))
        return;
    int32_t count = file_.NextArrayCount(FieldArrayKind::Double);
    if (count > 0 && count % 3 == 0)
    {
        const size_t points = size_t(count / 3);
        if (mesh_.ResetControlPoints(int32_t(points)))
        {
            double* elements = &mesh_.ControlPointArray()->x;
            if (file_.NextArrayInto(FieldArrayKind::Double, PackedTuplesOf(elements, 4, 3, points),
                                    count))
                SpreadDoubleTuplesInPlace(elements, 4, 3, points);
            else
                mesh_.ResetControlPoints(0);
        }
    }
    else
    {
        const double* values = file_.NextDoubleArray(&count);
        mesh_.AssignControlPointTriples(values, size_t(count));
    }
    file_.ReleaseField();
}

void MeshRead::ReadPolygonVertexIndex()
{
    if (!file_.SelectField("PolygonVertexIndex"))
        return;
    int32_t count;
    const int32_t* values = file_.NextIntArray(&count);
    if (count > 0 && !mesh_.AppendPolygonVertexIndices(values, size_t(count)))
        ReportInvalid("PolygonVertexIndex");
    file_.ReleaseField();
}

void MeshRead::ReadEdges()
{
    if (!file_.SelectField("Edges"))
        return;
    int32_t count = file_.NextArrayCount(FieldArrayKind::Int);
    if (count > 0)
    {
        if (mesh_.SetEdgeCount(count) &&
            !file_.NextArrayInto(FieldArrayKind::Int, mesh_.EdgeArray(), count))
            mesh_.SetEdgeCount(0);
    }
    else
    {
        const int32_t* values = file_.NextIntArray(&count);
        mesh_.AssignEdges(values, count);
    }
    file_.ReleaseField();
}

int32_t MeshRead::ReadElementHeader(LayerElement& element, const ElementRow& row)
{
    const int32_t version = file_.IntOf("Version", 0);
    if (row.nameAlways || version > 100)
    {
        const char* name = file_.StringOf("Name", "");
        const char* separator = std::strstr(name, "::");
        element.SetName(separator ? separator + 2 : name);
    }
    element.SetMappingMode(MappingModeFromName(file_.StringOf("MappingInformationType", "")));
    const LayerReferenceMode reference =
        ReferenceModeFromName(file_.StringOf("ReferenceInformationType", ""));
    if (row.setsReference)
        element.SetReferenceMode(reference);
    return version;
}

void MeshRead::ReadVectors(LayerElement& element, const ElementRow& row, int32_t version)
{
    LayerDataArray& direct = *element.DirectArray();
    if (file_.SelectField(row.values))
    {
        ReadDoubleTuples(direct, 3);
        file_.ReleaseField();
    }
    if (version <= 101 || !file_.SelectField(row.wValues))
        return;
    int32_t count;
    const double* w = file_.NextDoubleArray(&count);
    const int32_t vectorCount = direct.Count();
    if (count != vectorCount)
        reader_.Status().SetFormatted(KitStatus::InvalidParameter, "Data array size mismatch (%s)",
                                      row.wValues);
    void* block = direct.LockData(kReadWriteAccess, TypeCode::Double4);
    if (block)
    {
        Vec4d* vectors = static_cast<Vec4d*>(block);
        for (int32_t i = 0; i < count && i < vectorCount; ++i)
            vectors[i].w = w[i];
        direct.ReleaseData(block, TypeCode::Double4);
    }
    file_.ReleaseField();
}

void MeshRead::ReadElementData(LayerElement& element, const ElementRow& row, int32_t version)
{
    int32_t count;
    switch (row.data)
    {
    case ElementData::Vectors:
        ReadVectors(element, row, version);
        break;
    case ElementData::Colors:
    case ElementData::UVs:
    case ElementData::Doubles:
        if (file_.SelectField(row.values))
        {
            LayerDataArray& direct = *element.DirectArray();
            if (row.data == ElementData::Colors)
            {
                const double* values = file_.NextDoubleArray(&count);
                direct.AssignColors(values, size_t(count));
            }
            else
                ReadDoubleTuples(direct, row.data == ElementData::UVs ? 2 : 1);
            file_.ReleaseField();
        }
        break;
    case ElementData::Smoothing:
    case ElementData::Bools:
        if (file_.SelectField(row.values))
        {
            // Smoothing is an int array from Version 102 on, bools before (1 and 0).
            if (row.data == ElementData::Smoothing && version > 101)
            {
                ReadInts(*element.DirectArray());
            }
            else
            {
                const uint8_t* values = file_.NextBoolArray(&count);
                element.DirectArray()->AssignValues(values, count, TypeCode::Bool);
            }
            file_.ReleaseField();
        }
        break;
    case ElementData::IndicesOnly:
    case ElementData::UserData:
        break;
    }
    if (!row.indices)
        return;
    const LayerReferenceMode reference = element.ReferenceMode();
    const bool wanted =
        row.indicesOnlyForIndexToDirect
            ? reference == LayerReferenceMode::IndexToDirect
            : (row.data == ElementData::IndicesOnly || reference != LayerReferenceMode::Direct);
    if (wanted && file_.SelectField(row.indices))
    {
        ReadInts(*element.IndexArray());
        file_.ReleaseField();
    }
}

void MeshRead::ReadElements(const ElementRow& row, int32_t listKind)
{
    const char* record = LayerKind::IsChannel(listKind) ? LayerUVFileName(listKind) : row.record;
    ForEachRecord(record,
                  [&]
                  {
                      LayerElement* element = nullptr;
                      if (row.data == ElementData::UserData)
                      {
                          // An element with fields of other types is dropped whole.
                          if (file_.EnterChildren())
                          {
                              element = ReadUserDataFields();
                              file_.LeaveChildren();
                          }
                      }
                      else
                      {
                          element = CreateElement(mesh_, listKind);
                          if (element && file_.EnterChildren())
                          {
                              ReadElementData(*element, row, ReadElementHeader(*element, row));
                              file_.LeaveChildren();
                          }
                      }
                      if (element)
                          lists_.ofKind[listKind].Append(element);
                  });
}

// Inside a "LayerElementUserData" block: the fields' names and types, then the element with
// its header and values; null when some field is not bool, int, float or double. Only the
// "UserDataArray" records whose block opens count, in both passes, so field k always takes
// the k-th such record.
LayerElementUserData* MeshRead::ReadUserDataFields()
{
    const int32_t id = file_.IntOf("UserDataId", 0);
    KitArray<DataTypeRef> types;
    std::vector<KitString> names;
    ForEachRecord("UserDataArray",
                  [&]
                  {
                      if (!file_.EnterChildren())
                          return;
                      names.emplace_back(file_.StringOf("UserDataName", ""));
                      types.Append(
                          DataTypeRegistry::FindByName(file_.StringOf("UserDataType", "")));
                      file_.LeaveChildren();
                  });
    for (const DataTypeRef& type : types)
    {
        const PropertyTypeCode base = type.BaseType();
        if (base != TypeCode::Bool && base != TypeCode::Integer && base != TypeCode::Float &&
            base != TypeCode::Double)
            return nullptr;
    }
    std::vector<const char*> nameTexts;
    for (const KitString& name : names)
        nameTexts.push_back(name.ConstChars());
    LayerElementUserData* element =
        LayerElementUserData::Create(&mesh_, "", id, types, nameTexts.data());
    if (!element)
        return nullptr;
    const ElementRow& row = RowOfKind(LayerKind::UserData);
    ReadElementHeader(*element, row);
    file_.RewindScope();
    int32_t field = 0;
    ForEachRecord("UserDataArray",
                  [&]
                  {
                      if (!file_.EnterChildren())
                          return;
                      int32_t count = 0;
                      LayerDataArray* values = element->FieldArrayAt(field++);
                      if (values && file_.SelectField("UserData"))
                      {
                          const PropertyTypeCode base = values->DataType();
                          const void* read;
                          if (base == TypeCode::Bool)
                              read = file_.NextBoolArray(&count);
                          else if (base == TypeCode::Integer)
                              read = file_.NextIntArray(&count);
                          else if (base == TypeCode::Float)
                              read = file_.NextFloatArray(&count);
                          else
                              read = file_.NextDoubleArray(&count);
                          values->AssignValues(read, count, base);
                          file_.ReleaseField();
                      }
                      element->ResizeAllArrays(count);
                      file_.LeaveChildren();
                  });
    ReadElementData(*element, row, 0);
    return element;
}

void MeshRead::PlaceLayerEntry(int32_t layerNumber)
{
    if (!mesh_.LayerAt(layerNumber))
        mesh_.AddLayer();
    MeshLayer* layer = mesh_.LayerAt(layerNumber);
    if (!layer)
        return;
    const char* type = file_.StringOf("Type", "");
    const int32_t index = file_.IntOf("TypedIndex", 0);
    if (index < 0)
        return;
    const auto listed = [&](int32_t kind) -> LayerElement*
    { return index < lists_.ofKind[kind].Count() ? lists_.ofKind[kind][index] : nullptr; };

    if (std::strcmp(type, "LayerElementMaterial") == 0)
    {
        LayerElement* element = listed(LayerKind::Material);
        if (!element && index == 0 && lists_.ofKind[LayerKind::Material].IsEmpty())
        {
            element = LayerElementMaterial::Create(&mesh_, "");
            if (element)
                element->SetMappingMode(LayerMappingMode::AllSame);
        }
        if (element)
            layer->AssignMaterials(static_cast<LayerElementMaterial*>(element));
        return;
    }
    for (const ElementRow& row : kElementRows)
        if (row.kind != LayerKind::Material && std::strcmp(type, row.record) == 0)
        {
            if (LayerElement* element = listed(row.kind))
                layer->AssignElementOfKind(element, row.kind, false);
            return;
        }
    for (int32_t channel = LayerKind::FirstChannel; channel <= LayerKind::LastChannel; ++channel)
    {
        if (std::strcmp(type, LayerTextureFileName(channel)) == 0)
        {
            if (index == 0)
                if (LayerElementTexture* textures = LayerElementTexture::Create(&mesh_, ""))
                {
                    textures->SetMappingMode(LayerMappingMode::AllSame);
                    layer->AssignTextures(channel, textures);
                }
            return;
        }
        if (std::strcmp(type, LayerUVFileName(channel)) == 0)
        {
            if (LayerElement* element = listed(channel))
                layer->AssignUVs(static_cast<LayerElementUV*>(element), channel);
            return;
        }
    }
}

void MeshRead::ReadLayers()
{
    for (const ElementRow& row : kElementRows)
        ReadElements(row, row.kind);
    for (int32_t channel = LayerKind::FirstChannel; channel <= LayerKind::LastChannel; ++channel)
        ReadElements(kUVRow, channel);
    ForEachRecord("Layer",
                  [&]
                  {
                      const int32_t layerNumber = file_.NextInt();
                      if (!file_.EnterChildren())
                          return;
                      ForEachRecord("LayerElement",
                                    [&]
                                    {
                                        if (!file_.EnterChildren())
                                            return;
                                        PlaceLayerEntry(layerNumber);
                                        file_.LeaveChildren();
                                    });
                      file_.LeaveChildren();
                  });
}

void MeshRead::ReportInvalid(const char* what)
{
    reader_.Status().SetFormatted(KitStatus::InvalidParameter,
                                  "Index out of range in %s of mesh %s", what, mesh_.ReadName());
}

// Polygons with a corner outside the control points, edges outside the corners, and elements
// whose index array points outside their values are dropped, each kind reported once.
void MeshRead::CheckIndices()
{
    const int32_t points = mesh_.ControlPointCount();
    const int32_t* corners = mesh_.CornerControlPoints();
    KitArray<int32_t> badPolygons;
    for (int32_t p = 0; p < mesh_.PolygonCount(); ++p)
    {
        const PolygonRecord& polygon = mesh_.PolygonArray()[p];
        for (int32_t k = 0; k < polygon.size; ++k)
            if (corners[polygon.start + k] < 0 || corners[polygon.start + k] >= points)
            {
                badPolygons.Append(p);
                break;
            }
    }
    if (!badPolygons.IsEmpty())
    {
        mesh_.DeletePolygons(badPolygons.Items(), badPolygons.Count());
        ReportInvalid("PolygonVertexIndex");
    }

    KitArray<int32_t> badEdges;
    for (int32_t e = 0; e < mesh_.EdgeCount(); ++e)
        if (mesh_.EdgeArray()[e] < 0 || mesh_.EdgeArray()[e] >= mesh_.CornerCount())
            badEdges.Append(e);
    if (!badEdges.IsEmpty())
    {
        mesh_.DeleteEdges(badEdges.Items(), badEdges.Count());
        ReportInvalid("Edges");
    }
    DropBadElements();
}

// The values an element must hold for its mapping: one per point, corner, polygon or edge;
// 0 for the mappings that need no count.
int32_t MeshRead::MappedCount(LayerMappingMode mapping) const
{
    switch (mapping)
    {
    case LayerMappingMode::ByVertice:
        return mesh_.ControlPointCount();
    case LayerMappingMode::ByPolygonVertex:
        return mesh_.CornerCount();
    case LayerMappingMode::ByPolygon:
        return mesh_.PolygonCount();
    case LayerMappingMode::ByEdge:
        return mesh_.EdgeCount();
    default:
        return 0;
    }
}

// An element is dropped when its index array points outside its values, or when the array its
// mapping walks (indices, else values) is shorter than the mesh's points, corners, polygons or
// edges. One pass over the layers takes the dropped elements out, however many layers there are.
void MeshRead::DropBadElements()
{
    struct Dropped
    {
        int32_t kind;
        bool placed;
    };
    KitArray<LayerElement*> dropped;
    std::unordered_map<const LayerElement*, Dropped> droppedKinds;
    for (int32_t kind = 1; kind <= LayerKind::LastChannel; ++kind)
        for (LayerElement* element : lists_.ofKind[kind])
        {
            // User data keeps one array per field; its index array is not mapped to the mesh.
            if (kind == LayerKind::UserData)
                continue;
            // Material and polygon-group indices name no values of their own: materials are
            // checked once the connections give the node's materials.
            const bool ownValues = kind != LayerKind::Material && kind != LayerKind::PolygonGroup;
            const LayerReferenceMode reference = element->ReferenceMode();
            const bool indexed = !ownValues || (RowOfKind(kind).indicesOnlyForIndexToDirect
                                                    ? reference == LayerReferenceMode::IndexToDirect
                                                    : reference != LayerReferenceMode::Direct);
            LayerDataArray& walked = indexed ? *element->IndexArray() : *element->DirectArray();
            bool bad = walked.Count() < MappedCount(element->MappingMode());
            if (!bad && ownValues && indexed)
                bad = !IndicesWithin(walked, -1, element->DirectArray()->Count());
            if (bad && droppedKinds.emplace(element, Dropped{kind, false}).second)
                dropped.Append(element);
        }
    if (dropped.IsEmpty())
        return;
    for (int32_t l = 0; l < mesh_.LayerCount(); ++l)
    {
        MeshLayer* layer = mesh_.LayerAt(l);
        for (int32_t kind = 1; kind <= LayerKind::LastChannel; ++kind)
        {
            const bool uv = LayerKind::IsChannel(kind);
            const auto found = droppedKinds.find(layer->ElementOfKind(kind, uv));
            if (found == droppedKinds.end() || found->second.kind != kind)
                continue;
            found->second.placed = true;
            if (uv)
                layer->AssignUVs(nullptr, kind);
            else
                layer->AssignElementOfKind(nullptr, kind, false);
        }
    }
    // An element no layer holds is never used.
    for (const LayerElement* element : dropped)
        if (droppedKinds[element].placed)
            ReportInvalid(element->Name().ConstChars()[0] ? element->Name().ConstChars()
                                                          : "a layer element");
}

} // namespace

bool Fbx7ReaderImpl::ReadMesh(FbxMesh& mesh)
{
    FieldFile& file = *file_;
    file.IntOf("GeometryVersion", 0);
    ReadPropertiesWithProgress(&mesh);
    MeshRead read(*this, mesh);
    read.ReadSubdivisionSettings();
    read.ReadVertices();
    read.ReadPolygonVertexIndex();
    read.ReadEdges();
    read.ReadLayers();
    read.CheckIndices();
    ReadDeformerLinks(mesh);
    ReadShapes(mesh);
    return true;
}

} // namespace kit
