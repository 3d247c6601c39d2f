/*
 * Tests MeshData, which turns an FbxMesh into an interleaved float vertex buffer, a 32-bit index
 * list, triangle runs per material and a bounding box. The helpers attach per-corner normals and
 * UVs or per-polygon materials to meshes built by the fixture. They read results back as rows of
 * floats sized by VertexSize of the element mask, as indices, and as {start, count, material}
 * triples. The cases cover merging of exactly equal corners, dropping of requested elements the
 * mesh lacks, the Y/Z swap with reversed winding, the V flip and the geometric transform. They
 * also cover the handling of non-finite values and the reuse of one MeshData through Make.
 */
#include "ConverterFixture.h"

#include "converter/MeshData.h"
#include "geometry/LayerElementMaterial.h"

#include <cfloat>
#include <cmath>
#include <vector>

using namespace kit;
using converter_test::ConverterTest;

namespace
{

// Element mask bits as MeshData reads them. Position and normal take 12 bytes each, a texcoord 8
// and a tangent 16, so P|N|T is 0x0B and 32 bytes per vertex.
constexpr int32_t kPosition = 0x1;
constexpr int32_t kNormal = 0x2;
constexpr int32_t kTexcoord = 0x8;
constexpr int32_t kTangent = 0x80;

// The vertices of the data as rows of floats.
std::vector<std::vector<float>> Vertices(const MeshData& data)
{
    // For example, P|N|T gives 32 / 4 = 8 floats per row.
    const size_t floats = MeshData::VertexSize(data.ElementMask()) / sizeof(float);
    const auto* values = static_cast<const float*>(data.VertexBytes());
    std::vector<std::vector<float>> rows;
    for (int32_t v = 0; v < data.VertexCount(); ++v)
        rows.emplace_back(values + v * floats, values + (v + 1) * floats);
    return rows;
}

std::vector<int32_t> Indices(const MeshData& data)
{
    return std::vector<int32_t>(data.Indices(), data.Indices() + data.IndexCount());
}

void SetPerCornerNormals(FbxMesh* mesh, const std::vector<Vec4d>& normals)
{
    LayerElementNormal* element = mesh->AddNormalElement();
    element->SetMappingMode(LayerMappingMode::ByPolygonVertex);
    // Tuples of four doubles (x, y, z, w), one per polygon corner in polygon order.
    element->DirectArray()->AssignDoubleTuples(&normals[0].x, normals.size() * 4, 4);
}

void SetPerCornerUVs(FbxMesh* mesh, const std::vector<Vec2d>& uvs)
{
    // UVs on the first UV channel, one pair per polygon corner.
    LayerElementUV* element = mesh->AddUVElement("map1", LayerKind::FirstChannel);
    element->SetMappingMode(LayerMappingMode::ByPolygonVertex);
    element->DirectArray()->AssignDoubleTuples(&uvs[0].x, uvs.size() * 2, 2);
}

void SetMaterials(FbxMesh* mesh, LayerMappingMode mapping, const std::vector<int32_t>& indices)
{
    LayerElement* element = mesh->AddMaterialElement();
    element->SetMappingMode(mapping);
    // The index list gives one material per polygon with ByPolygon mapping, or a single material
    // with AllSame.
    element->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    element->IndexArray()->AssignValues(indices.data(), int32_t(indices.size()), TypeCode::Integer);
}

std::vector<std::vector<int32_t>> Groups(const MeshData& data)
{
    std::vector<std::vector<int32_t>> groups;
    for (size_t i = 0; i < data.GroupCount(); ++i)
    {
        const MeshGeometryGroup& group = data.GroupAt(i);
        // start and count are in triangles: five triangles in two materials give, for example, {0,
        // 2, 0} and {2, 3, 1}.
        groups.push_back({int32_t(group.start), int32_t(group.count), group.material});
    }
    return groups;
}

const std::vector<Vec4d> kCubePoints = {{-1, -1, 1}, {1, -1, 1}, {-1, 1, 1},   {1, 1, 1},
                                        {-1, 1, -1}, {1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};
// The six faces of the cube as quads, each with its outward normal.
const int32_t kCubeFaces[6][4] = {{0, 1, 3, 2}, {2, 3, 5, 4}, {4, 5, 7, 6},
                                  {6, 7, 1, 0}, {1, 7, 5, 3}, {6, 0, 2, 4}};
// Entry f is the outward normal of face kCubeFaces[f].
const Vec4d kCubeNormals[6] = {{0, 0, 1}, {0, 1, 0}, {0, 0, -1}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};

} // namespace

class MeshDataTest : public ConverterTest
{
protected:
    // The cube as 12 triangles, each face split into its corners (0, 1, 2) and (0, 2, 3);
    // with per-corner face normals and face UVs when asked.
    FbxMesh* Cube(bool withElements)
    {
        FbxMesh* mesh = MakeMesh(kCubePoints, {});
        const Vec2d faceUVs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
        std::vector<Vec4d> normals;
        std::vector<Vec2d> uvs;
        for (int f = 0; f < 6; ++f)
            for (const auto& triangle : triangles)
            {
                mesh->StartPolygon(-1, -1, -1, false);
                for (int c : triangle)
                {
                    // Corner c of a triangle maps to corner c of the face quad, so the two
                    // triangles of a face share quad corners 0 and 2.
                    mesh->AppendPolygonCorner(kCubeFaces[f][c], -1);
                    normals.push_back(kCubeNormals[f]);
                    uvs.push_back(faceUVs[c]);
                }
            }
        if (withElements)
        {
            SetPerCornerNormals(mesh, normals);
            SetPerCornerUVs(mesh, uvs);
        }
        return mesh;
    }

