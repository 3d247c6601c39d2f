/*
 * Covers the layer elements built on LayerDataArray: the names used for mapping modes, reference
 * modes and kinds in files, creation of each element kind with its direct and index arrays,
 * release by reference count, remapping of per-polygon indices to per-corner ones, the material
 * element that mirrors a node's material links, user-data elements with one array per field, and
 * the stream form an element writes and reads back. GeometryTest provides the geometry, mesh, node
 * and material objects. Each case releases the elements it creates with a null owner.
 */
#include "geometry/GeometryFixture.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/LayerElementNames.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/LayerElementUserData.h"
#include "geometry/MemoryCallerStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <vector>

using namespace kit;
using kit_test::GeometryTest;
using kit_test::MemoryCallerStream;

namespace
{

// Sized from Count but clamped at 0, since a write-locked array reports -1.
std::vector<int32_t> Ints(const LayerDataArray& array)
{
    std::vector<int32_t> values(size_t(array.Count() > 0 ? array.Count() : 0));
    for (size_t i = 0; i < values.size(); ++i)
        array.CopyAt(int32_t(i), &values[i], TypeCode::Integer);
    return values;
}

void SetInts(LayerDataArray& array, const std::vector<int32_t>& values)
{
    ASSERT_TRUE(array.AssignValues(values.data(), int32_t(values.size()), TypeCode::Integer));
}

// Copies the stored object pointer out of a Reference array; it stays null if CopyAt fails.
FbxObject* ReferenceAt(const LayerDataArray& array, int32_t index)
{
    FbxObject* object = nullptr;
    array.CopyAt(index, &object, TypeCode::Reference);
    return object;
}

// Walks the container's list of elements to see whether this element is listed.
bool Listed(const FbxLayerContainer* container, const LayerElement* element)
{
    for (int32_t i = 0; i < container->ElementCount(); ++i)
        if (container->ElementAt(i) == element)
            return true;
    return false;
}

} // namespace

TEST(LayerElementNames, ModesAndKindsUseTheFileWords)
{
    const struct
    {
        LayerMappingMode mode;
        const char* name;
    } mappings[] = {{LayerMappingMode::NoMappingInformation, "NoMappingInformation"},
                    {LayerMappingMode::ByVertice, "ByVertice"},
                    {LayerMappingMode::ByPolygonVertex, "ByPolygonVertex"},
                    {LayerMappingMode::ByPolygon, "ByPolygon"},
                    {LayerMappingMode::ByEdge, "ByEdge"},
                    {LayerMappingMode::AllSame, "AllSame"}};
    for (const auto& row : mappings)
    {
        // Each mode name maps to its word and back again.
        EXPECT_STREQ(LayerMappingModeName(row.mode), row.name);
        EXPECT_EQ(LayerMappingModeFromName(row.name), row.mode);
    }
    // Matching is case-sensitive, and a null name is not an error: both give NoMappingInformation.
    EXPECT_EQ(LayerMappingModeFromName("byvertice"), LayerMappingMode::NoMappingInformation);
    EXPECT_EQ(LayerMappingModeFromName(nullptr), LayerMappingMode::NoMappingInformation);
    // Value 6 lies past the six listed modes and has no name.
    EXPECT_EQ(LayerMappingModeName(LayerMappingMode(6)), nullptr);

    EXPECT_EQ(LayerReferenceModeFromName("IndexToDirect"), LayerReferenceMode::IndexToDirect);
    EXPECT_EQ(LayerReferenceModeFromName("Index"), LayerReferenceMode::Index);
    // An unknown reference name gives Direct, not an error.
    EXPECT_EQ(LayerReferenceModeFromName("Other"), LayerReferenceMode::Direct);
    EXPECT_STREQ(LayerReferenceModeName(LayerReferenceMode::Direct), "Direct");

    // Words as they stand in a file, without a NUL: the letters count, whole and exact.
    const std::string_view record = "ByPolygonVertexIndexToDirect";
    // Only the letters in the view are compared, whole and exact: 15 letters are
    // "ByPolygonVertex", 9 are "ByPolygon", and the 8 letters "ByPolygo" match no mode.
    EXPECT_EQ(LayerMappingModeFromName(record.substr(0, 15)), LayerMappingMode::ByPolygonVertex);
    EXPECT_EQ(LayerMappingModeFromName(record.substr(0, 9)), LayerMappingMode::ByPolygon);
    EXPECT_EQ(LayerMappingModeFromName(record.substr(0, 8)),
              LayerMappingMode::NoMappingInformation);
    EXPECT_EQ(LayerMappingModeFromName(std::string_view()), LayerMappingMode::NoMappingInformation);
    // From offset 15, the whole rest is "IndexToDirect", 5 letters are "Index", and 4 letters
    // match nothing, which gives Direct.
    EXPECT_EQ(LayerReferenceModeFromName(record.substr(15)), LayerReferenceMode::IndexToDirect);
    EXPECT_EQ(LayerReferenceModeFromName(record.substr(15, 5)), LayerReferenceMode::Index);
    EXPECT_EQ(LayerReferenceModeFromName(record.substr(15, 4)), LayerReferenceMode::Direct);

    // The file word of a kind need not match its type name: VertexColor is written as
    // LayerElementColor, and FirstChannel has no file word.
    EXPECT_STREQ(LayerKindFileName(LayerKind::VertexColor), "LayerElementColor");
    EXPECT_STREQ(LayerKindFileName(LayerKind::Visibility), "LayerElementVisibility");
    EXPECT_EQ(LayerKindFileName(LayerKind::FirstChannel), nullptr);
    EXPECT_STREQ(LayerTextureFileName(16), "LayerElementEmissive_Textures");
    EXPECT_STREQ(LayerUVFileName(14), "LayerElementUV");
    EXPECT_STREQ(LayerUVFileName(30), "LayerElementVectorDisplacementUV");
    // Index 31 has no UV file name, while 14 and 30 do.
    EXPECT_EQ(LayerUVFileName(31), nullptr);
}

