/*
 * Tests the converter that turns patches and NURBS surfaces into triangle meshes, and NURBS
 * surfaces into NURBS with u and v swapped unless normals are flipped. Each test builds its input
 * in the fixture's object manager from WavyGrid control points. It then checks the result's sample
 * grid, UV layout, normals, point order, and the skins and blend shapes copied onto the result.
 * Malformed inputs must give null, leave no new objects behind and never request a block of 16 MiB
 * or more. LargestRequest installs heap hooks for one scope so that last check can see every
 * request made during a conversion.
 */
#include "geomproc/SurfaceConverter.h"

#include "foundation/KitMemory.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxNurbs.h"
#include "geometry/FbxNurbsSurface.h"
#include "geometry/FbxPatch.h"
#include "geometry/FbxShape.h"
#include "geometry/FbxSkin.h"
#include "objects/ObjectManagerFixture.h"
#include "scene/FbxNode.h"
#include "SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

using namespace kit;
using namespace surface_test;

namespace
{

// Records the largest block asked of the kit's heap while it lives.
class LargestRequest
{
public:
    // Each instance starts the count from zero and routes the kit's malloc, calloc and realloc
    // through the recorders below until it is destroyed.
    LargestRequest()
    {
        largest = 0;
        MemoryHooks::SetMalloc(&Malloc);
        MemoryHooks::SetCalloc(&Calloc);
        MemoryHooks::SetRealloc(&Realloc);
    }
    // Passing null removes the recorders again, so heap requests made after the scope are not
    // counted.
    ~LargestRequest()
    {
        MemoryHooks::SetMalloc(nullptr);
        MemoryHooks::SetCalloc(nullptr);
        MemoryHooks::SetRealloc(nullptr);
    }
    // Shared by every instance because the hooks are plain function pointers with no context; the
    // count only makes sense while one instance is alive.
    static inline size_t largest = 0;

private:
    static void* Malloc(size_t size)
    {
        largest = std::max(largest, size);
        return MemoryHooks::RuntimeMalloc()(size);
    }
    // The request is counted as count times size, the total bytes asked for.
    static void* Calloc(size_t count, size_t size)
    {
        largest = std::max(largest, count * size);
        return MemoryHooks::RuntimeCalloc()(count, size);
    }
    static void* Realloc(void* block, size_t size)
    {
        largest = std::max(largest, size);
        return MemoryHooks::RuntimeRealloc()(block, size);
    }
};

// ASSERT_EQ inside a void helper returns from the helper only. On a size mismatch the copy is
// skipped, the test is marked failed, and the caller carries on with its geometry.
void FillPoints(FbxGeometryBase& geometry, const std::vector<Vec4d>& points)
{
    ASSERT_EQ(size_t(geometry.ControlPointCount()), points.size());
    std::copy(points.begin(), points.end(), geometry.ControlPointArray());
}

Vec2d UVAt(const LayerElementUV& uvs, int32_t index)
{
    return uvs.DirectArray()->GetVector2At(index);
}

} // namespace

class SurfaceConverterTest : public ObjectManagerTest
{
protected:
    // Failed dimensions are only an EXPECT, so the patch is still returned and filled. The same
    // step count is used for u and v.
    FbxPatch* Patch(int32_t uType, int32_t uCount, int32_t vType, int32_t vCount, int32_t steps)
    {
        FbxPatch* patch = FbxPatch::MakeInManager(manager, "patch");
        EXPECT_TRUE(patch->StoreDimensions(uCount, uType, vCount, vType));
        patch->StoreSteps(steps, steps);
        FillPoints(*patch, WavyGrid(uCount, vCount));
        return patch;
    }

