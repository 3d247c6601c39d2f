/*
 * Checks how FbxMesh builds polygons and answers queries about them. The hand path uses
 * StartPolygon, AppendPolygonCorner and FinishPolygon, and the bulk forms
 * AppendPolygonVertexIndices and AppendUniformPolygons must match it exactly. The comparison
 * covers polygon records, corners and the per-polygon material indices that StartPolygon adds to
 * an indexed material element. WithEarlierPolygon gives both meshes the same open polygon and an
 * oversized material index array, so each path must handle that leftover state in the same way.
 * Other tests cover range-checked queries, finding a corner's value index under each mapping and
 * reference mode, UV access by channel and by set name, material and texture index setup, copy,
 * clone, reset, and remapping per-polygon indices to corners.
 */
#include "geometry/FbxMesh.h"
#include "geometry/MeshFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace kit;
using kit_test::MeshTest;

namespace
{

// Builds polygons from a "PolygonVertexIndex" array the way the readers' loop does, by hand.
void BuildByHand(FbxMesh& mesh, const std::vector<int32_t>& values)
{
    // Empty input starts no polygon, so the bulk call with an empty array must add nothing either.
    if (values.empty())
        return;
    mesh.StartPolygon(-1, -1, -1, true);
    for (size_t i = 0; i < values.size(); ++i)
    {
        const int32_t v = values[i];
        // A negative value closes the polygon and stores the corner -v - 1, for example -3 gives
        // 2. INT32_MIN is special-cased because -v overflows int32, and it maps to INT32_MAX - 1.
        mesh.AppendPolygonCorner(v >= 0 ? v : (v == INT32_MIN ? INT32_MAX - 1 : -v - 1), -1);
        if (v < 0)
        {
            mesh.FinishPolygon();
            // No polygon is started after the last value. A trailing negative leaves nothing open,
            // while a trailing non-negative value such as {0, 1, 2} leaves the last polygon open
            // without FinishPolygon.
            if (i + 1 < values.size())
                mesh.StartPolygon(-1, -1, -1, true);
        }
    }
}

// A by-polygon IndexToDirect element holding the values.
void MakeIndexed(LayerElement* element, std::initializer_list<int32_t> indices)
{
    // Appends to the index array without clearing it first.
    element->SetMappingMode(LayerMappingMode::ByPolygon);
    element->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    for (int32_t index : indices)
        element->IndexArray()->Append(&index, TypeCode::Integer);
}

// An earlier polygon, and an indexed per-polygon material element, that new polygons carry
// on from.
FbxMesh* WithEarlierPolygon(FbxMesh* mesh)
{
    // An open polygon with group 3 and a single corner 9. The material element set on layer 0
    // holds three indices of 5, more than there are polygons, so both build paths start from the
    // same surplus.
    mesh->StartPolygon(-1, -1, 3, true);
    mesh->AppendPolygonCorner(9, -1);
    LayerElementMaterial* materials = LayerElementMaterial::Create(mesh, "");
    MakeIndexed(materials, {5, 5, 5});
    mesh->LayerAt(0)->AssignMaterials(materials);
    return mesh;
}

} // namespace

TEST_F(MeshTest, ClassAndKind)
{
    // The file type pair "Geometry" and "Mesh" resolves to FbxMesh's class. AsMesh gives null for
    // a plain FbxGeometry.
    EXPECT_EQ(manager->FindClassByFileType("Geometry", "Mesh"), FbxMesh::ClassId);
    FbxMesh* mesh = FbxMesh::MakeInManager(manager, "mesh");
    EXPECT_EQ(mesh->AttributeKind(), kMeshAttribute);
    EXPECT_EQ(FbxMesh::AsMesh(mesh), mesh);
    EXPECT_EQ(FbxMesh::AsMesh(FbxGeometry::MakeInManager(manager, "g")), nullptr);
}

