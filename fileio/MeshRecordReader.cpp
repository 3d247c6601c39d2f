/*
 * Reads a geometry's record block into an FbxGeometry. ReadAll reads subdivision settings, control
 * points, polygon corners, edges and layer elements, then checks indices last, once every count
 * exists. The table kElementRows drives the element readers: each row gives the record name, the
 * shape of its data, its array fields, and whether Name, reference mode and indices are read.
 * Elements go into one shared list, listed_; each kind and texture channel keeps a run of it.
 * "Layer" records then place listed elements into layers by type and TypedIndex. Finally, elements
 * whose arrays fall short of the mesh's counts or point outside their values are taken out of the
 * layers and reported through the status.
 */
#include "fileio/MeshRecordReader.h"

#include "fileio/FieldArray.h"
#include "fileio/FieldFile.h"
#include "fileio/FieldNameKey.h"
#include "fileio/FieldRecord.h"
#include "fileio/IndexRangeChecks.h"
#include "fileio/LayerArrayReading.h"
#include "fileio/RecordNumbers.h"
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
#include "objects/ObjectCast.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kit
{

// What an element record holds beside its header.
enum class MeshElementData
{
    IndicesOnly, // material, polygon group
    Vectors,     // normals, tangents, binormals: triples, and W values from Version 102
    Colors,
    UVs,
    Smoothing,
    // Visibility and holes: ReadValues keeps the file's bool, float or int layout.
    Bools,
    Doubles,
    UserData,
};

// One line of the table that drives element reading; its kind also indexes its list in ofKind_ and
// its key in RecordKeys.
struct MeshElementRow
{
    int32_t kind;
    const char* record;
    MeshElementData data;
    const char* values;  // the direct array's field
    const char* wValues; // the fourth components (vectors)
    const char* indices; // the index array's field
    bool nameAlways;     // else the name is read from Version 101 on
    // When false, the element keeps the reference mode it was created with, though the
    // ReferenceInformationType word is still read.
    bool setsReference;
    // Rows with this set read their index array only under IndexToDirect; other rows read it under
    // any mode but Direct, and IndicesOnly rows under every mode.
    bool indicesOnlyForIndexToDirect;
};

namespace
{

using ElementData = MeshElementData;
using ElementRow = MeshElementRow;

// ReadLayers reads the rows in this order. Edge crease, vertex crease and hole read Name whatever
// their Version; the rest need Version 101 or later.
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

// Every UV channel shares this row: ReadLayers passes the channel as the list kind, and the record
// key comes from RecordKeys, so kind and record stay unset. RowOfKind also returns it for any kind
// not in the table.
const ElementRow kUVRow = {0,    nullptr, ElementData::UVs, "UV", nullptr, "UVIndex", false,
                           true, true};

// The look-up keys of the element records' names, worked out once: a mesh asks for some thirty
// names, most of which it lacks.
struct ElementRecordKeys
{
    // By list kind: the plain kinds' records, then the channels' UV records.
    FieldNameKey elements[LayerKind::LastChannel + 1];
    FieldNameKey textures[LayerKind::LastChannel + 1];
};

const ElementRecordKeys& RecordKeys()
{
    // Built on the first call only; C++ makes this static's initialisation run once even with
    // several threads.
    static const ElementRecordKeys keys = []
    {
        ElementRecordKeys made{};
        for (const ElementRow& row : kElementRows)
            made.elements[row.kind] = FieldNameKey::Of(row.record);
        // The channel loop writes its UV keys at the channel indices after the table's keys are in
        // place.
        for (int32_t channel = LayerKind::FirstChannel; channel <= LayerKind::LastChannel;
             ++channel)
        {
            made.elements[channel] = FieldNameKey::Of(LayerUVFileName(channel));
            made.textures[channel] = FieldNameKey::Of(LayerTextureFileName(channel));
        }
        return made;
    }();
    return keys;
}

// A linear scan of the twelve rows; any other kind, each UV channel included, gets kUVRow.
const MeshElementRow& RowOfKind(int32_t kind)
{
    for (const MeshElementRow& row : kElementRows)
        if (row.kind == kind)
            return row;
    return kUVRow;
}

LayerElement* CreateElement(FbxGeometry& mesh, int32_t kind)
{
    // Both crease kinds share one element class. Any kind not named here makes a UV element. User
    // data never reaches this switch, because ReadElements builds it through ReadUserDataFields.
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

// The text of the record's first value as StringOf reads it (up to its first NUL), left in place
// rather than copied: for words that are only compared.
[[gnu::always_inline]] inline std::string_view WordOf(FieldFile& file, const char* name)
{
    // A missing record gives an empty word, which each FromName look-up then receives.
    if (!file.SelectField(name))
        return {};
    const std::string_view text = file.NextStringView();
    file.ReleaseField();
    // Cutting at the first NUL makes "ByVertice\0x" compare as "ByVertice"; a text without a NUL
    // stays whole.
    return text.substr(0, text.find('\0'));
}

const char* AfterFirstColons(const char* text)
{
    // Everything up to the first "::" is dropped: "Geometry::UVSet" becomes "UVSet", and a name
    // without "::" is kept whole.
    const char* separator = std::strstr(text, "::");
    return separator ? separator + 2 : text;
}

// Texture blend modes by name, from code 1 on.
constexpr const char* kBlendModeNames[] = {
    "Add",         "Modulate",    "Modulate2",    "Over",        "Normal",      "Dissolve",
    "Darken",      "Colorburn",   "Linearburn",   "Darkercolor", "Lighten",     "Screen\t",
    "Colordodge",  "Lineardodge", "Lightercolor", "Softlight",   "Hardlight\t", "Vividlight",
    "Linearlight", "Pinlight",    "Hardmix",      "Difference",  "Exclusion",   "Subtract",
    "Divide",      "Hue",         "Saturation",   "Color",       "Luminosity",  "Overlay",
    "MaxBlend"};
// The code of "Normal", fifth in the table with codes counted from 1; unknown names fall back to
// it.
constexpr int32_t kNormalBlendMode = 5;

// Alphas above 1 become 1; anything not above 0, NaN included, becomes 0.
double ClampedAlpha(double alpha)
{
    // The negated test catches NaN, since every comparison with NaN is false: NaN and -2 give 0,
    // 1.5 gives 1, 0.4 stays 0.4.
    if (!(alpha > 0.0))
        return 0.0;
    return alpha > 1.0 ? 1.0 : alpha;
}

// Every value of an int array other than 0 becomes 1.
void MakeFlags(LayerDataArray& values)
{
    const int32_t count = values.Count();
    // An empty array is never locked, and a failed lock leaves the values as read.
    void* block = count > 0 ? values.LockData(kReadWriteAccess, TypeCode::Integer) : nullptr;
    if (!block)
        return;
    int32_t* flags = static_cast<int32_t*>(block);
    for (int32_t i = 0; i < count; ++i)
        flags[i] = flags[i] != 0;
    values.ReleaseData(block, TypeCode::Integer);
}

} // namespace

int32_t TextureBlendModeFromName(const char* name)
{
    // An exact, case-sensitive match: "Add" gives 1 and "Modulate" 2, while an unknown or empty
    // name gives 5.
    for (int32_t i = 0; i < int32_t(std::size(kBlendModeNames)); ++i)
        if (std::strcmp(name, kBlendModeNames[i]) == 0)
            return i + 1;
    return kNormalBlendMode;
}

// mesh_ is null when the geometry is not an FbxMesh. The subdivision, polygon and edge readers
// then do nothing, and the checks only drop elements.
MeshRecordReader::MeshRecordReader(FieldFile& file, KitStatus& status, FbxGeometry& geometry,
                                   const MeshRecordDialect& dialect)
    : file_(file), status_(status), geometry_(geometry), mesh_(ObjectCast<FbxMesh>(&geometry)),
      dialect_(dialect)
{
}

// CheckIndices must run last, because it compares the polygons against the points, the edges
// against the corners, and the elements against all of these.
void MeshRecordReader::ReadAll()
{
    ReadSubdivisionSettings();
    ReadVertices();
    ReadPolygonVertexIndex();
    ReadEdges();
    ReadLayers();
    CheckIndices();
}

void MeshRecordReader::OpenList(ElementList& list)
{
    // A list is a run in listed_ starting at its current end. Each list is opened and filled
    // within one call, so the runs never interleave.
    list = ElementList{listed_.Count(), 0};
}

void MeshRecordReader::Append(ElementList& list, LayerElement* element)
{
    // Room for the few elements a mesh has at once, rather than growth by doubling from one.
    constexpr int kFirstRoom = 8;
    if (listed_.IsEmpty())
        listed_.ReserveCapacity(kFirstRoom);
    // A failed append leaves the count alone, so the count is the number of elements actually
    // stored.
    if (listed_.Append(element) >= 0)
        ++list.count;
}

template <class Read> void MeshRecordReader::ForEachRecord(const FieldNameKey& name, Read&& read)
{
    // The name is looked up once for all its records.
    FieldEntry* entry = file_.EntryOf(name);
    // With no entry, the callback never runs. A record that cannot be selected is skipped, and
    // each selected one is released after the callback.
    const int count = entry ? entry->recordCount : 0;
    for (int i = 0; i < count; ++i)
        if (file_.SelectRecordIn(entry, i))
        {
            read();
            file_.ReleaseField();
        }
}

void MeshRecordReader::ReadSubdivisionSettings()
{
    // Only the "Smoothness" record decides whether anything here is read. Every other setting
    // defaults to the mesh's current value, so a missing record leaves that setting unchanged.
    if (!mesh_ || file_.RecordCountOf("Smoothness") == 0)
        return;
    FbxMesh& mesh = *mesh_;
    mesh.StoreSubdivSmoothness(file_.IntOf("Smoothness", 0));
    mesh.StoreSubdivPreviewLevels(file_.IntOf("PreviewDivisionLevels", mesh.SubdivPreviewLevels()));
    mesh.StoreSubdivRenderLevels(file_.IntOf("RenderDivisionLevels", mesh.SubdivRenderLevels()));
    mesh.StoreSubdivDisplay(file_.BoolOf("DisplaySubdivisions", mesh.SubdivDisplay()));
    mesh.StoreSubdivBoundaryRule(file_.IntOf("BoundaryRule", mesh.SubdivBoundaryRule()));
    mesh.StoreSubdivPreserveBorders(file_.BoolOf("PreserveBorders", mesh.SubdivPreserveBorders()));
    mesh.StoreSubdivPreserveHardEdges(
        file_.BoolOf("PreserveHardEdges", mesh.SubdivPreserveHardEdges()));
    mesh.StoreSubdivPropagateHardness(
        file_.BoolOf("PropagateEdgeHardness", mesh.SubdivPropagateHardness()));
}

void MeshRecordReader::ReadValues(LayerDataArray& target)
{
    int32_t count = 0;
    // Binary files may write bools and floats as arrays of their own type.
    const char type = file_.NextValueType();
    if (type == 'b')
    {
        const uint8_t* values = file_.NextBoolArray(&count);
        target.AssignValues(values, count, TypeCode::Bool);
    }
    else if (type == 'f')
    {
        const float* values = file_.NextFloatArray(&count);
        target.AssignValues(values, count, TypeCode::Float);
    }
    else if (target.DataType() == TypeCode::Bool || target.DataType() == TypeCode::Integer)
        ReadIntsInto(file_, target);
    else
    {
        std::vector<double> scratch;
        const double* values = RecordNumbers(file_, scratch, count);
        target.AssignValues(values, count, TypeCode::Double);
    }
}

void MeshRecordReader::ReadVertices()
{
    if (!file_.SelectField("Vertices"))
        return;
    ReadControlPointsInto(file_, geometry_);
    file_.ReleaseField();
}

void MeshRecordReader::ReadPolygonVertexIndex()
{
    if (!mesh_ || !file_.SelectField("PolygonVertexIndex"))
        return;
    int32_t count;
    std::vector<int32_t> scratch;
    const int32_t* values = RecordNumbers(file_, scratch, count);
    // An empty record adds nothing. A refused append is reported as an index error, and the field
    // is still released.
    if (count > 0 && !mesh_->AppendPolygonVertexIndices(values, size_t(count)))
        ReportInvalid("PolygonVertexIndex");
    file_.ReleaseField();
}

void MeshRecordReader::ReadEdges()
{
    if (!mesh_ || !file_.SelectField("Edges"))
        return;
    const int32_t count = NumberCount(file_, FieldArrayKind::Int);
    if (count > 0)
    {
        // The edge array is sized first and read in place. If the read fails, the count goes back
        // to 0 rather than keep partial edges. A record with no numbers clears the edges.
        if (mesh_->SetEdgeCount(count) &&
            !ReadNumbers(file_, FieldArrayKind::Int, mesh_->EdgeArray(), count))
            mesh_->SetEdgeCount(0);
    }
    else
        mesh_->AssignEdges(nullptr, 0);
    file_.ReleaseField();
}

int32_t MeshRecordReader::ReadElementHeader(LayerElement& element, const MeshElementRow& row)
{
    // Version is 0 when the record is missing, so Name is skipped then unless the row always reads
    // it.
    const int32_t version = file_.IntOf("Version", 0);
    if (row.nameAlways || version > 100)
    {
        element.SetName(AfterFirstColons(file_.StringOf("Name", "")));
    }
    element.SetMappingMode(LayerMappingModeFromName(WordOf(file_, "MappingInformationType")));
    const LayerReferenceMode reference =
        LayerReferenceModeFromName(WordOf(file_, "ReferenceInformationType"));
    if (row.setsReference)
        element.SetReferenceMode(reference);
    // The version goes on to ReadElementData, where Version 102 and later adds W values to vectors
    // and makes smoothing an int array.
    return version;
}

void MeshRecordReader::ReadVectors(LayerElement& element, const MeshElementRow& row,
                                   int32_t version)
{
    LayerDataArray& direct = *element.DirectArray();
    if (file_.SelectField(row.values))
    {
        ReadDoubleTuplesInto(file_, direct, 3);
        file_.ReleaseField();
    }
    // W values need the dialect's consent, Version 102 or later, and a W record; every vector row
    // names one.
    if (!dialect_.vectorWeights || version <= 101 || !file_.SelectField(row.wValues))
        return;
    int32_t count;
    std::vector<double> scratch;
    const double* w = RecordNumbers(file_, scratch, count);
    const int32_t vectorCount = direct.Count();
    // A count mismatch is reported, yet the overlap is still stored: 10 vectors and 8 W values set
    // the first 8 w components.
    if (count != vectorCount)
        status_.SetFormatted(KitStatus::InvalidParameter, "Data array size mismatch (%s)",
                             row.wValues);
    // Locking the triples as four-component vectors lets each w be written in place beside its x,
    // y and z.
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

void MeshRecordReader::ReadElementData(LayerElement& element, const MeshElementRow& row,
                                       int32_t version)
{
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
            // Colours go through ReadColorsInto; UVs are read as pairs and crease values as single
            // doubles.
            if (row.data == ElementData::Colors)
            {
                ReadColorsInto(file_, direct);
            }
            else
                ReadDoubleTuplesInto(file_, direct, row.data == ElementData::UVs ? 2 : 1);
            file_.ReleaseField();
        }
        break;
    case ElementData::Smoothing:
    case ElementData::Bools:
        if (file_.SelectField(row.values))
        {
            // Smoothing is an int array from Version 102 on, bools before (1 and 0), however
            // the file writes them.
            LayerDataArray& direct = *element.DirectArray();
            if (row.data == ElementData::Smoothing && version > 101)
            {
                ReadIntsInto(file_, direct);
            }
            else
            {
                ReadValues(direct);
                if (row.data == ElementData::Smoothing)
                    MakeFlags(direct);
            }
            file_.ReleaseField();
        }
        break;
    case ElementData::IndicesOnly:
    case ElementData::UserData:
        break;
    }
    // The smoothing, visibility, crease and hole rows have no index field, so they end here.
    if (!row.indices)
        return;
    const LayerReferenceMode reference = element.ReferenceMode();
    // For example, a colour element in IndexToDirect mode reads ColorIndex, but in Index mode it
    // reads none; normals read NormalsIndex in any mode but Direct.
    const bool wanted =
        row.indicesOnlyForIndexToDirect
            ? reference == LayerReferenceMode::IndexToDirect
            : (row.data == ElementData::IndicesOnly || reference != LayerReferenceMode::Direct);
    if (wanted && file_.SelectField(row.indices))
    {
        ReadIntsInto(file_, *element.IndexArray());
        file_.ReleaseField();
    }
}

void MeshRecordReader::ReadElements(const MeshElementRow& row, int32_t listKind)
{
    // The list kind picks both the list and the record key: a plain kind for table rows, a channel
    // number for UV rows.
    ElementList& list = ofKind_[listKind];
    OpenList(list);
    ForEachRecord(RecordKeys().elements[listKind],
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
                          else if (dialect_.textureElements)
                          {
                              // 6.x files number a record without block all the same.
                              Append(list, nullptr);
                          }
                      }
                      else
                      {
                          element = CreateElement(geometry_, listKind);
                          // An element whose block does not open is still listed, keeping the
                          // values it was created with.
                          if (element && file_.EnterChildren())
                          {
                              ReadElementData(*element, row, ReadElementHeader(*element, row));
                              file_.LeaveChildren();
                          }
                      }
                      if (element)
                          Append(list, element);
                  });
}