    // Open in both directions, clamped knots, order 4, 4 steps.
    FbxNurbsSurface* Surface(int32_t uCount, int32_t vCount)
    {
        FbxNurbsSurface* surface = FbxNurbsSurface::MakeInManager(manager, "surface");
        surface->StoreOrders(4, 4);
        EXPECT_TRUE(surface->StoreDimensions(uCount, kOpenNurbs, vCount, kOpenNurbs));
        surface->StoreSteps(4, 4);
        FillPoints(*surface, WavyGrid(uCount, vCount));
        ClampKnots(surface->UKnots(), uCount);
        ClampKnots(surface->VKnots(), vCount);
        return surface;
    }

    // Builds count + 4 clamped knots for order 4, using i - 3 limited to 0 .. count - 3. For count
    // 5 this gives 0,0,0,0,1,2,2,2,2: two spans. For count 4 it gives 0,0,0,0,1,1,1,1: one span.
    static void ClampKnots(double* knots, int32_t count)
    {
        for (int32_t i = 0; i < count + 4; ++i)
            knots[i] = std::clamp(i - 3, 0, count - 3);
    }

    using Weights = std::vector<std::pair<int32_t, double>>;

    // Each cluster gets its own new bone node, so tests can match new clusters to old ones by link
    // node.
    FbxCluster* Cluster(FbxSkin* skin, int32_t mode, const Weights& weights)
    {
        FbxCluster* cluster = FbxCluster::MakeInManager(manager, "cluster");
        cluster->StoreLinkBlendMode(mode);
        cluster->AttachLinkNode(FbxNode::MakeInManager(manager, "bone"));
        for (const auto& [index, weight] : weights)
            cluster->AppendWeightedIndex(index, weight);
        skin->AttachCluster(cluster);
        return cluster;
    }

    // Cluster weights per sample.
    static std::map<int32_t, double> WeightsOf(const FbxCluster* cluster)
    {
        // Keyed by point index; if an index repeats, its later weight replaces the earlier one.
        std::map<int32_t, double> weights;
        for (int32_t i = 0; i < cluster->WeightedIndexCount(); ++i)
            weights[cluster->IndexValues()[i]] = cluster->WeightValues()[i];
        return weights;
    }

    // Built with no manager because the fixture's manager exists only after
    // ObjectManagerTest::SetUp; SetUp then replaces it.
    SurfaceConverter converter{nullptr};
    void SetUp() override
    {
        ObjectManagerTest::SetUp();
        converter = SurfaceConverter(manager);
    }
};

// A 4 x 4 bicubic patch sampled into 13 x 13 = 169 points: 12 x 12 cells, each cut into two
// triangles (288). Each cell stores its own four UVs (576), and each triangle corner has one UV
// index (864).
TEST_F(SurfaceConverterTest, BezierPatchBecomesATriangleGrid)
{
    FbxPatch* patch = Patch(FbxPatch::kBezier, 4, FbxPatch::kBezier, 4, 4);
    FbxMesh* mesh = converter.PatchToMesh(patch);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->ControlPointCount(), 169);
    EXPECT_EQ(mesh->PolygonCount(), 288);
    EXPECT_TRUE(mesh->AllTriangles());
    const LayerElementUV* uvs = mesh->LayerAt(0)->UVs(LayerKind::FirstChannel);
    ASSERT_NE(uvs, nullptr);
    EXPECT_EQ(uvs->MappingMode(), LayerMappingMode::ByPolygonVertex);
    EXPECT_EQ(uvs->ReferenceMode(), LayerReferenceMode::IndexToDirect);
    EXPECT_EQ(uvs->DirectArray()->Count(), 576);
    EXPECT_EQ(uvs->IndexArray()->Count(), 864);

    // UV steps are 1/12. The first triangle runs from point 0 to point 13 (the start of the next
    // row) to point 1. So u advances along a row and v advances from row to row.
    const Vec2d expected[3] = {{0, 0}, {0, 1.0 / 12}, {1.0 / 12, 0}};
    const int32_t corners[3] = {0, 13, 1};
    for (int32_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ(mesh->PolygonVertexAt(0, k), corners[k]);
        const Vec2d uv = UVAt(*uvs, mesh->CornerUVIndex(0, k, LayerKind::FirstChannel));
        EXPECT_DOUBLE_EQ(uv.x, expected[k].x);
        EXPECT_DOUBLE_EQ(uv.y, expected[k].y);
    }
    // The last sample lands exactly on the patch's far corner control point, 15.
    EXPECT_EQ(mesh->ControlPointArray()[168].DistanceTo(patch->ControlPointArray()[15]), 0);
    EXPECT_EQ(mesh->ControlPointArray()[7].w, 1);
    const LayerElementNormal* normals = mesh->LayerAt(0)->Normals();
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(normals->MappingMode(), LayerMappingMode::ByVertice);
    ASSERT_EQ(normals->DirectArray()->Count(), 169);
    EXPECT_EQ(normals->DirectArray()->GetVectorAt(80).w, 1);
    EXPECT_GT(normals->DirectArray()->GetVectorAt(80).Norm3(), 0);
}