TEST_F(GeometryTest, CreatedElementsAreListedWithTheirKindsTypes)
{
    FbxGeometryBase* geometry = Geometry();
    // Each row pairs an element's type name with the value type of its direct array.
    const struct
    {
        LayerElement* element;
        const char* typeName;
        PropertyTypeCode valueType;
    } rows[] = {
        {LayerElementNormal::Create(geometry, "n"), "LayerElementNormal", TypeCode::Double4},
        {LayerElementBinormal::Create(geometry, "b"), "LayerElementBinormal", TypeCode::Double4},
        {LayerElementTangent::Create(geometry, "t"), "LayerElementTangent", TypeCode::Double4},
        {LayerElementMaterial::Create(geometry, "m"), "LayerElementMaterial", TypeCode::Reference},
        {LayerElementPolygonGroup::Create(geometry, "p"), "LayerElementPolygonGroup",
         TypeCode::Integer},
        {LayerElementUV::Create(geometry, "uv"), "LayerElementUV", TypeCode::Double2},
        {LayerElementVertexColor::Create(geometry, "c"), "LayerElementVertexColor",
         TypeCode::Double4},
        {LayerElementSmoothing::Create(geometry, "s"), "LayerElementSmoothing", TypeCode::Integer},
        {LayerElementCrease::Create(geometry, "cr"), "LayerElementCrease", TypeCode::Double},
        {LayerElementHole::Create(geometry, "h"), "LayerElementHole", TypeCode::Bool},
        {LayerElementVisibility::Create(geometry, "v"), "LayerElementVisibility", TypeCode::Bool},
        {LayerElementTexture::Create(geometry, "tx"), "LayerElementTexture", TypeCode::Reference},
    };
    for (const auto& row : rows)
    {
        // For every kind the index array holds Integer values, the direct array starts empty, no
        // mapping is set, and the element is owned by and listed on the geometry.
        ASSERT_NE(row.element, nullptr) << row.typeName;
        EXPECT_STREQ(row.element->DataType().Name(), row.typeName);
        EXPECT_EQ(row.element->DirectArray()->DataType(), row.valueType) << row.typeName;
        EXPECT_EQ(row.element->IndexArray()->DataType(), TypeCode::Integer);
        EXPECT_EQ(row.element->DirectArray()->Count(), 0);
        EXPECT_EQ(row.element->MappingMode(), LayerMappingMode::NoMappingInformation);
        EXPECT_EQ(row.element->Owner(), geometry);
        EXPECT_TRUE(Listed(geometry, row.element));
    }
    // Normals default to Direct reference, while textures default to IndexToDirect, blend mode 0
    // and alpha 1.
    EXPECT_EQ(rows[0].element->ReferenceMode(), LayerReferenceMode::Direct);
    EXPECT_STREQ(rows[0].element->Name().ConstChars(), "n");

    auto* texture = static_cast<LayerElementTexture*>(rows[11].element);
    EXPECT_EQ(texture->ReferenceMode(), LayerReferenceMode::IndexToDirect);
    EXPECT_EQ(texture->BlendMode(), 0);
    EXPECT_EQ(texture->Alpha(), 1.0);

    // A null owner is allowed; the element is listed nowhere and must be released by hand.
    LayerElementNormal* alone = LayerElementNormal::Create(nullptr, "");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->Owner(), nullptr);
    alone->Release();
}

