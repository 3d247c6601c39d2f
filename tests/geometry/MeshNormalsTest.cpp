/*
 * Tests FbxMesh geometry processing on small hand-built meshes. Covered are normals per corner or
 * per point, smoothing by polygon or by edge, and the winding check. Further tests cover tangents
 * and binormals from UV sets, tangent sharing where many corners meet one point, normal sharing
 * taken from a mesh of the same topology, and the point-to-corner map. The rest cover
 * coincident-point search and merge, and point splitting by normal and UV. Helpers in the
 * anonymous namespace read an element's direct array as Vec4d and write per-corner normals and UVs
 * into layer 0. Several tests feed corners outside the points or non-finite coordinates and check
 * only the returned results.
 */
#include "geometry/ControlPointCornerMap.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxSkin.h"
#include "geometry/MeshFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kit;
using kit_test::MeshTest;

namespace
{

// Reads each entry of the element's direct array through GetVectorAt, in index order. The result
// lines up with corners or points according to the element's mapping mode.
std::vector<Vec4d> Vectors(const LayerElement* element)
{
    const LayerDataArray& array = *element->DirectArray();
    std::vector<Vec4d> values(size_t(array.Count()));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = array.GetVectorAt(int32_t(i));
    return values;
}

// Exact in all four components.
void ExpectVector(const Vec4d& actual, const Vec4d& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
    EXPECT_NEAR(actual.w, expected.w, 1e-12);
}

// Reuses layer 0's normals element if there is one, else creates and assigns it; layer 0 must
// exist. Values are copied as a flat run of four doubles per vector starting at values[0].x. So
// the vector must be non-empty, and Vec4d must hold x, y, z and w in a row.
LayerElementNormal* PerCorner(FbxMesh& mesh, const std::vector<Vec4d>& values)
{
    LayerElementNormal* normals = mesh.LayerAt(0)->Normals();
    if (!normals)
    {
        normals = LayerElementNormal::Create(&mesh, "");
        mesh.LayerAt(0)->AssignNormals(normals);
    }
    normals->SetMappingMode(LayerMappingMode::ByPolygonVertex);
    normals->DirectArray()->AssignDoubleTuples(&values[0].x, values.size() * 4, 4);
    return normals;
}

// Adds a UV element on the first channel, named as given, with one pair per corner. The uvs vector
// must be non-empty because &uvs[0] is taken.
LayerElementUV* PerCornerUVs(FbxMesh& mesh, const char* name, const std::vector<Vec2d>& uvs)
{
    LayerElementUV* element = mesh.AddUVElement(name, LayerKind::FirstChannel);
    element->SetMappingMode(LayerMappingMode::ByPolygonVertex);
    element->DirectArray()->AssignDoubleTuples(&uvs[0].x, uvs.size() * 2, 2);
    return element;
}

// The x and y of the unit vector halfway between the x and y axes, as in (√0.5, √0.5, 0).
const double kHalfRoot = std::sqrt(0.5);

} // namespace

class MeshNormalsTest : public MeshTest
{
protected:
    // A unit quad in z = 0, counter-clockwise seen from +z, and a fifth point off it.
    FbxMesh* FlatQuad()
    {
        // The fifth point belongs to no polygon, so per-point results hold an entry for it that no
        // corner contributes to.
        return MakeMesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {5, 5, 5, 1}},
                        {{0, 1, 2, 3}});
    }
    // Two triangles folded along the side 0-2: the first flat in z = 0, the second rising.
    FbxMesh* Fold()
    {
        // Corners 0 to 5 name points 0, 1, 2, 0, 2, 3. The second triangle's normal is the cross
        // product of (1, 1, 0) and (0, 1, 1), which is (1, -1, 1), normalised by √3.
        return MakeMesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}},
                        {{0, 1, 2}, {0, 2, 3}});
    }
};

TEST_F(MeshNormalsTest, FlatQuadNormals)
{
    FbxMesh* mesh = FlatQuad();
    // The first flag overwrites, the second stores by control point and the third flips direction.
    // Here the call gives one normal per corner, all facing +z.
    ASSERT_TRUE(mesh->ComputeNormals(true, false, false));
    LayerElementNormal* normals = mesh->LayerAt(0)->Normals();
    EXPECT_EQ(normals->MappingMode(), LayerMappingMode::ByPolygonVertex);
    EXPECT_EQ(normals->ReferenceMode(), LayerReferenceMode::Direct);
    const std::vector<Vec4d> perCorner = Vectors(normals);
    ASSERT_EQ(perCorner.size(), 4u);
    for (const Vec4d& normal : perCorner)
        ExpectVector(normal, {0, 0, 1, 1});

    ASSERT_TRUE(mesh->ComputeNormals(true, true, true));
    EXPECT_EQ(normals->MappingMode(), LayerMappingMode::ByVertice);
    const std::vector<Vec4d> perPoint = Vectors(normals);
    ASSERT_EQ(perPoint.size(), 5u);
    // With the third flag set, normals point against the winding, so point 2 gets -z. Point 4 lies
    // in no polygon and gets a zero direction with w = 1.
    ExpectVector(perPoint[2], {0, 0, -1, 1});
    ExpectVector(perPoint[4], {0, 0, 0, 1});
    // An existing element stays without the overwrite flag.
    ASSERT_TRUE(mesh->ComputeNormals(false, false, false));
    EXPECT_EQ(normals->MappingMode(), LayerMappingMode::ByVertice);
    // A freshly made mesh with no polygons returns false.
    EXPECT_FALSE(FbxMesh::MakeInManager(manager, "no layers")->ComputeNormals(true, false, false));
}