// A closed B-spline row of 8 points with one step per span gives 8 columns. A linear pair of rows
// gives 2 rows: 16 points, and 8 cells of 2 triangles each.
TEST_F(SurfaceConverterTest, ClosedRowsEndWithAWrappingCell)
{
    FbxPatch* patch = Patch(FbxPatch::kBSpline, 8, FbxPatch::kLinear, 2, 1);
    patch->StoreClosedFlags(true, false);
    FbxMesh* mesh = converter.PatchToMesh(patch);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->ControlPointCount(), 16);
    ASSERT_EQ(mesh->PolygonCount(), 16);
    // The last cell joins column 7 to column 0; its coordinates come in the order 1, 4, 3, 2.
    const LayerElementUV* uvs = mesh->LayerAt(0)->UVs(LayerKind::FirstChannel);
    // Cell 7 owns UV entries 4 x 7 = 28 to 31. Its seam side uses u = 1, not 0, so the wrapping
    // cell does not stretch back across the whole texture.
    const Vec2d stored[4] = {{7.0 / 8, 0}, {1, 1}, {7.0 / 8, 1}, {1, 0}};
    for (int32_t k = 0; k < 4; ++k)
    {
        EXPECT_DOUBLE_EQ(UVAt(*uvs, 28 + k).x, stored[k].x) << k;
        EXPECT_DOUBLE_EQ(UVAt(*uvs, 28 + k).y, stored[k].y) << k;
    }
    const struct
    {
        int32_t polygon, corner, point, uv;
    } cases[] = {{14, 0, 7, 28}, {14, 1, 15, 30}, {14, 2, 0, 31},
                 {15, 0, 0, 31}, {15, 1, 15, 30}, {15, 2, 8, 29}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(mesh->PolygonVertexAt(c.polygon, c.corner), c.point);
        EXPECT_EQ(mesh->CornerUVIndex(c.polygon, c.corner, LayerKind::FirstChannel), c.uv);
    }
}