// A texture element joins its channel's list only when it names textures by index.
void MeshRecordReader::ReadTextureElements(int32_t channel)
{
    ElementList& list = texturesOf_[channel];
    OpenList(list);
    ForEachRecord(RecordKeys().textures[channel],
                  [&]
                  {
                      LayerElementTexture* element = LayerElementTexture::Create(&geometry_, "");
                      if (!element || !file_.EnterChildren())
                          return;
                      // Same header rules as ReadElementHeader for a row that reads Name from
                      // Version 101, plus blend mode and alpha; TextureAlpha defaults to 0.
                      const int32_t version = file_.IntOf("Version", 0);
                      if (version > 100)
                          element->SetName(AfterFirstColons(file_.StringOf("Name", "")));
                      element->SetMappingMode(
                          LayerMappingModeFromName(WordOf(file_, "MappingInformationType")));
                      const LayerReferenceMode reference =
                          LayerReferenceModeFromName(WordOf(file_, "ReferenceInformationType"));
                      element->SetReferenceMode(reference);
                      element->SetBlendMode(
                          TextureBlendModeFromName(file_.StringOf("BlendMode", "")));
                      element->SetAlpha(ClampedAlpha(file_.DoubleOf("TextureAlpha", 0.0)));
                      if (reference != LayerReferenceMode::Direct && file_.SelectField("TextureId"))
                      {
                          ReadIntsInto(file_, *element->IndexArray());
                          file_.ReleaseField();
                      }
                      file_.LeaveChildren();
                      // A Direct-mode element reads no TextureId, so its index array stays as
                      // created, and an empty array keeps the element out of the list.
                      if (element->IndexArray()->Count() > 0)
                          Append(list, element);
                  });
}