TEST_F(MeshNormalsTest, PerCornerValuesStayPerCornerWhenTheCountsMatch)
{
    // Six corners over six control points, but corner 3 is point 0 and points 4 and 5 are unused:
    // values stored by control point would land on the wrong corners.
    FbxMesh* mesh = Fold();
    mesh->ResizeControlPoints(6);
    ASSERT_EQ(mesh->CornerCount(), mesh->ControlPointCount());
    ASSERT_TRUE(mesh->ComputeNormals(true, false, false));
    EXPECT_EQ(mesh->LayerAt(0)->Normals()->MappingMode(), LayerMappingMode::ByPolygonVertex);
    Vec4d normal;
    // The first argument is the polygon. Polygon 1, corner 0 gives the rising face normal and
    // polygon 0, corner 0 the flat one, even though both corners name point 0.
    ASSERT_TRUE(mesh->CornerNormalOfLayer0(1, 0, normal));
    const double third = std::sqrt(1.0 / 3.0);
    ExpectVector(normal, {third, -third, third, 1});
    ASSERT_TRUE(mesh->CornerNormalOfLayer0(0, 0, normal));
    ExpectVector(normal, {0, 0, 1, 1});

    PerCornerUVs(*mesh, "uv", {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}});
    // Tangents and binormals follow the normals' per-corner mapping, six entries each.
    ASSERT_TRUE(mesh->ComputeTangentsByUVSetName("uv", true));
    EXPECT_EQ(mesh->LayerAt(0)->Tangents()->MappingMode(), LayerMappingMode::ByPolygonVertex);
    EXPECT_EQ(mesh->LayerAt(0)->Binormals()->MappingMode(), LayerMappingMode::ByPolygonVertex);
    EXPECT_EQ(mesh->LayerAt(0)->Tangents()->DirectArray()->Count(), 6);
}

TEST_F(MeshNormalsTest, SmoothingByPolygonAndByEdge)
{
    const double third = std::sqrt(1.0 / 3.0);
    const Vec4d flat(0, 0, 1, 1), rising(third, -third, third, 1);
    // The points of the fold side take their corners' summed normals: (0, 0, 1) from the flat
    // triangle, (1, -1, 1) unnormalised from the rising one.
    const double sixth = std::sqrt(1.0 / 6.0);
    // (0, 0, 1) + (1, -1, 1) = (1, -1, 2), whose length is √6, hence the sixth.
    const Vec4d shared(sixth, -sixth, 2 * sixth, 1);

    FbxMesh* byPolygon = Fold();
    LayerElementSmoothing* smoothing = byPolygon->AddSmoothingElement();
    smoothing->SetMappingMode(LayerMappingMode::ByPolygon);
    // Triangle 0 is smooth and triangle 1 is not.
    const int32_t smooth[] = {1, 0};
    smoothing->DirectArray()->AssignValues(smooth, 2, TypeCode::Integer);
    ASSERT_TRUE(byPolygon->ComputeNormals(true, false, false));
    std::vector<Vec4d> normals = Vectors(byPolygon->LayerAt(0)->Normals());
    ExpectVector(normals[0], shared);
    ExpectVector(normals[1], flat); // point 1 lies only in the first triangle
    ExpectVector(normals[2], shared);
    ExpectVector(normals[3], rising); // the second triangle is not smooth

    FbxMesh* byEdge = Fold();
    byEdge->BuildEdges();
    // Edges are named by the corner that starts each side. Corner 3's side 0-2 repeats corner 2's,
    // so edge index 2 is the fold side.
    ASSERT_EQ(Edges(*byEdge), (std::vector<int32_t>{0, 1, 2, 4, 5}));
    smoothing = byEdge->AddSmoothingElement();
    smoothing->SetMappingMode(LayerMappingMode::ByEdge);
    smoothing->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    // Read from the direct array whatever the reference: only the fold side is smooth.
    const int32_t perEdge[] = {0, 0, 1, 0, 0};
    smoothing->DirectArray()->AssignValues(perEdge, 5, TypeCode::Integer);
    ASSERT_TRUE(byEdge->ComputeNormals(true, false, false));
    normals = Vectors(byEdge->LayerAt(0)->Normals());
    ExpectVector(normals[0], shared);
    ExpectVector(normals[1], flat);
    ExpectVector(normals[2], shared);
    // Corners 3 and 4 name points 0 and 2 in the rising triangle and take the shared normal across
    // the smooth fold edge. Corner 5, at point 3, keeps the face normal.
    ExpectVector(normals[3], shared);
    ExpectVector(normals[4], shared);
    ExpectVector(normals[5], rising);
}