TEST_F(GeometryTest, CopyValuesTakesTheArraysTheModeUses)
{
    const struct
    {
        LayerReferenceMode mode;
        bool direct;
        bool index;
    } rows[] = {{LayerReferenceMode::Direct, true, false},
                {LayerReferenceMode::Index, false, true},
                {LayerReferenceMode::IndexToDirect, true, true}};
    // CopyValues copies the direct array only for Direct and IndexToDirect and the index array
    // only for Index and IndexToDirect; both modes are copied in every case.
    for (const auto& row : rows)
    {
        LayerElementSmoothing* source = LayerElementSmoothing::Create(nullptr, "");
        LayerElementSmoothing* copy = LayerElementSmoothing::Create(nullptr, "");
        SetInts(*source->DirectArray(), {1, 2});
        SetInts(*source->IndexArray(), {1, 1, 0});
        source->SetReferenceMode(row.mode);
        source->SetMappingMode(LayerMappingMode::ByEdge);
        copy->CopyValues(*source);
        EXPECT_EQ(copy->DirectArray()->Count(), row.direct ? 2 : 0);
        EXPECT_EQ(copy->IndexArray()->Count(), row.index ? 3 : 0);
        EXPECT_EQ(copy->ReferenceMode(), row.mode);
        EXPECT_EQ(copy->MappingMode(), LayerMappingMode::ByEdge);
        source->Release();
        copy->Release();
    }
}

TEST_F(GeometryTest, ReleaseDestroysAtTheLastHold)
{
    FbxGeometryBase* geometry = Geometry();
    LayerElementNormal* once = LayerElementNormal::Create(geometry, "");
    once->Release(); // count 0: destroyed at once
    EXPECT_EQ(geometry->ElementCount(), 0);

    ASSERT_EQ(geometry->AddLayer(), 0);
    LayerElementTexture* shared = LayerElementTexture::Create(geometry, "");
    // Holding one texture in two slots raises its reference count to 2.
    geometry->LayerAt(0)->AssignTextures(14, shared);
    geometry->LayerAt(0)->AssignTextures(15, shared);
    EXPECT_EQ(shared->ReferenceCount(), 2);
    shared->Release();
    EXPECT_EQ(shared->ReferenceCount(), 1);
    // The release that leaves one holder does not destroy the element, and it stays on the
    // geometry's list.
    EXPECT_TRUE(Listed(geometry, shared)); // still held, so still the geometry's to destroy
    // The last release destroys the element and removes it from the geometry's list.
    shared->Release();
    EXPECT_EQ(geometry->ElementCount(), 0);
}