TEST_F(SurfaceConverterTest, NurbsSurfacesFaceTheOtherWayUnlessFlipped)
{
    FbxNurbsSurface* surface = Surface(5, 4);
    // A rational surface is converted as if every weight were 1.
    surface->ControlPointArray()[6].w = 3;
    FbxNurbsSurface* plain = Surface(5, 4);

    // Without flipped normals the directions swap. The weighted point moves to row 1, column 1 of
    // rows 4 long, index 5, and its weight reads 1 there.
    FbxNurbs* swapped = converter.NurbsSurfaceToNurbs(surface);
    ASSERT_NE(swapped, nullptr);
    EXPECT_EQ(std::string(swapped->ReadName()), "surface");
    EXPECT_EQ(swapped->UCount(), 4);
    EXPECT_EQ(swapped->VCount(), 5);
    EXPECT_EQ(swapped->ControlPointArray()[5].w, 1);
    surface->StoreFlipNormals(true);
    FbxNurbs* kept = converter.NurbsSurfaceToNurbs(surface);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->UCount(), 5);

    FbxMesh* a = converter.NurbsToMesh(swapped);
    FbxMesh* b = converter.NurbsToMesh(kept);
    plain->StoreFlipNormals(true);
    FbxMesh* unweighted = converter.NurbsToMesh(converter.NurbsSurfaceToNurbs(plain));
    ASSERT_TRUE(a && b && unweighted);
    // u: 2 spans, v: 1 span, 4 steps.
    const int32_t nu = 9, nv = 5;
    ASSERT_EQ(b->ControlPointCount(), nu * nv);
    ASSERT_EQ(a->ControlPointCount(), nu * nv);
    const LayerDataArray& aNormals = *a->LayerNormals();
    const LayerDataArray& bNormals = *b->LayerNormals();
    for (int32_t r = 0; r < nv; ++r)
        for (int32_t c = 0; c < nu; ++c)
        {
            // The same sample sits at row r, column c in b and at the transposed place in a. The
            // positions must agree and the normals must be opposite.
            const int32_t inB = r * nu + c, inA = c * nv + r;
            EXPECT_LT(a->ControlPointArray()[inA].DistanceTo(b->ControlPointArray()[inB]), 1e-12);
            EXPECT_LT(aNormals.GetVectorAt(inA).DistanceTo(-bNormals.GetVectorAt(inB)), 1e-12);
            EXPECT_GT(bNormals.GetVectorAt(inB).Norm3(), 0);
            // b comes from the surface with weight 3 and unweighted from a copy without it, so
            // equal points show the weight is ignored.
            EXPECT_LT(b->ControlPointArray()[inB].DistanceTo(unweighted->ControlPointArray()[inB]),
                      1e-12);
        }
}

TEST_F(SurfaceConverterTest, ClosedNurbsEndWhereTheyBegin)
{
    // A closed (not periodic) direction holds count + order + 1 knots, fewer than wrapping
    // around needs: it is sampled as open, its last span reaching back to point 0.
    FbxNurbs* nurbs = FbxNurbs::MakeInManager(manager, "nurbs");
    nurbs->StoreOrders(4, 2);
    ASSERT_TRUE(nurbs->StoreDimensions(6, kClosedNurbs, 2, kOpenNurbs));
    ASSERT_EQ(nurbs->StoredUKnotCount(), 11);
    const double uKnots[] = {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4};
    const double vKnots[] = {0, 0, 1, 1};
    std::copy(std::begin(uKnots), std::end(uKnots), nurbs->UKnots());
    std::copy(std::begin(vKnots), std::end(vKnots), nurbs->VKnots());
    nurbs->StoreSteps(4, 1);
    FillPoints(*nurbs, WavyGrid(6, 2));
    FbxMesh* mesh = converter.NurbsToMesh(nurbs);
    ASSERT_NE(mesh, nullptr);
    // Four spans of order-4 u knots at 4 steps give 17 samples. Linear v with steps 1 gives 2
    // rows.
    ASSERT_EQ(mesh->ControlPointCount(), 17 * 2);
    EXPECT_EQ(mesh->PolygonCount(), 2 * 16);
    const Vec4d* points = mesh->ControlPointArray();
    // Sample 16 closes the row on sample 0. With clamped end knots, sample 0 is control point 0
    // itself.
    EXPECT_LT(points[16].DistanceTo(points[0]), 1e-6);
    EXPECT_LT(points[0].DistanceTo(nurbs->ControlPointArray()[0]), 1e-12);
}