TEST_F(MeshNormalsTest, StoredNormalsAgainstTheWinding)
{
    FbxMesh* mesh =
        MakeMesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2, 3}});
    // With no normals stored yet, the check returns false.
    EXPECT_FALSE(mesh->NormalsFollowWinding());
    // Per-point normals computed along the winding pass the check; flipped ones fail it.
    mesh->ComputeNormals(true, true, false);
    EXPECT_TRUE(mesh->NormalsFollowWinding());
    mesh->ComputeNormals(true, true, true);
    EXPECT_FALSE(mesh->NormalsFollowWinding());
    // Indexed normals need one index per control point; indices outside the values are passed.
    mesh->ComputeNormals(true, true, false);
    LayerElementNormal* normals = mesh->LayerAt(0)->Normals();
    normals->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    const int32_t tooFew[] = {0, 0, 0};
    // Three indices for four points make the check fail.
    normals->IndexArray()->AssignValues(tooFew, 3, TypeCode::Integer);
    EXPECT_FALSE(mesh->NormalsFollowWinding());
    const int32_t indices[] = {9, -3, 0, 0};
    // Indices 9 and -3 fall outside the four stored values and are skipped. The zero indices name
    // point 0's normal, which follows the winding.
    normals->IndexArray()->AssignValues(indices, 4, TypeCode::Integer);
    EXPECT_TRUE(mesh->NormalsFollowWinding());
}

TEST_F(MeshNormalsTest, TangentsOfAUnitQuad)
{
    struct Case
    {
        std::vector<Vec2d> uvs;
        Vec4d tangent;
        Vec4d binormal;
    };
    // Identity UVs make u grow along +x and v along +y, giving tangent (1, 0, 0) and binormal (0,
    // 1, 0) with w = 1.
    const Case cases[] = {
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {1, 0, 0, 1}, {0, 1, 0, 1}},
        // Mirrored in u: the tangent turns round and the handedness flips.
        {{{1, 0}, {0, 0}, {0, 1}, {1, 1}}, {-1, 0, 0, -1}, {0, 1, 0, 1}},
    };
    for (const Case& c : cases)
    {
        FbxMesh* mesh = FlatQuad();
        mesh->ComputeNormals(true, false, false);
        const LayerElementUV* uvs = PerCornerUVs(*mesh, "map", c.uvs);
        // Layer 0 must hold normals before this call. The resulting tangents take the UV element's
        // name.
        ASSERT_TRUE(mesh->ComputeTangentsForUVSet(uvs, 0, false));
        const LayerElementTangent* tangents = mesh->LayerAt(0)->Tangents();
        EXPECT_EQ(std::string(tangents->Name()), "map");
        for (const Vec4d& tangent : Vectors(tangents))
            ExpectVector(tangent, c.tangent);
        for (const Vec4d& binormal : Vectors(mesh->LayerAt(0)->Binormals()))
            ExpectVector(binormal, c.binormal);
    }

    // Without overwrite, tangents in layer 0 stay, even when asked for another layer.
    FbxMesh* mesh = FlatQuad();
    mesh->ComputeNormals(true, false, false);
    const LayerElementUV* uvs = PerCornerUVs(*mesh, "map", cases[0].uvs);
    ASSERT_TRUE(mesh->ComputeTangentsForLayer(0, true));
    LayerElementTangent* tangents = mesh->LayerAt(0)->Tangents();
    const Vec4d marker(7, 7, 7, 7);
    // A marker at entry 0 shows whether later calls rewrite the tangents.
    tangents->DirectArray()->OverwriteAt(0, &marker, TypeCode::Double4);
    // Asking for layer 3 without overwrite still succeeds. It adds no layer and leaves layer 0's
    // tangents as they were.
    EXPECT_TRUE(mesh->ComputeTangentsForUVSet(uvs, 3, false));
    EXPECT_EQ(mesh->LayerCount(), 1);
    EXPECT_EQ(tangents->DirectArray()->GetVectorAt(0), marker);
    // With overwrite, every UV set is recomputed and the marker is replaced by the real tangent.
    EXPECT_TRUE(mesh->ComputeTangentsAllUVSets(true));
    EXPECT_EQ(tangents->DirectArray()->GetVectorAt(0), Vec4d(1, 0, 0, 1));
    // An unknown UV set name, a missing layer and a null UV element each return false.
    EXPECT_FALSE(mesh->ComputeTangentsByUVSetName("none", true));
    EXPECT_FALSE(mesh->ComputeTangentsForLayer(1, true));
    EXPECT_FALSE(mesh->ComputeTangentsForUVSet(nullptr, 0, true));
    // No normals in layer 0: no tangents.
    FbxMesh* bare = FlatQuad();
    EXPECT_FALSE(bare->ComputeTangentsForUVSet(PerCornerUVs(*bare, "map", cases[0].uvs), 0, true));
}