TEST_F(GeometryTest, RemapByPolygonRepeatsEachIndexPerCorner)
{
    // Two polygons with 3 and 4 corners, 7 corners in all.
    kit_test::ProbeMesh* mesh = Mesh({3, 4});
    LayerElementMaterial* element = LayerElementMaterial::Create(mesh, "");
    element->SetMappingMode(LayerMappingMode::ByPolygon);
    element->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    SetInts(*element->IndexArray(), {3, 7});
    // Returns 1 on success and expands in place: each polygon's index is repeated once per corner,
    // and the mapping mode becomes ByPolygonVertex.
    EXPECT_EQ(element->RemapIndexMapping(LayerMappingMode::ByPolygonVertex, element->IndexArray()),
              1);
    EXPECT_EQ(Ints(*element->IndexArray()), (std::vector<int32_t>{3, 3, 3, 7, 7, 7, 7}));
    EXPECT_EQ(element->MappingMode(), LayerMappingMode::ByPolygonVertex);

    // More indices than polygons: the extra ones go.
    LayerElementPolygonGroup* groups = LayerElementPolygonGroup::Create(mesh, "");
    groups->SetMappingMode(LayerMappingMode::ByPolygon);
    groups->SetReferenceMode(LayerReferenceMode::Index);
    // Three indices for two polygons: the 9 has no polygon and is dropped.
    SetInts(*groups->IndexArray(), {1, 2, 9});
    EXPECT_EQ(groups->RemapIndexMapping(LayerMappingMode::ByPolygonVertex, groups->IndexArray()),
              1);
    EXPECT_EQ(Ints(*groups->IndexArray()), (std::vector<int32_t>{1, 1, 1, 2, 2, 2, 2}));
}

TEST_F(GeometryTest, RemapRefusesWhatItCannotConvert)
{
    kit_test::ProbeMesh* mesh = Mesh({3});
    FbxGeometryBase* notMesh = Geometry();
    const struct
    {
        FbxLayerContainer* owner;
        LayerMappingMode from;
        LayerReferenceMode reference;
        LayerMappingMode to;
        bool withIndexArray;
        // The results: -1 when the modes cannot be converted (Direct reference, a ByVertice source
        // or an AllSame target), 1 when source and target are the same, and 0 for a null array or
        // an owner that is not a mesh.
        int32_t expected;
    } rows[] = {
        {mesh, LayerMappingMode::ByPolygon, LayerReferenceMode::Direct,
         LayerMappingMode::ByPolygonVertex, true, -1},
        {mesh, LayerMappingMode::ByPolygon, LayerReferenceMode::Index, LayerMappingMode::ByPolygon,
         true, 1},
        {mesh, LayerMappingMode::ByPolygon, LayerReferenceMode::Index,
         LayerMappingMode::ByPolygonVertex, false, 0},
        {mesh, LayerMappingMode::ByVertice, LayerReferenceMode::Index,
         LayerMappingMode::ByPolygonVertex, true, -1},
        {mesh, LayerMappingMode::ByPolygon, LayerReferenceMode::Index, LayerMappingMode::AllSame,
         true, -1},
        {notMesh, LayerMappingMode::ByPolygon, LayerReferenceMode::Index,
         LayerMappingMode::ByPolygonVertex, true, 0},
        {nullptr, LayerMappingMode::ByPolygon, LayerReferenceMode::Index,
         LayerMappingMode::ByPolygonVertex, true, 0},
    };
    for (const auto& row : rows)
    {
        LayerElementPolygonGroup* element = LayerElementPolygonGroup::Create(row.owner, "");
        element->SetMappingMode(row.from);
        element->SetReferenceMode(row.reference);
        SetInts(*element->IndexArray(), {5});
        EXPECT_EQ(element->RemapIndexMapping(row.to,
                                             row.withIndexArray ? element->IndexArray() : nullptr),
                  row.expected);
        // No row changes the index array, not even the one that returns 1.
        EXPECT_EQ(Ints(*element->IndexArray()), (std::vector<int32_t>{5}));
        // Elements with an owner are left to their geometry.
        if (!row.owner)
            element->Release();
    }
}