TEST_F(SurfaceConverterTest, SwappingRenumbersSkinsAndShapes)
{
    FbxNurbsSurface* surface = FbxNurbsSurface::MakeInManager(manager, "surface");
    surface->StoreOrders(2, 2);
    ASSERT_TRUE(surface->StoreDimensions(3, kOpenNurbs, 2, kOpenNurbs));
    FillPoints(*surface, WavyGrid(3, 2));
    FbxSkin* skin = FbxSkin::MakeInManager(manager, "skin");
    // Index 7 is beyond the 6 control points and must come through unchanged.
    Cluster(skin, FbxCluster::kAdditive, {{1, 0.5}, {5, 1}, {7, 1}});
    surface->AttachDeformer(skin);
    FbxShape* shape = FbxShape::MakeInManager(manager, "shape");
    ASSERT_TRUE(shape->ResetControlPoints(6));
    FillPoints(*shape, WavyGrid(3, 2));
    FbxBlendShape* blendShape = FbxBlendShape::MakeInManager(manager, "blend");
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::MakeInManager(manager, "channel");
    channel->AttachTarget(shape, 100);
    blendShape->AttachChannel(channel);
    surface->AttachDeformer(blendShape);

    // Orders 2 and 2 with no flip, so the result is the 3 x 2 surface transposed into rows of 2.
    FbxNurbs* nurbs = converter.NurbsSurfaceToNurbs(surface);
    ASSERT_NE(nurbs, nullptr);
    // Point (row a, column b) of the result is point (row b, column a) of the surface.
    const Vec4d* points = nurbs->ControlPointArray();
    for (int32_t a = 0; a < 3; ++a)
        for (int32_t b = 0; b < 2; ++b)
            EXPECT_EQ(points[a * 2 + b].DistanceTo(surface->ControlPointArray()[b * 3 + a]), 0);
    // Point 1 (row 0, column 1) moves to row 1, column 0 of rows 2 long; 7 names no point.
    const FbxCluster* cluster =
        static_cast<FbxSkin*>(nurbs->DeformerOfTypeAt(0, kSkinDeformer))->ClusterAt(0);
    // Point 5 (row 1, column 2) maps to row 2, column 1, which is 2 x 2 + 1 = 5 again. Only index
    // 1 changes, to 2.
    EXPECT_EQ(std::vector<int32_t>(cluster->IndexValues(), cluster->IndexValues() + 3),
              (std::vector<int32_t>{2, 5, 7}));
    const FbxShape* target = nurbs->TargetShapeAt(0, 0, 0);
    ASSERT_NE(target, nullptr);
    // The target is a new shape with its points transposed the same way as the surface's points.
    EXPECT_NE(target, shape);
    EXPECT_EQ(target->ControlPointArray()[2].DistanceTo(shape->ControlPointArray()[1]), 0);
    // The surface keeps its own deformers as they were.
    EXPECT_EQ(skin->ClusterAt(0)->IndexValues()[0], 1);
}