TEST_F(MeshNormalsTest, HubPointsShareInLinearTime)
{
    // A flat fan of many triangles around point 0: every corner at the hub shares one tangent.
    const int32_t spokes = 3000;
    FbxMesh* mesh = FbxMesh::MakeInManager(manager, "fan");
    mesh->ResizeControlPoints(spokes + 1);
    mesh->ControlPointArray()[0] = Vec4d(0, 0, 0, 1);
    std::vector<int32_t> values;
    std::vector<Vec2d> uvs;
    for (int32_t i = 0; i < spokes; ++i)
    {
        const double angle = 2 * M_PI * i / spokes;
        mesh->ControlPointArray()[i + 1] = Vec4d(std::cos(angle), std::sin(angle), 0, 1);
        const double next = 2 * M_PI * (i + 1) / spokes;
        // A polygon's last corner is written as -(index) - 1. For the last spoke the third corner
        // wraps from point spokes back to point 1, closing the fan.
        values.insert(values.end(), {0, i + 1, -((i + 1) % spokes + 1) - 1});
        uvs.insert(uvs.end(),
                   {{0, 0}, {std::cos(angle), std::sin(angle)}, {std::cos(next), std::sin(next)}});
    }
    ASSERT_TRUE(mesh->AppendPolygonVertexIndices(values.data(), values.size()));
    mesh->ComputeNormals(true, false, false);
    ASSERT_TRUE(mesh->ComputeTangentsForUVSet(PerCornerUVs(*mesh, "map", uvs), 0, true));
    const std::vector<Vec4d> tangents = Vectors(mesh->LayerAt(0)->Tangents());
    for (int32_t i = 0; i < spokes; ++i)
        ExpectVector(tangents[size_t(i) * 3], tangents[0]);
    EXPECT_NEAR(tangents[0].x, 1, 1e-9);
}