    // One triangle (0,0,0), (1,0,0), (0,1,0) whose corners carry the normals given.
    FbxMesh* Triangle(const std::vector<Vec4d>& normals)
    {
        FbxMesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
        SetPerCornerNormals(mesh, normals);
        return mesh;
    }
};

TEST_F(MeshDataTest, CubeVerticesMergeOnlyWhereEveryValueIsEqual)
{
    // Each cube point lies on three faces with different normals and UVs, so it splits into three
    // vertices: 8 × 3 = 24. The two triangles of a face share values at quad corners 0 and 2 and
    // merge there, while the 12 triangles still need 36 indices.
    const MeshData full(*Cube(true), AffineMatrix(), kPosition | kNormal | kTexcoord);
    EXPECT_EQ(full.VertexCount(), 24);
    EXPECT_EQ(full.IndexCount(), 36u);
    EXPECT_EQ(full.ElementMask(), kPosition | kNormal | kTexcoord);

    // Without the elements asked for, the corners are the eight points.
    const MeshData bare(*Cube(false), AffineMatrix(), kPosition | kNormal | kTexcoord);
    EXPECT_EQ(bare.VertexCount(), 8);
    EXPECT_EQ(bare.IndexCount(), 36u);
    // Normals and texcoords the mesh does not have are dropped from the mask, leaving 12 bytes of
    // position.
    EXPECT_EQ(bare.ElementMask(), kPosition);
    EXPECT_EQ(MeshData::VertexSize(bare.ElementMask()), 12u);
}

TEST_F(MeshDataTest, ATangentTheMeshLacksIsLeftOut)
{
    const MeshData data(*Cube(true), AffineMatrix(), kPosition | kNormal | kTexcoord | kTangent);
    // 0x0B is position, normal and texcoord; the tangent bit 0x80 is cleared because the mesh has
    // no tangent element.
    EXPECT_EQ(data.ElementMask(), 0x0B);
    EXPECT_EQ(MeshData::VertexSize(data.ElementMask()), 32u);
}

TEST_F(MeshDataTest, TangentsAreSwappedAndEndInOne)
{
    FbxMesh* mesh = Triangle({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    LayerElementTangent* tangents = mesh->AddTangentElement();
    tangents->SetMappingMode(LayerMappingMode::ByVertice);
    // Three control-point tangents with w 0, four doubles each.
    const double values[] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
    tangents->DirectArray()->AssignDoubleTuples(values, 12, 4);
    const MeshData data(*mesh, AffineMatrix(), kPosition | kNormal | kTangent);
    EXPECT_EQ(data.ElementMask(), kPosition | kNormal | kTangent);
    // 12 + 12 + 16 bytes: position, normal and a four-float tangent.
    EXPECT_EQ(MeshData::VertexSize(data.ElementMask()), 40u);
    // Corner 2 first: control point 2's tangent.
    EXPECT_EQ(Vertices(data)[0], (std::vector<float>{0, 0, 1, 0, 1, 0, 7, 9, 8, 1}));
}

TEST_F(MeshDataTest, CornersGoInReverseWithYAndZExchanged)
{
    FbxMesh* mesh = Triangle({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    const MeshData data(*mesh, AffineMatrix(), kPosition | kNormal);
    // Vertices are numbered in the order they are first met, so the reversed corners still index
    // 0, 1, 2.
    EXPECT_EQ(Indices(data), (std::vector<int32_t>{0, 1, 2}));
    const std::vector<std::vector<float>> expected = {
        {0, 0, 1, 0, 1, 0}, {1, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 1, 0}};
    EXPECT_EQ(Vertices(data), expected);
    EXPECT_EQ(data.BoundingBox().min_, Urho3D::Vector3(0, 0, 0));
    // The box spans the swapped positions: point (0, 1, 0) stored as (0, 0, 1) sets the max z.
    EXPECT_EQ(data.BoundingBox().max_, Urho3D::Vector3(1, 0, 1));
}

TEST_F(MeshDataTest, VIsFlipped)
{
    FbxMesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    SetPerCornerUVs(mesh, {{0.25, 0.25}, {0.25, 0.25}, {0.25, 0.25}});
    const MeshData data(*mesh, AffineMatrix(), kPosition | kTexcoord);
    const std::vector<std::vector<float>> vertices = Vertices(data);
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[0][3], 0.25f);
    // Positions fill floats 0 to 2 and the UV sits at 3 and 4; v is stored as 1 - v, so 0.25
    // becomes 0.75.
    EXPECT_EQ(vertices[0][4], 0.75f);
}

TEST_F(MeshDataTest, GeometricTransformPlacesPositionsAndTurnsNormals)
{
    FbxMesh* mesh = Triangle({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    // Within 1e-6 of the identity: nothing moves.
    AffineMatrix nearIdentity;
    nearIdentity.Element(3, 0) = 5e-7;
    // A translation of 5e-7 and a scale of 1 + 9e-7 are both within 1e-6, so the matrix counts as
    // the identity and point 1 stays exactly at x = 1.
    nearIdentity.Element(0, 0) = 1.0 + 9e-7;
    const MeshData still(*mesh, nearIdentity, kPosition | kNormal);
    EXPECT_EQ(Vertices(still)[1], (std::vector<float>{1, 0, 0, 0, 1, 0}));

    // Scale 2: positions double, normals stay.
    const MeshData scaled(*mesh, AffineMatrix({}, {}, {2, 2, 2}), kPosition | kNormal);
    // Normals are not scaled, so they stay unit length.
    EXPECT_EQ(Vertices(scaled)[1], (std::vector<float>{2, 0, 0, 0, 1, 0}));

    // 90 degrees about X: (1,0,0) stays, the normal (0,0,1) turns to (0,-1,0).
    const MeshData turned(*mesh, AffineMatrix({0, 0, 5}, {90, 0, 0}, {1, 1, 1}),
                          kPosition | kNormal);
    // In FBX space, rotating 90 degrees about X keeps (1, 0, 0), and the translation moves it to
    // (1, 0, 5). After the Y/Z swap it is (1, 5, 0), and the normal (0, -1, 0) becomes (0, 0, -1).
    const std::vector<float> corner = Vertices(turned)[1];
    EXPECT_FLOAT_EQ(corner[0], 1.0f);
    EXPECT_FLOAT_EQ(corner[1], 5.0f);
    EXPECT_NEAR(corner[2], 0.0f, 1e-6);
    EXPECT_NEAR(corner[3], 0.0f, 1e-6);
    EXPECT_NEAR(corner[4], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(corner[5], -1.0f);
}

TEST_F(MeshDataTest, SignedZerosMergeAndNaNsNever)
{
    const struct
    {
        const char* name;
        double secondNormalZ;
        int32_t vertices;
        std::vector<int32_t> indices;
    } cases[] = {
        {"equal", 0.0, 3, {0, 1, 2, 0, 1, 2}},
        {"negative zero", -0.0, 3, {0, 1, 2, 0, 1, 2}},
        {"NaN", NAN, 6, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases)
    {
        FbxMesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 2}});
        const double z = c.secondNormalZ;
        SetPerCornerNormals(mesh,
                            {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, z}, {0, 1, z}, {0, 1, z}});
        const MeshData data(*mesh, AffineMatrix(), kPosition | kNormal);
        EXPECT_EQ(data.VertexCount(), c.vertices) << c.name;
        EXPECT_EQ(Indices(data), c.indices) << c.name;
    }
}

TEST_F(MeshDataTest, NearlyEqualCornersStayApart)
{
    FbxMesh* mesh =
        MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1e-6, 1, 0}}, {{0, 1, 2}, {0, 1, 3}});
    const MeshData data(*mesh, AffineMatrix(), kPosition);
    EXPECT_EQ(data.VertexCount(), 4);
    // Points 0 and 3 differ by 1e-6 and are compared exactly, so they stay apart. The second
    // triangle, reversed as points 3, 1, 0, adds only vertex 3.
    EXPECT_EQ(Indices(data), (std::vector<int32_t>{0, 1, 2, 3, 1, 2}));
}

TEST_F(MeshDataTest, MissingCornersAndPointsAreAtTheOrigin)
{
    // A two-corner polygon and a corner naming no control point.
    FbxMesh* mesh = MakeMesh({{1, 2, 3}, {4, 5, 6}}, {{0, 1}, {0, 1, 7}});
    const MeshData data(*mesh, AffineMatrix(), kPosition);
    // Both polygons reverse to a corner at the origin, then point 1 and then point 0. A missing
    // third corner and the out-of-range point 7 both become the origin, so they merge.
    EXPECT_EQ(Vertices(data), (std::vector<std::vector<float>>{{0, 0, 0}, {4, 6, 5}, {1, 3, 2}}));
    EXPECT_EQ(Indices(data), (std::vector<int32_t>{0, 1, 2, 0, 1, 2}));
}

TEST_F(MeshDataTest, EmptyMeshHasNoVerticesAndAnInvertedBox)
{
    const MeshData data(*MakeMesh({}, {}), AffineMatrix(), kPosition | kNormal);
    EXPECT_EQ(data.VertexCount(), 0);
    EXPECT_EQ(data.IndexCount(), 0u);
    EXPECT_EQ(data.BoundingBox().min_, Urho3D::Vector3(FLT_MAX, FLT_MAX, FLT_MAX));
    EXPECT_EQ(data.BoundingBox().max_, Urho3D::Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
    // Even an empty mesh reports one group, of zero triangles and material 0.
    EXPECT_EQ(Groups(data), (std::vector<std::vector<int32_t>>{{0, 0, 0}}));
}

TEST_F(MeshDataTest, GroupsFollowRunsOfPolygonMaterials)
{
    const struct
    {
        LayerMappingMode mapping;
        std::vector<int32_t> indices;
        std::vector<std::vector<int32_t>> groups;
    } cases[] = {
        {LayerMappingMode::ByPolygon, {0, 0, 1, 1, 0}, {{0, 2, 0}, {2, 2, 1}, {4, 1, 0}}},
        {LayerMappingMode::ByPolygon, {-1, -1, 2}, {{0, 2, 0}, {2, 1, 2}}},
        {LayerMappingMode::ByPolygon, {}, {}},
        // One material for the whole mesh: the one its index names.
        {LayerMappingMode::AllSame, {1}, {{0, 5, 1}}},
        {LayerMappingMode::AllSame, {3}, {{0, 5, 3}}},
        {LayerMappingMode::AllSame, {-1}, {{0, 5, 0}}},
        {LayerMappingMode::AllSame, {}, {{0, 5, 0}}},
    };
    for (const auto& c : cases)
    {
        FbxMesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                 {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}});
        SetMaterials(mesh, c.mapping, c.indices);
        EXPECT_EQ(Groups(MeshData(*mesh, AffineMatrix(), kPosition)), c.groups);
    }
}