TEST_F(GeometryTest, MaterialElementMirrorsTheNodesMaterials)
{
    FbxNode* node = Node();
    FbxGeometryBase* geometry = Geometry();
    FbxObject* a = Material("A");
    FbxObject* b = Material("B");
    node->RootProperty().LinkSourceObject(a, 0);
    node->RootProperty().LinkSourceObject(b, 0);
    // The node links materials A and B and then the geometry, so an element created on that
    // geometry finds two materials.
    node->RootProperty().LinkSourceObject(geometry, 0);

    LayerElementMaterial* element = LayerElementMaterial::Create(geometry, "");
    LayerDataArray& materials = *element->DirectArray();
    ASSERT_EQ(materials.Count(), 2);
    EXPECT_EQ(ReferenceAt(materials, 0), a);
    EXPECT_EQ(ReferenceAt(materials, 1), b);

    // Writing the direct array relinks the geometry's materials: after the swap, MaterialAt
    // reports B at 0 and A at 1.
    EXPECT_TRUE(materials.OverwriteAt(0, &b, TypeCode::Reference));
    EXPECT_TRUE(materials.OverwriteAt(1, &a, TypeCode::Reference));
    EXPECT_EQ(geometry->MaterialAt(0, nullptr), b);
    EXPECT_EQ(geometry->MaterialAt(1, nullptr), a);

    // Unbound, the array is the element's own.
    element->AttachToContainer(nullptr, 0);
    LayerElementMaterial* own = LayerElementMaterial::Create(nullptr, "");
    EXPECT_EQ(own->DirectArray()->Count(), 0);
    own->Release();
    element->Release();
}

TEST_F(GeometryTest, UserDataFieldsHaveArraysForNumbersOnly)
{
    FbxGeometryBase* geometry = Geometry();
    KitArray<DataTypeRef> types;
    types.Append(DataTypeOf(StandardDataType::Number));
    types.Append(DataTypeOf(StandardDataType::KString));
    types.Append(DataTypeOf(StandardDataType::Integer));
    const char* names[] = {"weight", "label", "count"};
    // Three fields with id 7: the direct array gets one entry per field, but only the number
    // fields get value arrays; the KString field has none.
    LayerElementUserData* element = LayerElementUserData::Create(geometry, "user", 7, types, names);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->FieldCount(), 3);
    EXPECT_EQ(element->DirectArray()->Count(), 3);
    EXPECT_NE(element->FieldArrayAt(0), nullptr);
    EXPECT_EQ(element->FieldArrayAt(1), nullptr);
    EXPECT_EQ(element->FieldArrayAt(2)->DataType(), TypeCode::Integer);
    // The direct array stores each field's array pointer as a reference value.
    EXPECT_EQ(ReferenceAt(*element->DirectArray(), 0),
              reinterpret_cast<FbxObject*>(element->FieldArrayAt(0)));
    // Resizes every field array that exists to 5 elements.
    EXPECT_EQ(element->ResizeAllArrays(5), 3);
    EXPECT_EQ(element->FieldArrayAt(0)->Count(), 5);
    EXPECT_EQ(element->FieldArrayAt(2)->Count(), 5);
    // An out-of-range field index gives a null type.
    EXPECT_TRUE(element->DataTypeAt(-1).IsNull());
    EXPECT_STREQ(element->FieldNameAt(2), "count");

    int32_t seven = 7;
    element->FieldArrayAt(2)->OverwriteAt(1, &seven, TypeCode::Integer);
    // The copy keeps the id and field values but not the name, and it gets arrays of its own
    // rather than sharing them.
    LayerElementUserData* copy = LayerElementUserData::CreateCopy(geometry, *element);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Id(), 7);
    EXPECT_STREQ(copy->Name().ConstChars(), "");
    EXPECT_NE(copy->FieldArrayAt(2), element->FieldArrayAt(2));
    EXPECT_EQ(Ints(*copy->FieldArrayAt(2)), (std::vector<int32_t>{0, 7, 0, 0, 0}));

    // ClearArrays removes the fields as well as the direct array's entries.
    EXPECT_TRUE(element->ClearArrays());
    EXPECT_EQ(element->FieldCount(), 0);
    EXPECT_EQ(element->DirectArray()->Count(), 0);
}