TEST_F(MeshNormalsTest, HubCornersShareByUVIndexHandednessAndNormal)
{
    // A fan of triangles round point 0. Each hub corner names a UV index (all of the same value),
    // its triangle may have mirrored UVs, and its normal leans by an offset in x. Hub corners
    // share a tangent exactly when the expected labels match: the first free corner leads a group
    // and takes every later free corner with its UV index, handedness and a normal within 1e-6
    // of its own.
    struct HubCorner
    {
        int32_t uvIndex;
        bool mirrored;
        double lean;
        int32_t label;
    };
    auto pattern = [](int32_t count)
    {
        std::vector<HubCorner> corners;
        for (int32_t t = 0; t < count; ++t)
            corners.push_back({t % 4, (t / 4) % 2 == 1, 0.0, t % 8});
        return corners;
    };
    struct Case
    {
        const char* name;
        std::vector<HubCorner> hub;
    };
    const Case cases[] = {
        {"UV indices apart", {{0, false, 0, 0}, {1, false, 0, 1}, {0, false, 0, 0}, {2, false, 0, 2}}},
        {"handedness apart", {{0, false, 0, 0}, {0, true, 0, 1}, {0, true, 0, 1}, {0, false, 0, 0}}},
        // Near is no equivalence: the leader takes 0.8e-6 but not 1.6e-6 away.
        {"a chain of near normals",
         {{0, false, 0, 0}, {0, false, 0.8e-6, 0}, {0, false, 1.6e-6, 1}, {0, false, 0.4e-6, 0},
          {0, false, 1.7e-6, 1}}},
        {"a long list", pattern(40)},
        {"a long list of one UV index and near normals",
         [] {
             std::vector<HubCorner> corners;
             for (int32_t t = 0; t < 40; ++t)
                 corners.push_back({5, false, (t % 3) * 0.7e-6, t % 3 == 2 ? 1 : 0});
             return corners;
         }()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t triangles = int32_t(c.hub.size());
        FbxMesh* mesh = FbxMesh::MakeInManager(manager, "fan");
        mesh->ResizeControlPoints(triangles + 2);
        mesh->ControlPointArray()[0] = Vec4d(0, 0, 0, 1);
        for (int32_t i = 0; i <= triangles; ++i)
        {
            // Point i + 1 sits on the unit circle at an angle that grows faster with i. Triangle t
            // is 0, t + 1, t + 2, so the fan stays open.
            const double angle = 0.05 * i + 0.013 * i * i;
            mesh->ControlPointArray()[i + 1] = Vec4d(std::cos(angle), std::sin(angle), 0, 1);
        }
        std::vector<int32_t> values;
        std::vector<Vec4d> normals;
        std::vector<int32_t> uvIndices;
        // UV values: the hub's (0, 0) under every hub index below 8, then (1, 0) and (0, 1).
        std::vector<Vec2d> uvs(8, Vec2d(0, 0));
        uvs.insert(uvs.end(), {{1, 0}, {0, 1}});
        for (int32_t t = 0; t < triangles; ++t)
        {
            const HubCorner& hub = c.hub[size_t(t)];
            values.insert(values.end(), {0, t + 1, -(t + 2) - 1});
            // Hub normals lean by hub.lean in x with w = 0; the other corners face +z.
            Vec4d lean(hub.lean, 0, 1, 0);
            normals.insert(normals.end(), {lean, Vec4d(0, 0, 1, 0), Vec4d(0, 0, 1, 0)});
            // Mirroring swaps indices 8 and 9, that is (1, 0) and (0, 1). This reverses the UV
            // orientation and so the handedness.
            uvIndices.insert(uvIndices.end(), {hub.uvIndex, hub.mirrored ? 9 : 8, hub.mirrored ? 8 : 9});
        }
        ASSERT_TRUE(mesh->AppendPolygonVertexIndices(values.data(), values.size()));
        PerCorner(*mesh, normals);
        LayerElementUV* element = mesh->AddUVElement("map", LayerKind::FirstChannel);
        element->SetMappingMode(LayerMappingMode::ByPolygonVertex);
        element->SetReferenceMode(LayerReferenceMode::IndexToDirect);
        element->DirectArray()->AssignDoubleTuples(&uvs[0].x, uvs.size() * 2, 2);
        element->IndexArray()->AssignValues(uvIndices.data(), int32_t(uvIndices.size()),
                                            TypeCode::Integer);
        ASSERT_TRUE(mesh->ComputeTangentsForUVSet(element, 0, true));
        const std::vector<Vec4d> tangents = Vectors(mesh->LayerAt(0)->Tangents());
        const std::vector<Vec4d> binormals = Vectors(mesh->LayerAt(0)->Binormals());
        for (int32_t a = 0; a < triangles; ++a)
            for (int32_t b = a + 1; b < triangles; ++b)
            {
                const bool same = c.hub[size_t(a)].label == c.hub[size_t(b)].label;
                const size_t ca = size_t(a) * 3, cb = size_t(b) * 3;
                // Sharing means both tangent and binormal are equal bit for bit, checked for every
                // pair of hub corners.
                EXPECT_EQ(tangents[ca] == tangents[cb] && binormals[ca] == binormals[cb], same)
                    << "hub corners of triangles " << a << " and " << b;
            }
    }
}

TEST_F(MeshNormalsTest, NormalSharingFollowsTheOtherMesh)
{
    // Three triangles around point 0; points 2 and 3 have two corners each.
    auto fan = [this]() { return MakeTopology(5, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}); };
    const Vec4d up(0, 0, 1, 1), side(1, 0, 0, 1), other(0, 1, 0, 1);
    FbxMesh* base = fan();
    // In the base, point 0's corners are 0, 3 and 6. Only corner 6 differs (side), so corners 0
    // and 3 share.
    PerCorner(*base, {up, up, up, up, up, up, side, up, up});
    FbxMesh* shape = fan();
    // In shape, point 0's corners hold side, other and up.
    const std::vector<Vec4d> before = {side, up, side, other, other, up, up, side, up};
    PerCorner(*shape, before);
    ASSERT_TRUE(shape->MatchNormalSharing(base));
    std::vector<Vec4d> after = Vectors(shape->LayerAt(0)->Normals());
    // Corners 0 and 3 share in the base: their mean; corner 6 does not share.
    const Vec4d mean(kHalfRoot, kHalfRoot, 0, 1);
    ExpectVector(after[0], mean);
    ExpectVector(after[3], mean);
    ExpectVector(after[6], up);
    // Points with two corners stay as they were.
    for (int32_t corner : {1, 2, 4, 5, 7, 8})
        ExpectVector(after[size_t(corner)], before[size_t(corner)]);

    // Reversing triangle 2 to 0, 4, 3 changes the topology. The match fails and the normals stay
    // untouched, so corner 0 is still side.
    FbxMesh* different = MakeTopology(5, {{0, 1, 2}, {0, 2, 3}, {0, 4, 3}});
    PerCorner(*different, before);
    EXPECT_FALSE(different->MatchNormalSharing(base));
    EXPECT_EQ(Vectors(different->LayerAt(0)->Normals())[0], side);
    // A null base is refused.
    EXPECT_FALSE(shape->MatchNormalSharing(nullptr));
}