TEST_F(MeshDataTest, NonFiniteValuesNeverReachTheModel)
{
    // Triangles with a corner at NaN, beyond the single floats (1e39) or at infinity are left
    // out and the material runs close up over them; a NaN or infinite normal or UV component
    // of a triangle kept is stored as 0 (its corner has merged with none, as such a value
    // equals nothing).
    FbxMesh* mesh = MakeMesh(
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {NAN, 0, 0}, {0, 0, 1}, {1e39, 0, 0}, {0, INFINITY, 0}},
        {{0, 1, 2}, {0, 3, 1}, {0, 2, 4}, {5, 1, 2}, {6, 0, 1}});
    // Fifteen corners, three per triangle; corners 6 to 8 belong to triangle {0, 2, 4}, the second
    // one kept.
    std::vector<Vec4d> normals(15, Vec4d(0, 0, 1));
    normals[6] = Vec4d(NAN, 0, 1);
    normals[7] = Vec4d(0, INFINITY, 1);
    SetPerCornerNormals(mesh, normals);
    std::vector<Vec2d> uvs(15, Vec2d(0.5, 0.5));
    uvs[8] = Vec2d(INFINITY, NAN);
    SetPerCornerUVs(mesh, uvs);
    // Triangles 0 and 2 are kept, with materials 0 and 1. Material 2 was used only by dropped
    // triangles, so its group remains with a count of 0.
    SetMaterials(mesh, LayerMappingMode::ByPolygon, {0, 1, 1, 2, 2});

    const MeshData data(*mesh, AffineMatrix(), kPosition | kNormal | kTexcoord);
    const std::vector<std::vector<float>> vertices = Vertices(data);
    for (const std::vector<float>& vertex : vertices)
        for (const float value : vertex)
            EXPECT_TRUE(std::isfinite(value));
    EXPECT_EQ(Indices(data), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    // The last three rows are triangle {0, 2, 4} reversed: its UV (inf, NaN) and its normals (0,
    // inf, 1) and (NaN, 0, 1) come out as zeros. These corners do not merge with the first
    // triangle's equal-looking vertices.
    const std::vector<std::vector<float>> expected = {
        {0, 0, 1, 0, 1, 0, 0.5f, 0.5f}, {1, 0, 0, 0, 1, 0, 0.5f, 0.5f},
        {0, 0, 0, 0, 1, 0, 0.5f, 0.5f}, {0, 1, 0, 0, 1, 0, 0, 0},
        {0, 0, 1, 0, 1, 0, 0.5f, 0.5f}, {0, 0, 0, 0, 1, 0, 0.5f, 0.5f}};
    EXPECT_EQ(vertices, expected);
    EXPECT_EQ(data.BoundingBox().min_, Urho3D::Vector3(0, 0, 0));
    EXPECT_EQ(data.BoundingBox().max_, Urho3D::Vector3(1, 1, 1));
    EXPECT_EQ(Groups(data), (std::vector<std::vector<int32_t>>{{0, 1, 0}, {1, 1, 1}, {2, 0, 2}}));

    // A transform that carries finite points beyond the single floats leaves them out too.
    FbxMesh* far =
        MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1e30, 0, 0}}, {{0, 1, 2}, {3, 1, 2}});
    // Point 1e30 scaled by 1e10 reaches 1e40, beyond float range, so the second triangle is
    // dropped.
    const MeshData scaled(*far, AffineMatrix({}, {}, {1e10, 1, 1}), kPosition);
    EXPECT_EQ(scaled.IndexCount(), 3u);
    EXPECT_EQ(Groups(scaled), (std::vector<std::vector<int32_t>>{{0, 1, 0}}));
}

