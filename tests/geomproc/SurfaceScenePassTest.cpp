// The scene pass over NURBS, NURBS surfaces and patches, and the NURBS-surface replacement on a
// node.
#include "geomproc/GeometryProcessor.h"

#include "animation/AnimationTestKit.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxNurbs.h"
#include "geometry/FbxNurbsSurface.h"
#include "geometry/FbxPatch.h"
#include "geometry/FbxShape.h"
#include "geometry/ObjectLinks.h"
#include "scene/FbxScene.h"
#include "SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kit;
using namespace surface_test;

namespace
{

// Builds surfaces in the fixture's scene and hangs each on its own node under the root, so a
// scene-wide pass reaches them through the node hierarchy; `scene`, `manager`, `Node`, `Layer` and
// `Stack` come from the animation test base.
class SurfaceScenePassTest : public animtest::AnimationTest
{
protected:
    // The node is attached under the root before the attribute is connected; a refused connection
    // is reported by `EXPECT_TRUE` without stopping the test.
    FbxNode* NodeWith(FbxNodeAttribute* attribute, const char* name)
    {
        FbxNode* node = Node(name);
        static_cast<FbxScene*>(scene)->RootNodeOf()->AttachChild(node);
        EXPECT_TRUE(node->ConnectNodeAttribute(attribute));
        return node;
    }
    // The geometry must already hold room for `uCount * vCount` control points, because the copy
    // writes into the existing array and does not resize it.
    static void Fill(FbxGeometryBase& geometry, int32_t uCount, int32_t vCount)
    {
        const std::vector<Vec4d> grid = WavyGrid(uCount, vCount);
        std::copy(grid.begin(), grid.end(), geometry.ControlPointArray());
    }
    // A bicubic Bezier patch of 4 x 4 points at 4 steps: 13 x 13 samples.
    FbxPatch* Patch()
    {
        FbxPatch* patch = FbxPatch::MakeInContainer(scene, "patch");
        patch->StoreDimensions(4, FbxPatch::kBezier, 4, FbxPatch::kBezier);
        patch->StoreSteps(4, 4);
        // The 16 `WavyGrid` points exactly fill the 4 x 4 patch.
        Fill(*patch, 4, 4);
        return patch;
    }
    // Open, order 2 both ways, one span each way at 2 steps: 3 x 3 samples.
    template <class Surface> Surface* Bilinear(const char* name)
    {
        Surface* surface = Surface::MakeInContainer(scene, name);
        surface->StoreOrders(2, 2);
        surface->StoreDimensions(2, kOpenNurbs, 2, kOpenNurbs);
        surface->StoreSteps(2, 2);
        Fill(*surface, 2, 2);
        // For order 2 with 2 points a side, each knot vector needs 2 + 2 = 4 knots; repeating 0
        // and 1 twice gives the single open span in each direction.
        for (double* knots : {surface->UKnots(), surface->VKnots()})
            std::copy_n(std::initializer_list<double>{0, 0, 1, 1}.begin(), 4, knots);
        return surface;
    }
    // Exactly one attribute means the mesh replaced the surface rather than being added beside it;
    // callers check the result against `nullptr` before using it.
    const FbxMesh* MeshOn(const FbxNode* node) const
    {
        EXPECT_EQ(node->CountNodeAttributes(), 1);
        return FbxMesh::AsMesh(node->DefaultNodeAttribute());
    }
    FbxScene* Scene() const { return static_cast<FbxScene*>(scene); }
};

} // namespace

TEST_F(SurfaceScenePassTest, SurfacesBecomeTriangleMeshesOnTheirNodes)
{
    FbxNode* patchNode = NodeWith(Patch(), "patch node");
    FbxNode* nurbsNode = NodeWith(Bilinear<FbxNurbs>("nurbs"), "nurbs node");
    FbxNode* surfaceNode = NodeWith(Bilinear<FbxNurbsSurface>("surface"), "surface node");
    GeometryProcessor processor(manager);
    // `ASSERT` stops the test here, since the checks below read meshes that exist only after a
    // successful pass.
    ASSERT_TRUE(processor.TriangulateScene(Scene(), true, false));

    const struct
    {
        const FbxNode* node;
        int32_t points, triangles;
    } cases[] = {{patchNode, 169, 288}, {nurbsNode, 9, 8}, {surfaceNode, 9, 8}};
    for (const auto& c : cases)
    {
        const FbxMesh* mesh = MeshOn(c.node);
        ASSERT_NE(mesh, nullptr) << c.node->ReadName();
        EXPECT_EQ(mesh->ControlPointCount(), c.points) << c.node->ReadName();
        EXPECT_EQ(mesh->PolygonCount(), c.triangles) << c.node->ReadName();
        EXPECT_TRUE(mesh->AllTriangles());
        // The new mesh must also be the node's default attribute.
        EXPECT_EQ(c.node->DefaultAttributeIndexOf(), 0);
    }
    // The surfaces are gone, and so is the NURBS the surface became on the way.
    for (int32_t i = 0; i < manager->ObjectCount(); ++i)
    {
        // Every object the manager owns is scanned, not just the node attributes, so a leftover
        // surface or intermediate NURBS anywhere fails the test.
        const FbxObject* object = manager->ObjectAt(i);
        EXPECT_FALSE(object->RuntimeClassIsA(FbxNurbs::ClassId) ||
                     object->RuntimeClassIsA(FbxNurbsSurface::ClassId) ||
                     object->RuntimeClassIsA(FbxPatch::ClassId))
            << object->ReadName();
    }
}