TEST_F(MeshNormalsTest, ControlPointCornerMap)
{
    ControlPointCornerMap map;
    // With no control points, Build leaves no lists.
    map.Build(MakeTopology(0, {{0, 1, 2}}));
    EXPECT_FALSE(map.HasLists());
    // Corners 0 to 6 name points 0, 1, 2, 2, 1, 7, 0. Corner 5 names point 7, beyond the four
    // points, and appears in no list.
    map.Build(MakeTopology(4, {{0, 1, 2}, {2, 1, 7, 0}}));
    ASSERT_EQ(map.Count(), 4);
    EXPECT_EQ(Ints(*map.ListAt(0)), (std::vector<int32_t>{0, 6}));
    EXPECT_EQ(Ints(*map.ListAt(2)), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(map.ListAt(3)->Count(), 0);
    // Past the last point ListAt gives null, while a point with no corners gives an empty list.
    EXPECT_EQ(map.ListAt(4), nullptr);
    // Allocating zero lists fails and leaves the map without lists.
    EXPECT_FALSE(map.AllocateLists(0));
    EXPECT_FALSE(map.HasLists());
}

TEST_F(MeshNormalsTest, CornersOutsideTheControlPointsAreUnmapped)
{
    // Corners holding -1 and the point count + 5, as a file may give them.
    FbxMesh* mesh = MakeMesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}},
                             {{0, 1, 9}, {1, 2, -1, 3}, {9, -1, 2}, {0, 2, 3}});
    // Corners 0 to 12 name 0, 1, 9, then 1, 2, -1, 3, then 9, -1, 2, then 0, 2, 3. Each side runs
    // from a corner to the next in its polygon. So only corners 0, 3, 6, 10, 11 and 12 start sides
    // with both ends inside the four points.
    mesh->BuildEdges();
    // Sides with an end outside the points are no edges.
    EXPECT_EQ(Edges(*mesh), (std::vector<int32_t>{0, 3, 6, 10, 11, 12}));
    // A file may name every corner as an edge.
    std::vector<int32_t> everyCorner;
    for (int32_t corner = 0; corner < mesh->CornerCount(); ++corner)
        everyCorner.push_back(corner);
    // Every corner is named as an edge, invalid sides included. The adjacency, corner-edge index,
    // normal and tangent calls below must handle them, and only their results are checked.
    mesh->AssignEdges(everyCorner.data(), mesh->CornerCount());
    CompressedIndexLists edgePolygons, polygonEdges;
    EXPECT_TRUE(mesh->BuildEdgePolygonAdjacency(edgePolygons, polygonEdges));
    mesh->BuildCornerEdgeIndex();
    for (int32_t p = 0; p < mesh->PolygonCount(); ++p)
        for (int32_t k = 0; k < mesh->PolygonSizeAt(p); ++k)
            mesh->EdgeOfCorner(p, k);
    mesh->ReleaseCornerEdgeIndex();

    LayerElementSmoothing* smoothing = mesh->AddSmoothingElement();
    smoothing->SetMappingMode(LayerMappingMode::ByEdge);
    smoothing->DirectArray()->ResizeExact(mesh->EdgeCount());
    for (int32_t e = 0; e < mesh->EdgeCount(); ++e)
        smoothing->DirectArray()->OverwriteAt(e, &e, TypeCode::Integer);
    for (bool byControlPoint : {false, true})
        EXPECT_TRUE(mesh->ComputeNormals(true, byControlPoint, false));
    mesh->NormalsFollowWinding();
    ASSERT_TRUE(mesh->ComputeNormals(true, false, false));
    std::vector<Vec2d> uvs(size_t(mesh->CornerCount()), Vec2d(0.5, 0.5));
    EXPECT_TRUE(mesh->ComputeTangentsForUVSet(PerCornerUVs(*mesh, "uv", uvs), 0, true));

    ControlPointCornerMap map;
    map.Build(mesh);
    ASSERT_EQ(map.Count(), 4);
    // Point 2 appears at corners 4, 9 and 11.
    EXPECT_EQ(Ints(*map.ListAt(2)), (std::vector<int32_t>{4, 9, 11}));
    FbxMesh* copy = FbxMesh::MakeInManager(manager, "copy");
    copy->CopyFrom(*mesh);
    EXPECT_TRUE(copy->MatchNormalSharing(mesh));
    KitArray<int32_t> degenerate;
    EXPECT_TRUE(mesh->FindDegeneratePolygons(degenerate, false));
    // Polygons 1 and 2, the two that hold -1, are reported and then deleted.
    EXPECT_EQ(Ints(degenerate), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(mesh->DeleteDegeneratePolygons(), 2);
    EXPECT_EQ(mesh->PolygonCount(), 2);
}