// The samples form a 3 x 3 grid indexed r x 3 + c over control points 0, 1 (first row) and 2, 3.
TEST_F(SurfaceConverterTest, SkinsAreCarriedToTheSamples)
{
    // A linear 2 x 2 patch at 2 steps: samples 0, 2, 6, 8 are the control points, sample 1
    // lies halfway between points 0 and 1, sample 4 in the middle.
    const struct
    {
        int32_t mode, newMode;
        Weights firstIn, secondIn;
        std::map<int32_t, double> first, second;
    } cases[] = {
        // Additive: |weight x influence| summed per sample; index 9 names no point.
        {FbxCluster::kAdditive,
         FbxCluster::kAdditive,
         {{0, 0.5}, {1, 1}},
         {{2, -0.25}, {3, 1}, {9, 1}},
         {{0, 0.5}, {1, 0.75}, {2, 1}, {3, 0.25}, {4, 0.375}, {5, 0.5}},
         {{3, 0.125}, {4, 0.3125}, {5, 0.5}, {6, 0.25}, {7, 0.625}, {8, 1}}},
        // Normalise: each control point's cluster weights are normalised first (point 0:
        // 1 and 2 become 1/3 and 2/3), and the new clusters total one.
        {FbxCluster::kNormalize,
         FbxCluster::kTotalOne,
         {{0, 1}, {1, 1}},
         {{0, 2}, {2, 1}, {3, 1}},
         {{0, 1.0 / 3}, {1, 2.0 / 3}, {2, 1}, {3, 1.0 / 6}, {4, 1.0 / 3}, {5, 0.5}},
         {{0, 2.0 / 3}, {1, 1.0 / 3}, {3, 5.0 / 6}, {4, 2.0 / 3}, {5, 0.5}, {6, 1}, {7, 1},
          {8, 1}}},
    };
    for (const auto& c : cases)
    {
        FbxPatch* patch = Patch(FbxPatch::kLinear, 2, FbxPatch::kLinear, 2, 2);
        FbxSkin* skin = FbxSkin::MakeInManager(manager, "skin");
        FbxCluster* first = Cluster(skin, c.mode, c.firstIn);
        FbxCluster* second = Cluster(skin, c.mode, c.secondIn);
        patch->AttachDeformer(skin);
        FbxMesh* mesh = converter.PatchToMesh(patch);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->DeformerCountOfType(kSkinDeformer), 1);
        const auto* newSkin = static_cast<FbxSkin*>(mesh->DeformerOfTypeAt(0, kSkinDeformer));
        EXPECT_NE(newSkin, skin);
        ASSERT_EQ(newSkin->ClusterCount(), 2);
        const FbxCluster* newFirst = newSkin->ClusterAt(0);
        const FbxCluster* newSecond = newSkin->ClusterAt(1);
        EXPECT_EQ(newFirst->LinkBlendMode(), c.newMode);
        EXPECT_EQ(newSecond->LinkBlendMode(), c.newMode);
        EXPECT_EQ(newFirst->LinkNode(), first->LinkNode());
        EXPECT_EQ(newSecond->LinkNode(), second->LinkNode());
        for (const auto& [expected, actual] : {std::pair{&c.first, WeightsOf(newFirst)},
                                               std::pair{&c.second, WeightsOf(newSecond)}})
        {
            // Equal sizes mean no sample outside the expected set was given a weight, zero
            // included.
            ASSERT_EQ(actual.size(), expected->size()) << c.mode;
            for (const auto& [sample, weight] : *expected)
                EXPECT_NEAR(actual.at(sample), weight, 1e-15) << c.mode << " " << sample;
        }
        // The old clusters stay with the patch's skin.
        EXPECT_EQ(skin->ClusterAt(0), first);
    }
}