// Inside a "LayerElementUserData" block: the fields' names and types, then the element with
// its header and values; null when some field is not bool, int, float or double. Only the
// "UserDataArray" records whose block opens count, in both passes, so field k always takes
// the k-th such record.
LayerElementUserData* MeshRecordReader::ReadUserDataFields()
{
    const int32_t id = file_.IntOf("UserDataId", 0);
    KitArray<DataTypeRef> types;
    std::vector<KitString> names;
    ForEachRecord(FieldNameKey::Of("UserDataArray"),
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
    // The name pointers borrow from names, which outlives the Create call.
    std::vector<const char*> nameTexts;
    for (const KitString& name : names)
        nameTexts.push_back(name.ConstChars());
    LayerElementUserData* element =
        LayerElementUserData::Create(&geometry_, "", id, types, nameTexts.data());
    if (!element)
        return nullptr;
    const MeshElementRow& row = RowOfKind(LayerKind::UserData);
    ReadElementHeader(*element, row);
    file_.RewindScope();
    int32_t field = 0;
    ForEachRecord(FieldNameKey::Of("UserDataArray"),
                  [&]
                  {
                      if (!file_.EnterChildren())
                          return;
                      int32_t count = 0;
                      // The field number counts only the blocks that opened, matching the first
                      // pass.
                      LayerDataArray* values = element->FieldArrayAt(field++);
                      if (values && file_.SelectField("UserData"))
                      {
                          ReadValues(*values);
                          count = values->Count();
                          file_.ReleaseField();
                      }
                      // Each block resizes every field array to its own count, so the last field
                      // read sets the length for all of them. Fields of 4 and then 6 values leave
                      // every array at 6, and a block without "UserData" leaves 0.
                      element->ResizeAllArrays(count);
                      file_.LeaveChildren();
                  });
    // Version 0 is enough here, because user data has no version-dependent values: only
    // UserDataIndex is read, and only under IndexToDirect.
    ReadElementData(*element, row, 0);
    return element;
}

void MeshRecordReader::PlaceLayerEntry(int32_t layerNumber)
{
    // A single layer is added, so a number two or more past the last layer still finds no layer,
    // and the entry is skipped.
    if (!geometry_.LayerAt(layerNumber))
        geometry_.AddLayer();
    MeshLayer* layer = geometry_.LayerAt(layerNumber);
    if (!layer)
        return;
    const std::string_view type = WordOf(file_, "Type");
    const int32_t index = file_.IntOf("TypedIndex", 0);
    // A negative TypedIndex places nothing.
    if (index < 0)
        return;
    const auto listed = [&](int32_t kind) { return ListedAt(ofKind_[kind], index); };

    if (type == "LayerElementMaterial")
    {
        LayerElement* element = listed(LayerKind::Material);
        // A material entry of index 0 on a mesh with no material elements gets a new AllSame
        // element, so that one material covers the whole mesh.
        if (!element && index == 0 && ofKind_[LayerKind::Material].count == 0)
        {
            element = LayerElementMaterial::Create(&geometry_, "");
            if (element)
                element->SetMappingMode(LayerMappingMode::AllSame);
        }
        if (element)
            layer->AssignMaterials(static_cast<LayerElementMaterial*>(element));
        return;
    }
    // Every other table kind is matched by its record name. An entry whose index has no listed
    // element leaves the layer as it was.
    for (const MeshElementRow& row : kElementRows)
        if (row.kind != LayerKind::Material && type == row.record)
        {
            if (LayerElement* element = listed(row.kind))
                layer->AssignElementOfKind(element, row.kind, false);
            return;
        }
    // Next come each channel's texture and UV record names; a type matching none of them places
    // nothing.
    for (int32_t channel = LayerKind::FirstChannel; channel <= LayerKind::LastChannel; ++channel)
    {
        if (type == LayerTextureFileName(channel))
        {
            PlaceTextures(channel, index, *layer);
            return;
        }
        if (type == LayerUVFileName(channel))
        {
            if (LayerElement* element = listed(channel))
                layer->AssignUVs(static_cast<LayerElementUV*>(element), channel);
            return;
        }
    }
}

// A texture entry takes the channel's element of its index; with no element listed, index 0
// takes a new element that gives the whole mesh the channel's texture.
void MeshRecordReader::PlaceTextures(int32_t channel, int32_t index, MeshLayer& layer)
{
    const ElementList& listed = texturesOf_[channel];
    if (index < listed.count)
    {
        layer.AssignTextures(channel, static_cast<LayerElementTexture*>(ListedAt(listed, index)));
        return;
    }
    // Only index 0 of an empty list goes on; any other index beyond the list places nothing.
    if (index != 0 || listed.count != 0)
        return;
    if (LayerElementTexture* textures = LayerElementTexture::Create(&geometry_, ""))
    {
        textures->SetMappingMode(LayerMappingMode::AllSame);
        if (dialect_.textureElements)
            textures->SetReferenceMode(LayerReferenceMode::Direct);
        layer.AssignTextures(channel, textures);
    }
}

void MeshRecordReader::ReadLayers()
{
    // Every list is filled before any "Layer" record is read, because placing an entry looks
    // elements up by their index in these lists.
    for (const MeshElementRow& row : kElementRows)
        ReadElements(row, row.kind);
    for (int32_t channel = LayerKind::FirstChannel; channel <= LayerKind::LastChannel; ++channel)
    {
        if (dialect_.textureElements)
            ReadTextureElements(channel);
        ReadElements(kUVRow, channel);
    }
    ForEachRecord(FieldNameKey::Of("Layer"),
                  [&]
                  {
                      // The layer number is the "Layer" record's own value, read before its block
                      // is entered.
                      const int32_t layerNumber = file_.NextInt();
                      if (!file_.EnterChildren())
                          return;
                      ForEachRecord(FieldNameKey::Of("LayerElement"),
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

void MeshRecordReader::ReportInvalid(const char* what)
{
    status_.SetFormatted(KitStatus::InvalidParameter, "Index out of range in %s of mesh %s", what,
                         geometry_.ReadName());
}

// Polygons with a corner outside the control points, edges outside the corners, and elements
// whose index array points outside their values are dropped, each kind reported once.
void MeshRecordReader::CheckIndices()
{
    // Without a mesh there are no polygons, corners or edges, so only element counts against the
    // control points can fail.
    if (!mesh_)
    {
        DropBadElements();
        return;
    }
    FbxMesh& mesh = *mesh_;
    // Counts and arrays are taken once: noting a bad entry changes none of them, and an index
    // is in range when, unsigned, it is below the count.
    // The polygons lie on the corners: when every corner is inside the points, so is every
    // polygon, and only a mesh with a bad corner has its polygons looked at one by one. Edges
    // likewise.
    const uint32_t points = uint32_t(mesh.ControlPointCount());
    const int32_t* corners = mesh.CornerControlPoints();
    KitArray<int32_t> badPolygons;
    if (!ValuesWithin(corners, mesh.CornerCount(), 0, int32_t(points)))
    {
        const PolygonRecord* polygons = mesh.PolygonArray();
        const int32_t polygonCount = mesh.PolygonCount();
        for (int32_t p = 0; p < polygonCount; ++p)
        {
            const int32_t* first = corners + polygons[p].start;
            const int32_t size = polygons[p].size;
            bool bad = false;
            for (int32_t k = 0; k < size; ++k)
                bad |= uint32_t(first[k]) >= points;
            if (bad)
                badPolygons.Append(p);
        }
    }
    if (!badPolygons.IsEmpty())
    {
        // The polygons are deleted after the scan, so the numbers collected stay valid. The edge
        // check below reads the corner count only after this deletion.
        mesh.DeletePolygons(badPolygons.Items(), badPolygons.Count());
        ReportInvalid("PolygonVertexIndex");
    }

    KitArray<int32_t> badEdges;
    const int32_t* edges = mesh.EdgeArray();
    const int32_t edgeCount = mesh.EdgeCount();
    const uint32_t cornerCount = uint32_t(mesh.CornerCount());
    if (!ValuesWithin(edges, edgeCount, 0, int32_t(cornerCount)))
        for (int32_t e = 0; e < edgeCount; ++e)
            if (uint32_t(edges[e]) >= cornerCount)
                badEdges.Append(e);
    if (!badEdges.IsEmpty())
    {
        mesh.DeleteEdges(badEdges.Items(), badEdges.Count());
        ReportInvalid("Edges");
    }
    DropBadElements();
}

// The values an element must hold for its mapping: one per point, corner, polygon or edge;
// 0 for the mappings that need no count.
int32_t MeshRecordReader::MappedCount(LayerMappingMode mapping) const
{
    switch (mapping)
    {
    case LayerMappingMode::ByVertice:
        return geometry_.ControlPointCount();
    case LayerMappingMode::ByPolygonVertex:
        return mesh_ ? mesh_->CornerCount() : 0;
    case LayerMappingMode::ByPolygon:
        return mesh_ ? mesh_->PolygonCount() : 0;
    case LayerMappingMode::ByEdge:
        return mesh_ ? mesh_->EdgeCount() : 0;
    default:
        return 0;
    }
}

// An element is dropped when its index array points outside its values, or when the array its
// mapping walks (indices, else values) is shorter than the mesh's points, corners, polygons or
// edges. One pass over the layers takes the dropped elements out, however many layers there are.
void MeshRecordReader::DropBadElements()
{
    struct Dropped
    {
        int32_t kind;
        bool uv;
        bool placed;
    };
    KitArray<LayerElement*> dropped;
    std::unordered_map<const LayerElement*, Dropped> droppedKinds;
    const auto check =
        [&](LayerElement* element, int32_t kind, bool uv, bool ownValues, bool indexed)
    {
        // Indexed elements are judged by their index array and the rest by their values: a Direct
        // ByPolygonVertex normal on a mesh of 24 corners needs at least 24 normals.
        LayerDataArray& walked = indexed ? *element->IndexArray() : *element->DirectArray();
        bool bad = walked.Count() < MappedCount(element->MappingMode());
        if (!bad && ownValues && indexed)
            bad = !IndicesWithin(walked, -1, element->DirectArray()->Count());
        // The emplace fails for an element already recorded, so no element is dropped or reported
        // twice.
        if (bad && droppedKinds.emplace(element, Dropped{kind, uv, false}).second)
            dropped.Append(element);
    };
    // Kinds from 1 through the last channel cover both the table's kinds and the channel numbers,
    // and each of them indexes both element lists.
    for (int32_t kind = 1; kind <= LayerKind::LastChannel; ++kind)
    {
        // User data keeps one array per field; its index array is not mapped to the mesh.
        if (kind == LayerKind::UserData)
            continue;
        // Material and polygon-group indices name no values of their own: materials are
        // checked once the connections give the node's materials.
        const bool ownValues = kind != LayerKind::Material && kind != LayerKind::PolygonGroup;
        const ElementList& elements = ofKind_[kind];
        for (int32_t i = 0; i < elements.count; ++i)
        {
            LayerElement* element = ListedAt(elements, i);
            const LayerReferenceMode reference = element->ReferenceMode();
            // The same choice of index array that ReadElementData made when it read the element.
            const bool indexed = !ownValues || (RowOfKind(kind).indicesOnlyForIndexToDirect
                                                    ? reference == LayerReferenceMode::IndexToDirect
                                                    : reference != LayerReferenceMode::Direct);
            check(element, kind, LayerKind::IsChannel(kind), ownValues, indexed);
        }
        // Texture indices name the textures linked later, whose look-up is bounded; only their
        // count is checked.
        const ElementList& textures = texturesOf_[kind];
        for (int32_t i = 0; i < textures.count; ++i)
            check(ListedAt(textures, i), kind, false, false, true);
    }
    if (dropped.IsEmpty())
        return;
    // A slot is cleared only when its element was dropped under that same kind and the same
    // UV-or-not side, so an element found in another slot stays.
    for (int32_t l = 0; l < geometry_.LayerCount(); ++l)
    {
        MeshLayer* layer = geometry_.LayerAt(l);
        for (int32_t kind = 1; kind <= LayerKind::LastChannel; ++kind)
            for (const bool uv : {false, true})
            {
                const auto found = droppedKinds.find(layer->ElementOfKind(kind, uv));
                if (found == droppedKinds.end() || found->second.kind != kind ||
                    found->second.uv != uv)
                    continue;
                // Being placed in some layer is what makes a dropped element worth reporting
                // below.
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

} // namespace kit