TEST_F(MeshNormalsTest, CoincidentPointsMergeWithTheirClusters)
{
    // Points 2, 4 and 5 lie within 1e-4 of a chain ending at point 0; 3 lies near 1.
    FbxMesh* mesh = MakeMesh({{0, 0, 0, 1},
                              {1, 0, 0, 1},
                              {0, 0, 5e-5, 1},
                              {1, 0, 2e-5, 1},
                              {0, 0, 9e-5, 1},
                              {0, 0, 1.5e-4, 1},
                              {0, 1, 0, 1}},
                             {{0, 1, 6}, {2, 3, 6}, {4, 5, 6}});
    KitArray<int32_t> map;
    EXPECT_TRUE(mesh->FindCoincidentControlPoints(map));
    // Point 4 is within 1e-4 of both points 0 and 2 and takes the entry of 2, the later one, which
    // is 0. Point 5 is 1.5e-4 from point 0 but 6e-5 from point 4, so it also ends at 0.
    EXPECT_EQ(Ints(map), (std::vector<int32_t>{0, 1, 0, 1, 0, 0, 6}));

    FbxSkin* skin = FbxSkin::MakeInManager(manager, "skin");
    mesh->AttachDeformer(skin);
    FbxCluster* cluster = FbxCluster::MakeInManager(manager, "cluster");
    skin->AttachCluster(cluster);
    for (int32_t point : {2, 0, 5, 1, 9})
        cluster->AppendWeightedIndex(point, point / 10.0);
    mesh->BuildEdges();
    EXPECT_TRUE(mesh->MergeCoincidentControlPoints(map));
    // Corners are rewritten to their representative, but point numbers are not compacted: point 6
    // keeps its index.
    EXPECT_EQ(Corners(*mesh), (std::vector<int32_t>{0, 1, 6, 0, 1, 6, 0, 0, 6}));
    // One entry per point, the first weight kept; an index outside the points stays.
    ASSERT_EQ(cluster->WeightedIndexCount(), 3);
    // Entry 2 becomes point 0 ahead of entries 0 and 5, so point 0 keeps weight 0.2.
    EXPECT_EQ(std::vector<int32_t>(cluster->IndexValues(), cluster->IndexValues() + 3),
              (std::vector<int32_t>{0, 1, 9}));
    EXPECT_EQ(std::vector<double>(cluster->WeightValues(), cluster->WeightValues() + 3),
              (std::vector<double>{0.2, 0.1, 0.9}));
    EXPECT_EQ(Edges(*mesh), (std::vector<int32_t>{0, 1, 2, 6})); // 6: the side 0-0

    // Maps that do not describe this mesh's points are refused.
    map.Append(0);
    // The map now has eight entries for seven points.
    EXPECT_FALSE(mesh->MergeCoincidentControlPoints(map));
    map.SetSize(7);
    map[3] = 4;
    // Entry 3 names point 4, which comes after it.
    EXPECT_FALSE(mesh->MergeCoincidentControlPoints(map));
    map[3] = 2; // point 2 stands for another point
    EXPECT_FALSE(mesh->MergeCoincidentControlPoints(map));

    EXPECT_FALSE(FlatQuad()->FindCoincidentControlPoints(map));
    // With no coincident points the call returns false and maps each point to itself.
    EXPECT_EQ(Ints(map), (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST_F(MeshNormalsTest, CoincidentPointMapsOfSmallPointSets)
{
    // Each point takes the entry of the last earlier point closer than 1e-4 (in distance, not
    // per axis), else its own.
    const double nan = std::nan(""), inf = INFINITY;
    struct Case
    {
        const char* name;
        std::vector<Vec4d> points;
        std::vector<int32_t> map;
    };
    // In "a chain" each step is 6e-5, so every point reaches 0 through the one before it. At
    // exactly 1e-4 apart the points stay separate, since only a strictly smaller distance counts.
    // In "near per axis", point 1 at (8e-5, 8e-5) is about 1.13e-4 from point 0 and stays its own.
    // Point 2 is 8.5e-5 from point 0 but 2.8e-5 from point 1, the later one, so it takes 1. NaN,
    // infinite and 1e300 coordinates never merge, not even with an identical twin.
    const Case cases[] = {
        {"equal points", {{1, 2, 3, 1}, {1, 2, 3, 1}, {4, 2, 3, 1}, {1, 2, 3, 1}}, {0, 0, 2, 0}},
        {"a chain", {{0, 0, 0, 1}, {6e-5, 0, 0, 1}, {1.2e-4, 0, 0, 1}, {1.8e-4, 0, 0, 1}}, {0, 0, 0, 0}},
        // Point 3 equals point 0, but point 2 is the last close one before it.
        {"a twin takes the later close point",
         {{0, 0, 0, 1}, {1.8e-4, 0, 0, 1}, {9e-5, 0, 0, 1}, {0, 0, 0, 1}}, {0, 1, 1, 1}},
        {"twins after another point", {{5, 5, 5, 1}, {0, 0, 0, 1}, {5, 5, 5, 1}, {0, 0, 0, 1}, {5, 5, 5, 1}},
         {0, 1, 0, 1, 0}},
        {"across a cell boundary", {{0.99999e-4, 0, 0, 1}, {1.00001e-4, 0, 0, 1}}, {0, 0}},
        {"exactly 1e-4 apart", {{0, 0, 0, 1}, {1e-4, 0, 0, 1}}, {0, 1}},
        {"near per axis, far in distance",
         {{0, 0, 0, 1}, {8e-5, 8e-5, 0, 1}, {6e-5, 6e-5, 0, 1}}, {0, 1, 1}},
        {"negative zero", {{0, 0, 0, 1}, {-0.0, 0, -0.0, 1}}, {0, 0}},
        {"not finite or too far out",
         {{nan, 0, 0, 1}, {nan, 0, 0, 1}, {inf, 0, 0, 1}, {inf, 0, 0, 1}, {1e300, 0, 0, 1},
          {1e300, 0, 0, 1}},
         {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FbxMesh* mesh = FbxMesh::MakeInManager(manager, "points");
        mesh->ResizeControlPoints(int32_t(c.points.size()));
        for (size_t i = 0; i < c.points.size(); ++i)
            mesh->ControlPointArray()[i] = c.points[i];
        KitArray<int32_t> map;
        bool found = false;
        // The call is expected to return true exactly when some point maps to a point other than
        // itself.
        for (size_t i = 0; i < c.map.size(); ++i)
            found = found || c.map[i] != int32_t(i);
        EXPECT_EQ(mesh->FindCoincidentControlPoints(map), found);
        EXPECT_EQ(Ints(map), c.map);
    }
}
TEST_F(MeshNormalsTest, SplitPointsGivesEachNormalAndUVPairAPoint)
{
    // Two quads sharing points 1 and 2, with a UV seam along that side.
    FbxMesh* mesh = MakeMesh(
        {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {2, 0, 0, 1}, {2, 1, 0, 1}},
        {{0, 1, 2, 3}, {1, 4, 5, 2}});
    // Every corner gets the same normal, so only the UVs can split a point.
    PerCorner(*mesh, std::vector<Vec4d>(8, Vec4d(0, 0, 1, 0)));
    const std::vector<Vec2d> uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {5, 0}, {6, 0}, {6, 1}, {5, 1}};
    LayerElementUV* uvElement = PerCornerUVs(*mesh, "uv", uvs);
    FbxSkin* skin = FbxSkin::MakeInManager(manager, "skin");
    mesh->AttachDeformer(skin);
    FbxCluster* cluster = FbxCluster::MakeInManager(manager, "cluster");
    skin->AttachCluster(cluster);
    cluster->AppendWeightedIndex(2, 0.5);

    // Points 1 and 2 carry different UVs in the two quads. Their corners in the second quad become
    // new points 6 and 7, copied from points 1 and 2, while points 4 and 5 keep their numbers.
    ASSERT_TRUE(mesh->SplitPoints(LayerKind::FirstChannel));
    EXPECT_EQ(mesh->ControlPointCount(), 8);
    EXPECT_EQ(Corners(*mesh), (std::vector<int32_t>{0, 1, 2, 3, 6, 4, 5, 7}));
    EXPECT_EQ(mesh->ControlPointCopy(7).x, 1);
    EXPECT_EQ(mesh->ControlPointCopy(7).y, 1);
    // UVs and normals become one per point, yet each corner still reads its original UV.
    EXPECT_EQ(uvElement->MappingMode(), LayerMappingMode::ByVertice);
    Vec2d uv;
    for (int32_t corner = 0; corner < 8; ++corner)
    {
        ASSERT_TRUE(mesh->CornerUV(uvElement, corner / 4, corner % 4, uv, false));
        EXPECT_EQ(uv.x, uvs[size_t(corner)].x) << corner;
        EXPECT_EQ(uv.y, uvs[size_t(corner)].y) << corner;
    }
    const LayerElementNormal* normals = mesh->LayerAt(0)->Normals();
    EXPECT_EQ(normals->MappingMode(), LayerMappingMode::ByVertice);
    EXPECT_EQ(normals->DirectArray()->Count(), 8);
    ASSERT_EQ(cluster->WeightedIndexCount(), 2);
    // The weight on point 2 is duplicated onto its copy, point 7.
    EXPECT_EQ(cluster->IndexValues()[1], 7);
    EXPECT_EQ(cluster->WeightValues()[1], 0.5);

    // A mesh with no points or polygons returns false.
    EXPECT_FALSE(FbxMesh::MakeInManager(manager, "empty")->SplitPoints(LayerKind::FirstChannel));
}