TEST_F(SurfaceConverterTest, UVsAndBlendShapesOfThePatch)
{
    FbxPatch* patch = Patch(FbxPatch::kBezier, 4, FbxPatch::kBezier, 4, 4);
    LayerElementUV* uvs = LayerElementUV::Create(patch, "map");
    patch->LayerAt(patch->AddLayer())->AssignUVs(uvs, LayerKind::FirstChannel);
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vec2d uv(i, -i);
        uvs->DirectArray()->Append(&uv, TypeCode::Double2);
    }
    FbxBlendShape* blendShape = FbxBlendShape::MakeInManager(manager, "blend");
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::MakeInManager(manager, "smile");
    blendShape->AttachChannel(channel);
    // Each target is the patch grid raised in z by weight / 50, that is 1 for the first target and
    // 2 for the second.
    for (double weight : {50.0, 100.0})
    {
        FbxShape* shape = FbxShape::MakeInManager(manager, "target");
        ASSERT_TRUE(shape->ResetControlPoints(16));
        std::vector<Vec4d> points = WavyGrid(4, 4);
        for (Vec4d& point : points)
            point.z += weight / 50;
        FillPoints(*shape, points);
        channel->AttachTarget(shape, weight);
    }
    patch->AttachDeformer(blendShape);

    FbxMesh* mesh = converter.PatchToMesh(patch);
    ASSERT_NE(mesh, nullptr);
    // The patch's UV element is reused by name. Its 4 entries stay in front, and the 576 generated
    // cell UVs follow, so mesh corner indices start at 4.
    const LayerElementUV* meshUVs = mesh->LayerAt(0)->UVs(LayerKind::FirstChannel);
    ASSERT_NE(meshUVs, nullptr);
    EXPECT_EQ(std::string(meshUVs->Name()), "map");
    EXPECT_EQ(meshUVs->DirectArray()->Count(), 4 + 576);
    EXPECT_EQ(UVAt(*meshUVs, 3).x, 3);
    EXPECT_EQ(mesh->CornerUVIndex(0, 0, LayerKind::FirstChannel), 4);

    ASSERT_EQ(mesh->DeformerCountOfType(kBlendShapeDeformer), 1);
    const FbxBlendShapeChannel* meshChannel = mesh->ChannelOf(0, 0);
    ASSERT_NE(meshChannel, nullptr);
    EXPECT_EQ(std::string(meshChannel->ReadName()), "smile");
    ASSERT_EQ(meshChannel->TargetCount(), 2);
    ASSERT_EQ(meshChannel->FullWeightCount(), 2);
    EXPECT_EQ(meshChannel->FullWeights()[0], 50);
    EXPECT_EQ(meshChannel->FullWeights()[1], 100);
    // A Bezier surface of a translated grid is the surface translated by the same amount. So each
    // sampled target sits k + 1 above the mesh in z.
    for (int32_t k = 0; k < 2; ++k)
    {
        const FbxShape* target = meshChannel->TargetAt(k);
        ASSERT_EQ(target->ControlPointCount(), 169);
        ASSERT_NE(target->LayerNormals(), nullptr);
        EXPECT_EQ(target->LayerNormals()->Count(), 169);
        for (int32_t i : {0, 84, 168})
        {
            const Vec4d moved = mesh->ControlPointArray()[i] + Vec4d(0, 0, k + 1.0, 0);
            EXPECT_LT(target->ControlPointArray()[i].DistanceTo(moved), 1e-12);
        }
    }
    // The patch keeps its own targets.
    EXPECT_EQ(channel->TargetAt(0)->ControlPointCount(), 16);
}