TEST_F(MeshDataTest, ValuesByControlPointMergeByPointUnlessNotFinite)
{
    // Two triangles sharing points 1 and 2, normals by control point: a corner repeats its
    // point's vertex, except at a point whose normal is NaN (stored as 0, its corners apart).
    FbxMesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
    LayerElementNormal* element = mesh->AddNormalElement();
    element->SetMappingMode(LayerMappingMode::ByVertice);
    const std::vector<Vec4d> normals = {{0, 0, 1}, {NAN, 0, 1}, {0, 0, 1}, {1, 0, 0}};
    element->DirectArray()->AssignDoubleTuples(&normals[0].x, normals.size() * 4, 4);

    const MeshData data(*mesh, AffineMatrix(), kPosition | kNormal);
    // Point 2 reuses vertex 0. Point 1, whose normal is NaN, gets a new vertex 4 rather than
    // reusing vertex 1.
    EXPECT_EQ(Indices(data), (std::vector<int32_t>{0, 1, 2, 3, 4, 0}));
    const std::vector<std::vector<float>> expected = {{0, 0, 1, 0, 1, 0},
                                                      {1, 0, 0, 0, 1, 0},
                                                      {0, 0, 0, 0, 1, 0},
                                                      {1, 0, 1, 1, 0, 0},
                                                      {1, 0, 0, 0, 1, 0}};
    EXPECT_EQ(Vertices(data), expected);

    // With every normal finite, each point is one vertex.
    const std::vector<Vec4d> finite = {{0, 0, 1}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    element->DirectArray()->AssignDoubleTuples(&finite[0].x, finite.size() * 4, 4);
    const MeshData merged(*mesh, AffineMatrix(), kPosition | kNormal);
    // With the NaN gone, point 1 reuses vertex 1 and only four vertices remain.
    EXPECT_EQ(Indices(merged), (std::vector<int32_t>{0, 1, 2, 3, 1, 0}));
    EXPECT_EQ(merged.VertexCount(), 4);
}

TEST_F(MeshDataTest, MadeAgainItEqualsOneMadeAfresh)
{
    // One MeshData made for mesh after mesh, larger and smaller, with and without values that
    // are not finite, holds each time what a new one holds.
    FbxMesh* withNaN =
        MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {NAN, 0, 0}}, {{0, 1, 2}, {0, 3, 1}});
    // Sizes and masks alternate, down to an empty mesh, so anything Make failed to reset from a
    // larger or richer mesh would show in the next comparison.
    const std::pair<FbxMesh*, int32_t> meshes[] = {
        {Cube(true), kPosition | kNormal | kTexcoord},
        {Triangle({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}), kPosition | kNormal},
        {withNaN, kPosition},
        {Cube(false), kPosition | kNormal},
        {MakeMesh({}, {}), kPosition},
        {Cube(true), kPosition | kNormal | kTexcoord | kTangent},
    };
    // Default-constructed and then refilled by Make for each mesh; every field is compared with a
    // MeshData built directly from the same input.
    MeshData reused;
    for (const auto& [mesh, mask] : meshes)
    {
        reused.Make(*mesh, AffineMatrix(), mask);
        const MeshData fresh(*mesh, AffineMatrix(), mask);
        EXPECT_EQ(reused.ElementMask(), fresh.ElementMask());
        EXPECT_EQ(Vertices(reused), Vertices(fresh));
        EXPECT_EQ(Indices(reused), Indices(fresh));
        EXPECT_EQ(Groups(reused), Groups(fresh));
        EXPECT_EQ(reused.BoundingBox().min_, fresh.BoundingBox().min_);
        EXPECT_EQ(reused.BoundingBox().max_, fresh.BoundingBox().max_);
    }
}