TEST_F(SurfaceScenePassTest, MalformedSurfacesStayAsRead)
{
    FbxPatch* broken = Patch();
    // 15 points is one short of the 16 a 4 x 4 patch needs, which makes this patch malformed.
    broken->ResizeControlPoints(15);
    FbxNode* brokenNode = NodeWith(broken, "broken");
    FbxNode* patchNode = NodeWith(Patch(), "patch node");
    GeometryProcessor processor(manager);
    // The pass reports failure overall, yet it still converts the well-formed patch checked below,
    // while the broken one stays attached as it was.
    EXPECT_FALSE(processor.TriangulateScene(Scene(), true, false));
    EXPECT_EQ(brokenNode->DefaultNodeAttribute(), broken);
    EXPECT_NE(MeshOn(patchNode), nullptr);
}

TEST_F(SurfaceScenePassTest, ChannelValuesGoWithTheSurface)
{
    FbxPatch* patch = Patch();
    FbxBlendShape* blendShape = FbxBlendShape::MakeInContainer(scene, "blend");
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::MakeInContainer(scene, "channel");
    FbxShape* target = FbxShape::MakeInContainer(scene, "target");
    // The target is sized to the patch's 16 control points before `Fill` writes into it.
    target->ResizeControlPoints(16);
    Fill(*target, 4, 4);
    channel->AttachTarget(target, 100.0);
    blendShape->AttachChannel(channel);
    blendShape->AttachToGeometry(patch);
    FbxGeometry::StoreDeformPercent(channel, 40.0);
    FbxNode* node = NodeWith(patch, "node");
    // The pass runs with an animation stack and base layer present in the scene.
    Layer(Stack("take"), "base");
    GeometryProcessor processor(manager);
    ASSERT_TRUE(processor.TriangulateScene(Scene(), true, false));
    const FbxMesh* mesh = MeshOn(node);
    ASSERT_NE(mesh, nullptr);
    // The first blend shape's first channel keeps its 40 percent and its single target after the
    // patch becomes a mesh.
    EXPECT_EQ(mesh->ChannelDeformPercent(0, 0), 40.0);
    EXPECT_EQ(mesh->TargetShapeCount(0, 0), 1);
}

TEST_F(SurfaceScenePassTest, NodeNurbsSurfaceBecomesNurbs)
{
    FbxNurbsSurface* surface = Bilinear<FbxNurbsSurface>("surface");
    FbxNode* node = NodeWith(surface, "node");
    FbxNode* meshNode = NodeWith(FbxMesh::MakeInContainer(scene, "mesh"), "mesh node");
    GeometryProcessor processor(manager);
    // A node whose attribute is not a NURBS surface, and a null node, are both refused.
    EXPECT_FALSE(processor.ConvertNodeNurbsSurface(meshNode));
    EXPECT_FALSE(processor.ConvertNodeNurbsSurface(nullptr));
    ASSERT_TRUE(processor.ConvertNodeNurbsSurface(node));
    ASSERT_EQ(node->CountNodeAttributes(), 1);
    const FbxNurbs* nurbs = FbxNurbs::AsNurbs(node->DefaultNodeAttribute());
    ASSERT_NE(nurbs, nullptr);
    // The replacement keeps the surface's name and its 2 x 2 = 4 control points, which are not
    // resampled.
    EXPECT_EQ(std::string(nurbs->ReadName()), "surface");
    EXPECT_EQ(nurbs->ControlPointCount(), 4);
    // The original NURBS surface is removed from the scene.
    EXPECT_EQ(SourceCountOf<FbxNurbsSurface>(*scene), 0);
}