TEST_F(GeometryTest, ElementStreamFormRoundTrips)
{
    LayerElementNormal* element = LayerElementNormal::Create(nullptr, "smooth");
    const double triples[] = {0, 0, 1, 0, 1, 0};
    // Two normals from triples, each widened to 32 bytes, plus three indices into them.
    element->DirectArray()->AssignDoubleTuples(triples, 6, 3);
    SetInts(*element->IndexArray(), {1, 0, 1});
    element->SetMappingMode(LayerMappingMode::ByPolygonVertex);
    element->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    MemoryCallerStream stream;
    ASSERT_TRUE(element->WriteTo(stream));
    // 4 + 2 x 32, 4 + 3 x 4, two modes, name length and 6 bytes.
    EXPECT_EQ(stream.bytes.size(), size_t(4 + 64 + 4 + 12 + 4 + 4 + 4 + 6));

    LayerElementNormal* read = LayerElementNormal::Create(nullptr, "");
    ASSERT_TRUE(read->ReadFrom(stream));
    EXPECT_TRUE(read->DirectArray()->Equals(*element->DirectArray()));
    EXPECT_TRUE(read->IndexArray()->Equals(*element->IndexArray()));
    EXPECT_EQ(read->MappingMode(), LayerMappingMode::ByPolygonVertex);
    EXPECT_EQ(read->ReferenceMode(), LayerReferenceMode::IndexToDirect);
    EXPECT_STREQ(read->Name().ConstChars(), "smooth");

    MemoryCallerStream shortStream;
    // The full form is 4 + 64 + 4 + 12 + 4 + 4 + 4 + 6 = 102 bytes, so a limit of 20 makes WriteTo
    // fail.
    shortStream.writeLimit = 20;
    EXPECT_FALSE(element->WriteTo(shortStream));
    element->Release();
    read->Release();
}

// A count that claims two billion values reads only what the stream holds before it fails.
TEST_F(GeometryTest, LyingStreamCountsClaimNoMemory)
{
    MemoryCallerStream stream;
    // The first count claims INT32_MAX direct values, but only 12 bytes follow it.
    const int32_t counts[] = {INT32_MAX, 1, 2, 3};
    stream.bytes.resize(sizeof(counts));
    std::memcpy(stream.bytes.data(), counts, sizeof(counts));
    LayerElementNormal* element = LayerElementNormal::Create(nullptr, "");
    EXPECT_FALSE(element->ReadFrom(stream));
    // At most 2^20 bytes of 32-byte elements, 32768, are allowed, so the array was not sized from
    // the claimed count.
    EXPECT_LE(element->DirectArray()->Count(), (1 << 20) / 32);

    MemoryCallerStream negative;
    const int32_t minusOne = -1;
    negative.bytes.resize(4);
    std::memcpy(negative.bytes.data(), &minusOne, 4);
    // A negative count is refused.
    EXPECT_FALSE(element->ReadFrom(negative));
    element->Release();
}

TEST_F(GeometryTest, UserDataTravelsWithItsFields)
{
    KitArray<DataTypeRef> types;
    types.Append(DataTypeOf(StandardDataType::Float));
    types.Append(DataTypeOf(StandardDataType::KString));
    const char* names[] = {"f", "s"};
    LayerElementUserData* element = LayerElementUserData::Create(nullptr, "u", 3, types, names);
    // Only the Float field gets an array, which is resized to 2 before element 1 is set to 0.5.
    element->ResizeAllArrays(2);
    const float half = 0.5f;
    element->FieldArrayAt(0)->OverwriteAt(1, &half, TypeCode::Float);
    element->SetMappingMode(LayerMappingMode::ByVertice);
    MemoryCallerStream stream;
    ASSERT_TRUE(element->WriteTo(stream));

    LayerElementUserData* read = LayerElementUserData::CreateEmpty(nullptr);
    // ReadFrom restores the id, the field types and names, the number arrays, the mapping mode and
    // the name; the KString field again has no array.
    ASSERT_TRUE(read->ReadFrom(stream));
    EXPECT_EQ(read->Id(), 3);
    ASSERT_EQ(read->FieldCount(), 2);
    EXPECT_STREQ(read->DataTypeAt(1).Name(), "KString");
    EXPECT_STREQ(read->FieldNameAt(0), "f");
    EXPECT_TRUE(read->FieldArrayAt(0)->Equals(*element->FieldArrayAt(0)));
    EXPECT_EQ(read->FieldArrayAt(1), nullptr);
    EXPECT_EQ(read->MappingMode(), LayerMappingMode::ByVertice);
    EXPECT_STREQ(read->Name().ConstChars(), "u");
    element->Release();
    read->Release();
}