TEST_F(SurfaceConverterTest, MalformedSurfacesLeaveNothingBehind)
{
    // Fifteen control points for a 4 x 4 grid.
    auto badGrid = [this]() -> FbxGeometry* {
        FbxPatch* patch = Patch(FbxPatch::kBezier, 4, FbxPatch::kBezier, 4, 4);
        patch->ResizeControlPoints(15);
        return patch;
    };
    auto badSteps = [this]() -> FbxGeometry* {
        return Patch(FbxPatch::kBezier, 4, FbxPatch::kBezier, 4, -1);
    };
    // The target has 3 points while the patch has 16.
    auto badTarget = [this]() -> FbxGeometry* {
        FbxPatch* patch = Patch(FbxPatch::kBezier, 4, FbxPatch::kBezier, 4, 4);
        FbxBlendShape* blendShape = FbxBlendShape::MakeInManager(manager, "blend");
        FbxBlendShapeChannel* channel = FbxBlendShapeChannel::MakeInManager(manager, "c");
        FbxShape* shape = FbxShape::MakeInManager(manager, "target");
        shape->ResetControlPoints(3);
        channel->AttachTarget(shape, 100);
        blendShape->AttachChannel(channel);
        patch->AttachDeformer(blendShape);
        return patch;
    };
    // Knots a reader left unfilled are zeros: no span.
    auto unfilledKnots = [this]() -> FbxGeometry* {
        FbxNurbsSurface* surface = Surface(4, 4);
        std::fill(surface->UKnots(), surface->UKnots() + surface->StoredUKnotCount(), 0.0);
        return surface;
    };
    // Orders stored after the dimensions ask for more knots than the vectors hold.
    auto shortKnots = [this]() -> FbxGeometry* {
        FbxNurbs* nurbs = FbxNurbs::MakeInManager(manager, "nurbs");
        nurbs->StoreOrders(2, 2);
        nurbs->StoreDimensions(4, kPeriodicNurbs, 4, kOpenNurbs);
        FillPoints(*nurbs, WavyGrid(4, 4));
        ClampKnots(nurbs->UKnots(), 3);
        nurbs->StoreOrders(4, 2);
        return nurbs;
    };
    // The control points are never filled.
    auto zeroWeights = [this]() -> FbxGeometry* {
        FbxNurbs* nurbs = FbxNurbs::MakeInManager(manager, "nurbs");
        nurbs->StoreOrders(4, 4);
        nurbs->StoreDimensions(4, kOpenNurbs, 4, kOpenNurbs);
        ClampKnots(nurbs->UKnots(), 4);
        ClampKnots(nurbs->VKnots(), 4);
        return nurbs;
    };
    // The v knots 0,0,0,0,1 become 0,0,0,0,1,-1, so the sequence decreases.
    auto decreasingKnots = [this]() -> FbxGeometry* {
        FbxNurbsSurface* surface = Surface(4, 4);
        surface->VKnots()[5] = -1;
        return surface;
    };
    auto hugeSteps = [this]() -> FbxGeometry* {
        FbxNurbsSurface* surface = Surface(4, 4);
        surface->StoreSteps(INT32_MAX, INT32_MAX);
        return surface;
    };
    const struct
    {
        const char* name;
        std::function<FbxGeometry*()> make;
    } cases[] = {{"control points off the grid", badGrid}, {"negative steps", badSteps},
                 {"target of another size", badTarget},    {"unfilled knots", unfilledKnots},
                 {"short knots", shortKnots},               {"zero weights", zeroWeights},
                 {"decreasing knots", decreasingKnots},     {"huge steps", hugeSteps}};
    // Objects other than the NURBS a surface becomes, which outlives a failed tessellation.
    auto objectsBesideNurbs = [this] {
        int count = 0;
        for (int i = 0; i < manager->ObjectCount(); ++i)
            count += manager->ObjectAt(i)->RuntimeClassIsA(FbxNurbs::ClassId) ? 0 : 1;
        return count;
    };
    for (const auto& c : cases)
    {
        FbxGeometry* surface = c.make();
        const int objects = objectsBesideNurbs();
        FbxMesh* mesh = nullptr;
        {
            // Scoped so the hooks are removed before the checks below allocate for their messages.
            LargestRequest tracking;
            if (surface->RuntimeClassIsA(FbxPatch::ClassId))
                mesh = converter.PatchToMesh(static_cast<FbxPatch*>(surface));
            else if (surface->RuntimeClassIsA(FbxNurbs::ClassId))
                mesh = converter.NurbsToMesh(static_cast<FbxNurbs*>(surface));
            else
                mesh = converter.NurbsToMesh(
                    converter.NurbsSurfaceToNurbs(static_cast<FbxNurbsSurface*>(surface)));
            // Any failing input must be rejected before a sample grid sized by bad steps or knots
            // is allocated: no request of 2^24 bytes or more.
            EXPECT_LT(LargestRequest::largest, size_t(1) << 24) << c.name;
        }
        EXPECT_EQ(mesh, nullptr) << c.name;
        EXPECT_EQ(objectsBesideNurbs(), objects) << c.name;
    }
    // A null input to each entry point gives null.
    EXPECT_EQ(converter.PatchToMesh(nullptr), nullptr);
    EXPECT_EQ(converter.NurbsToMesh(nullptr), nullptr);
    EXPECT_EQ(converter.NurbsSurfaceToNurbs(nullptr), nullptr);
}