TEST_F(MeshTest, PolygonBuiltByHand)
{
    FbxMesh* mesh = FbxMesh::MakeInManager(manager, "mesh");
    mesh->StartPolygon(-1, -1, -1, true);
    mesh->AppendPolygonCorner(0, -1);
    mesh->AppendPolygonCorner(1, -1);
    mesh->AppendPolygonCorner(2, -1);
    mesh->FinishPolygon();
    // Each polygon is three record values, here first corner 0, corner count 3 and -1.
    EXPECT_EQ(PolygonRecords(*mesh), (std::vector<int32_t>{0, 3, -1}));
    EXPECT_EQ(Corners(*mesh), (std::vector<int32_t>{0, 1, 2}));
    ASSERT_EQ(mesh->LayerCount(), 1);
    // Building with -1 indices creates layer 0 but no element of any kind from Normal through
    // LastChannel.
    for (int32_t kind = LayerKind::Normal; kind <= LayerKind::LastChannel; ++kind)
        EXPECT_EQ(mesh->LayerAt(0)->ElementOfKind(kind, true), nullptr) << kind;
    // A corner without a polygon is refused.
    FbxMesh* empty = FbxMesh::MakeInManager(manager, "empty");
    // No StartPolygon was called, so the corner is dropped.
    empty->AppendPolygonCorner(5, -1);
    EXPECT_EQ(empty->CornerCount(), 0);
}

TEST_F(MeshTest, MaterialAndTextureIndicesFollowThePolygons)
{
    FbxMesh* mesh = FbxMesh::MakeInManager(manager, "mesh");
    // Material 2 and texture 5 create a material element and a texture element in layer 0, but
    // with no mapping and empty arrays. Group 7 is stored in the polygon record.
    mesh->StartPolygon(2, 5, 7, true);
    // Made for the first polygon, without mapping, so that it takes no index yet.
    LayerElementMaterial* materials = mesh->LayerAt(0)->Materials();
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->MappingMode(), LayerMappingMode::NoMappingInformation);
    EXPECT_EQ(materials->IndexArray()->Count(), 0);
    EXPECT_EQ(materials->DirectArray()->Count(), 0);
    LayerElementTexture* textures = mesh->LayerAt(0)->Textures(LayerKind::FirstChannel);
    ASSERT_NE(textures, nullptr);
    EXPECT_EQ(textures->IndexArray()->Count(), 0);
    EXPECT_EQ(mesh->GroupOfPolygon(0), 7);

    // Five indices, two polygons: the third polygon leaves exactly three.
    MakeIndexed(materials, {9, 9, 9, 9, 9});
    MakeIndexed(textures, {4});
    // Trace: materials held five 9s. After two more polygons it holds {9, -1, 7}: the first slot
    // is kept, -1 is added for the second polygon and 7 for the third, and the surplus is dropped.
    // The textures get 6 from the call with true. The call with false records no texture index, so
    // the texture array stays {4, 6}.
    mesh->StartPolygon(-1, 6, -1, true);
    mesh->StartPolygon(7, 8, -1, false);
    EXPECT_EQ(Ints(*materials->IndexArray()), (std::vector<int32_t>{9, -1, 7}));
    EXPECT_EQ(Ints(*textures->IndexArray()), (std::vector<int32_t>{4, 6}));

    // StartPolygonWithTextures takes one texture index per channel kind.
    int32_t perKind[LayerKind::LastChannel + 1];
    for (int32_t& index : perKind)
        index = 3;
    // Only the FirstChannel entry of perKind shows up in this texture element. The polygon skipped
    // by the false call is padded with 0, so the textures become {4, 6, 0, 3}.
    mesh->StartPolygonWithTextures(1, perKind);
    EXPECT_EQ(Ints(*materials->IndexArray()), (std::vector<int32_t>{9, -1, 7, 1}));
    EXPECT_EQ(Ints(*textures->IndexArray()), (std::vector<int32_t>{4, 6, 0, 3}));
}

TEST_F(MeshTest, PolygonVertexIndicesInOnePassMatchBuildingByHand)
{
    const std::vector<std::vector<int32_t>> cases = {
        {0, 1, -3, 2, 3, -1},      // two triangles (0, 1, 2) and (2, 3, 0)
        {0, 1, 2},                 // one open polygon
        {4, -1, -2, 7, 8},         // a one-corner polygon, another, an open one
        {INT32_MIN, 3, INT32_MAX}, // the most negative value
        {},
    };
    // Each case starts both meshes from the same earlier polygon. The results must agree on
    // records, corners and the trimmed material indices. For the empty case data() may be null,
    // but with a count of 0 the call still succeeds.
    for (const std::vector<int32_t>& values : cases)
    {
        FbxMesh* byHand = WithEarlierPolygon(FbxMesh::MakeInManager(manager, "hand"));
        FbxMesh* inBulk = WithEarlierPolygon(FbxMesh::MakeInManager(manager, "bulk"));
        BuildByHand(*byHand, values);
        ASSERT_TRUE(inBulk->AppendPolygonVertexIndices(values.data(), values.size()));
        EXPECT_EQ(PolygonRecords(*inBulk), PolygonRecords(*byHand));
        EXPECT_EQ(Corners(*inBulk), Corners(*byHand));
        EXPECT_EQ(Ints(*inBulk->LayerAt(0)->Materials()->IndexArray()),
                  Ints(*byHand->LayerAt(0)->Materials()->IndexArray()));
    }
    // On a fresh mesh the bulk call creates layer 0, just as building by hand does. A null pointer
    // with a non-zero count is refused.
    FbxMesh* mesh = FbxMesh::MakeInManager(manager, "mesh");
    const int32_t values[] = {0, 1, -3, 2, 3, -1};
    ASSERT_TRUE(mesh->AppendPolygonVertexIndices(values, 6));
    EXPECT_EQ(Corners(*mesh), (std::vector<int32_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(mesh->LayerCount(), 1);
    EXPECT_FALSE(mesh->AppendPolygonVertexIndices(nullptr, 3));
}

TEST_F(MeshTest, UniformPolygonsMatchBuildingByHand)
{
    FbxMesh* byHand = WithEarlierPolygon(FbxMesh::MakeInManager(manager, "hand"));
    FbxMesh* inBulk = WithEarlierPolygon(FbxMesh::MakeInManager(manager, "bulk"));
    BuildByHand(*byHand, {0, 1, -3, 2, 3, -1});
    // Returns room for 2 * 3 new corners, which the caller fills. The result must equal the two
    // triangles built by hand.
    int32_t* corners = inBulk->AppendUniformPolygons(2, 3);
    ASSERT_NE(corners, nullptr);
    for (int32_t corner : {0, 1, 2, 2, 3, 0})
        *corners++ = corner;
    EXPECT_EQ(PolygonRecords(*inBulk), PolygonRecords(*byHand));
    EXPECT_EQ(Corners(*inBulk), Corners(*byHand));
    EXPECT_EQ(Ints(*inBulk->LayerAt(0)->Materials()->IndexArray()),
              Ints(*byHand->LayerAt(0)->Materials()->IndexArray()));
    // Counts that pass INT32_MAX change nothing.
    EXPECT_EQ(inBulk->AppendUniformPolygons(INT32_MAX / 2, 3), nullptr);
    EXPECT_EQ(inBulk->AppendUniformPolygons(0, 3), nullptr);
    EXPECT_EQ(inBulk->PolygonCount(), 3);
}

TEST_F(MeshTest, PolygonQueriesOutOfRange)
{
    // Four control points and polygons {0, 1, 2}, {} and {2, 3}. Corners 0 to 2 belong to polygon
    // 0, none to polygon 1, and corners 3 and 4 to polygon 2. Out-of-range indices give -1.
    FbxMesh* mesh = MakeTopology(4, {{0, 1, 2}, {}, {2, 3}});
    EXPECT_EQ(mesh->PolygonSizeAt(-1), -1);
    EXPECT_EQ(mesh->PolygonSizeAt(3), -1);
    EXPECT_EQ(mesh->PolygonVertexAt(0, 3), -1);
    EXPECT_EQ(mesh->PolygonVertexAt(2, 1), 3);
    EXPECT_EQ(mesh->PolygonFirstCorner(3), -1);
    EXPECT_EQ(mesh->GroupOfPolygon(mesh->PolygonCount()), -1);
    // The empty polygon holds no corner: corner 3 belongs to the polygon after it.
    EXPECT_EQ(mesh->PolygonOfCorner(3), 2);
    EXPECT_EQ(mesh->PolygonOfCorner(2), 0);
    EXPECT_EQ(mesh->PolygonOfCorner(5), -1);
    // The empty polygon and the two-corner polygon are not triangles. A mesh with no polygons
    // counts as all triangles.
    EXPECT_FALSE(mesh->AllTriangles());
    EXPECT_TRUE(FbxMesh::MakeInManager(manager, "empty")->AllTriangles());
}

TEST_F(MeshTest, CornerValueIndexByMappingAndReference)
{
    // Polygon 1, corner 0 is corner index 3 and sits on control point 2. The expected indices
    // below follow from that.
    FbxMesh* mesh = MakeTopology(3, {{0, 1, 2}, {2, 1, 0}});
    LayerElementNormal* normals = mesh->AddNormalElement();
    const Vec4d values[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    normals->DirectArray()->AssignDoubleTuples(&values[0].x, 12, 4);
    struct Case
    {
        LayerMappingMode mapping;
        LayerReferenceMode reference;
        std::vector<int32_t> indices;
        bool found;
        int32_t index; // for polygon 1, corner 0
    };
    // Traces: ByVertice Direct gives control point 2, ByPolygonVertex gives corner 3, ByPolygon
    // gives polygon 1. With the Index table {2, 1, 0}, control point 2 maps to 0. AllSame, ByEdge
    // and the one-entry index array fail. A stored -1 counts as found and returns -1.
    const Case cases[] = {
        {LayerMappingMode::AllSame, LayerReferenceMode::Direct, {}, false, -1},
        {LayerMappingMode::ByEdge, LayerReferenceMode::Direct, {}, false, -1},
        {LayerMappingMode::ByVertice, LayerReferenceMode::Direct, {}, true, 2},
        {LayerMappingMode::ByPolygonVertex, LayerReferenceMode::Direct, {}, true, 3},
        {LayerMappingMode::ByPolygon, LayerReferenceMode::Direct, {}, true, 1},
        {LayerMappingMode::ByPolygon, LayerReferenceMode::IndexToDirect, {0, -1}, true, -1},
        // An index array too short for the item.
        {LayerMappingMode::ByPolygon, LayerReferenceMode::IndexToDirect, {0}, false, -1},
        {LayerMappingMode::ByVertice, LayerReferenceMode::Index, {2, 1, 0}, true, 0},
    };
    for (const Case& c : cases)
    {
        normals->SetMappingMode(c.mapping);
        normals->SetReferenceMode(c.reference);
        normals->IndexArray()->AssignValues(c.indices.data(), int32_t(c.indices.size()),
                                            TypeCode::Integer);
        // The 7 shows that every case, failures included, overwrites the output.
        int32_t index = 7;
        EXPECT_EQ(mesh->CornerValueIndex(normals, 1, 0, index), c.found) << int(c.mapping);
        EXPECT_EQ(index, c.index) << int(c.mapping);
    }
    // Unmapped corners succeed only when allowed; the value stays as it was.
    normals->SetMappingMode(LayerMappingMode::ByPolygon);
    normals->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    const int32_t unmapped[] = {1, -1};
    normals->IndexArray()->AssignValues(unmapped, 2, TypeCode::Integer);
    Vec4d normal(9, 9, 9, 9);
    // The last argument decides whether an unmapped corner (index -1) counts as success. Either
    // way the normal keeps its 9s. Polygon 0 maps to index 1, which gives the value (0, 1, 0, 1).
    EXPECT_FALSE(mesh->CornerNormal(normals, 1, 0, normal, false));
    EXPECT_TRUE(mesh->CornerNormal(normals, 1, 0, normal, true));
    EXPECT_EQ(normal, Vec4d(9, 9, 9, 9));
    EXPECT_TRUE(mesh->CornerNormal(normals, 0, 2, normal, false));
    EXPECT_EQ(normal, Vec4d(0, 1, 0, 1));
    // An index past the values fails.
    const int32_t pastValues[] = {3, 0};
    normals->IndexArray()->AssignValues(pastValues, 2, TypeCode::Integer);
    // Index 3 lies past the three values. Polygon 2 does not exist. CornerNormalOfLayer0 reads
    // this same element, which is layer 0's normals.
    EXPECT_FALSE(mesh->CornerNormal(normals, 0, 0, normal, true));
    EXPECT_FALSE(mesh->CornerNormal(normals, 2, 0, normal, true));
    EXPECT_FALSE(mesh->CornerNormalOfLayer0(0, 0, normal));
    KitArray<Vec4d> all;
    // Fails and leaves the output empty, both for an index past the values and for an unmapped -1.
    EXPECT_FALSE(mesh->AllCornerNormals(all));
    EXPECT_EQ(all.Count(), 0);
    normals->IndexArray()->AssignValues(unmapped, 2, TypeCode::Integer);
    EXPECT_FALSE(mesh->AllCornerNormals(all));
    // Corners 0 to 2 of polygon 0 take value 2, and corners 3 to 5 of polygon 1 take value 0.
    const int32_t mapped[] = {2, 0};
    normals->IndexArray()->AssignValues(mapped, 2, TypeCode::Integer);
    ASSERT_TRUE(mesh->AllCornerNormals(all));
    ASSERT_EQ(all.Count(), 6);
    EXPECT_EQ(all[0], Vec4d(0, 0, 1, 1));
    EXPECT_EQ(all[5], Vec4d(1, 0, 0, 1));
}

TEST_F(MeshTest, UVsByCornerAndByName)
{
    // Four control points and no polygons. The UV channel is prepared and given two values before
    // the first polygon starts.
    FbxMesh* mesh = MakeTopology(4, {});
    mesh->PrepareUVMapping(2, LayerKind::FirstChannel);
    mesh->AppendUV(Vec2d(0.5, 0.25), LayerKind::FirstChannel);
    mesh->AppendUV(Vec2d(1, 1), LayerKind::FirstChannel);
    mesh->StartPolygon(-1, -1, -1, false);
    // The second argument is the corner's UV index. The -1 given to corner 2 reads back as 0
    // below, so StoreCornerUVIndex sets -1 explicitly afterwards.
    mesh->AppendPolygonCorner(0, 1);
    mesh->AppendPolygonCorner(1, 0);
    mesh->AppendPolygonCorner(2, -1);
    mesh->AppendPolygonCorner(3, 1);
    EXPECT_EQ(mesh->UVCount(LayerKind::FirstChannel), 2);
    EXPECT_EQ(mesh->CornerUVIndex(0, 0, LayerKind::FirstChannel), 1);
    EXPECT_EQ(mesh->CornerUVIndex(0, 2, LayerKind::FirstChannel), 0);
    // Corner 4 does not exist and the next channel has no UVs, so both give -1.
    EXPECT_EQ(mesh->CornerUVIndex(0, 4, LayerKind::FirstChannel), -1);
    EXPECT_EQ(mesh->CornerUVIndex(0, 0, LayerKind::FirstChannel + 1), -1);
    mesh->StoreCornerUVIndex(0, 2, -1, LayerKind::FirstChannel);

    LayerElementUV* uvs = mesh->LayerAt(0)->UVs(LayerKind::FirstChannel);
    uvs->SetName("map1");
    Vec2d uv;
    bool unmapped = false;
    // Lookup goes by the set name "map1". A -1 index succeeds with unmapped set to true, while an
    // unknown name fails.
    ASSERT_TRUE(mesh->CornerUVByName(0, 1, "map1", uv, unmapped));
    EXPECT_FALSE(unmapped);
    EXPECT_EQ(uv, Vec2d(0.5, 0.25));
    ASSERT_TRUE(mesh->CornerUVByName(0, 2, "map1", uv, unmapped));
    EXPECT_TRUE(unmapped);
    EXPECT_FALSE(mesh->CornerUVByName(0, 1, "other", uv, unmapped));
    KitArray<Vec2d> all;
    KitArray<int32_t> unmappedCorners;
    // All four corners are returned in corner order. Unmapped corner 2 yields (0, 0) and is listed
    // in unmappedCorners.
    ASSERT_TRUE(mesh->AllCornerUVsByName("map1", all, &unmappedCorners));
    ASSERT_EQ(all.Count(), 4);
    EXPECT_EQ(all[0], Vec2d(1, 1));
    EXPECT_EQ(all[2], Vec2d(0, 0));
    EXPECT_EQ(Ints(unmappedCorners), (std::vector<int32_t>{2}));
    // A UV index past the values spoils the whole set.
    mesh->StoreCornerUVIndex(0, 3, 5, LayerKind::FirstChannel);
    EXPECT_FALSE(mesh->AllCornerUVsByName("map1", all, nullptr));
    EXPECT_EQ(all.Count(), 0);

    KitArray<int32_t> channels;
    mesh->LayerUVSetChannels(channels, 0);
    EXPECT_EQ(Ints(channels), (std::vector<int32_t>{LayerKind::FirstChannel}));
    EXPECT_EQ(mesh->LayersWithUVCount(), 1);
    LayerDataArray* array = nullptr;
    EXPECT_TRUE(mesh->LayerTextureUVs(array, LayerKind::FirstChannel));
    EXPECT_EQ(array, uvs->DirectArray());
    // PrepareUVs(3) resizes the values to 3. PrepareUVMapping with 7 resets the mapping to none
    // and the reference to Direct, and empties the values.
    mesh->PrepareUVs(3, LayerKind::FirstChannel);
    EXPECT_EQ(mesh->UVCount(LayerKind::FirstChannel), 3);
    mesh->PrepareUVMapping(7, LayerKind::FirstChannel);
    EXPECT_EQ(uvs->MappingMode(), LayerMappingMode::NoMappingInformation);
    EXPECT_EQ(uvs->ReferenceMode(), LayerReferenceMode::Direct);
    EXPECT_EQ(mesh->UVCount(LayerKind::FirstChannel), 0);
}

TEST_F(MeshTest, MaterialAndTextureIndexSetUp)
{
    // No control points, two polygons. The prepare calls below show which mapping each argument
    // selects and how many indices it sizes.
    FbxMesh* mesh = MakeTopology(0, {{0, 1, 2}, {2, 1, 0}});
    mesh->PrepareMaterialIndices(1);
    LayerDataArray* indices = nullptr;
    ASSERT_TRUE(mesh->LayerMaterialIndices(indices));
    // By control point without control points: nothing more.
    EXPECT_EQ(indices->Count(), 0);
    // With four control points, the same call (ByVertice) sizes one index per point.
    mesh->ResizeControlPoints(4);
    mesh->PrepareMaterialIndices(1);
    EXPECT_EQ(mesh->LayerAt(0)->Materials()->MappingMode(), LayerMappingMode::ByVertice);
    EXPECT_EQ(indices->Count(), 4);
    // ByPolygon gives one 0 per polygon, and AllSame gives a single index.
    mesh->PrepareMaterialIndices(3);
    EXPECT_EQ(mesh->LayerAt(0)->Materials()->MappingMode(), LayerMappingMode::ByPolygon);
    EXPECT_EQ(Ints(*indices), (std::vector<int32_t>{0, 0}));
    mesh->PrepareMaterialIndices(0);
    EXPECT_EQ(mesh->LayerAt(0)->Materials()->MappingMode(), LayerMappingMode::AllSame);
    EXPECT_EQ(indices->Count(), 1);

    // Texture indices are prepared per channel. FirstChannel + 2 gets one index per polygon, while
    // FirstChannel has none and the lookup fails.
    mesh->PrepareTextureIndices(3, LayerKind::FirstChannel + 2);
    ASSERT_TRUE(mesh->LayerTextureIndices(indices, LayerKind::FirstChannel + 2));
    EXPECT_EQ(indices->Count(), 2);
    EXPECT_FALSE(mesh->LayerTextureIndices(indices, LayerKind::FirstChannel));
}

TEST_F(MeshTest, CopyResetAndSubdivisionSettings)
{
    FbxMesh* mesh = MakeTopology(4, {{0, 1, 2, 3}});
    mesh->BuildEdges();
    // The negative preview level reads back as 0.
    mesh->StoreSubdivPreviewLevels(-3);
    mesh->StoreSubdivRenderLevels(2);
    mesh->StoreSubdivSmoothness(3);
    mesh->StoreSubdivPropagateHardness(true);
    EXPECT_EQ(mesh->SubdivPreviewLevels(), 0);
    FbxMesh* copy = FbxMesh::MakeInManager(manager, "copy");
    // CopyFrom carries over corners, polygon records, edges, control points and subdivision
    // settings, and the copy reports the same topology.
    copy->CopyFrom(*mesh);
    EXPECT_EQ(Corners(*copy), Corners(*mesh));
    EXPECT_EQ(PolygonRecords(*copy), PolygonRecords(*mesh));
    EXPECT_EQ(Edges(*copy), Edges(*mesh));
    EXPECT_EQ(copy->ControlPointCount(), 4);
    EXPECT_EQ(copy->SubdivRenderLevels(), 2);
    EXPECT_EQ(copy->SubdivSmoothness(), 3);
    EXPECT_TRUE(copy->SubdivPropagateHardness());
    EXPECT_TRUE(copy->SameTopologyAs(mesh));

    FbxMesh* clone = static_cast<FbxMesh*>(mesh->MakeClone(0, nullptr, nullptr));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Corners(*clone), Corners(*mesh));

    // Reset clears polygons, corners, edges, control points and layers, and returns the
    // subdivision settings to 0 and false. The copy then no longer matches the mesh.
    mesh->Reset();
    EXPECT_EQ(mesh->PolygonCount(), 0);
    EXPECT_EQ(mesh->CornerCount(), 0);
    EXPECT_EQ(mesh->EdgeCount(), 0);
    EXPECT_EQ(mesh->ControlPointCount(), 0);
    EXPECT_EQ(mesh->LayerCount(), 0);
    EXPECT_EQ(mesh->SubdivRenderLevels(), 0);
    EXPECT_FALSE(mesh->SubdivPropagateHardness());
    EXPECT_FALSE(copy->SameTopologyAs(mesh));
}

TEST_F(MeshTest, PerPolygonElementsRemapToCorners)
{
    FbxMesh* mesh = MakeTopology(5, {{0, 1, 2}, {0, 2, 3, 4}});
    LayerElementMaterial* materials = LayerElementMaterial::Create(mesh, "");
    MakeIndexed(materials, {3, 7});
    // Per-polygon indices {3, 7} become one index per corner: three 3s for the triangle and four
    // 7s for the quad. The call returns 1.
    EXPECT_EQ(materials->RemapIndexMapping(LayerMappingMode::ByPolygonVertex,
                                           materials->IndexArray()),
              1);
    EXPECT_EQ(Ints(*materials->IndexArray()), (std::vector<int32_t>{3, 3, 3, 7, 7, 7, 7}));
}
