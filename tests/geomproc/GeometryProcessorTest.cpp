#include "geomproc/GeometryProcessor.h"

#include "animation/AnimationTestKit.h"
#include "animation/GeometryShapeAnimation.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxNurbs.h"
#include "geometry/FbxNurbsSurface.h"
#include "geometry/FbxPatch.h"
#include "geometry/FbxShape.h"
#include "geometry/ObjectLinks.h"
#include "scene/FbxCamera.h"
#include "scene/FbxScene.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

using namespace kit;

namespace
{

class GeometryProcessorTest : public animtest::AnimationTest
{
protected:
    // A mesh in the scene over the corners of a unit grid (two rows of points), with the
    // polygons given.
    FbxMesh* Mesh(std::initializer_list<std::initializer_list<int32_t>> polygons)
    {
        FbxMesh* mesh = FbxMesh::MakeInContainer(scene, "mesh");
        for (int32_t i = 0; i < 6; ++i)
            mesh->StoreControlPoint(Vec4d(i % 3, i / 3, 0), i);
        for (const auto& polygon : polygons)
        {
            mesh->StartPolygon(-1, -1, -1, false);
            for (const int32_t corner : polygon)
                mesh->AppendPolygonCorner(corner, -1);
        }
        return mesh;
    }
    FbxNode* NodeWith(FbxNodeAttribute* attribute, const char* name = "node")
    {
        FbxNode* node = Node(name);
        static_cast<FbxScene*>(scene)->RootNodeOf()->AttachChild(node);
        EXPECT_TRUE(node->ConnectNodeAttribute(attribute));
        return node;
    }
    FbxScene* Scene() const { return static_cast<FbxScene*>(scene); }
    int32_t MeshesInScene() const { return SourceCountOf<FbxMesh>(*scene); }
    // A blend shape with one channel (one target) on the geometry.
    FbxBlendShapeChannel* ShapeChannel(FbxGeometry* geometry)
    {
        FbxBlendShape* blendShape = FbxBlendShape::MakeInContainer(scene, "blend");
        FbxBlendShapeChannel* channel = FbxBlendShapeChannel::MakeInContainer(scene, "channel");
        FbxShape* target = FbxShape::MakeInContainer(scene, "target");
        target->ResizeControlPoints(6);
        channel->AttachTarget(target, 100.0);
        blendShape->AttachChannel(channel);
        blendShape->AttachToGeometry(geometry);
        return channel;
    }

    // Replace or keep: the nodes' attributes after a pass over a quad mesh used twice.
    void ExpectQuadMeshOnTwoNodes(bool replace)
    {
        FbxMesh* quads = Mesh({{0, 1, 4, 3}, {1, 2, 5, 4}});
        FbxNode* first = NodeWith(quads, "first");
        FbxNode* second = NodeWith(quads, "second");
        ASSERT_TRUE(processor->TriangulateScene(Scene(), replace, false));
        const int32_t expected = replace ? 1 : 2;
        for (FbxNode* node : {first, second})
        {
            ASSERT_EQ(node->CountNodeAttributes(), expected);
            EXPECT_EQ(node->DefaultAttributeIndexOf(), expected - 1);
            const FbxMesh* mesh = FbxMesh::AsMesh(node->DefaultNodeAttribute());
            ASSERT_NE(mesh, nullptr);
            EXPECT_TRUE(mesh->AllTriangles());
            EXPECT_EQ(mesh->PolygonCount(), 4);
            EXPECT_EQ(node->NodeAttributeAt(0) == quads, !replace);
        }
        EXPECT_EQ(first->DefaultNodeAttribute(), second->DefaultNodeAttribute());
        // Replaced, the quads are gone: the triangles alone are left in the scene.
        EXPECT_EQ(MeshesInScene(), expected);
    }

    void SetUp() override
    {
        AnimationTest::SetUp();
        processor = std::make_unique<GeometryProcessor>(manager);
    }

    std::unique_ptr<GeometryProcessor> processor;
};

} // namespace

TEST_F(GeometryProcessorTest, TriangleMeshesAndOtherAttributesStay)
{
    FbxMesh* triangles = Mesh({{0, 1, 4}, {0, 4, 3}});
    FbxNode* node = NodeWith(triangles);
    FbxCamera* camera = FbxCamera::MakeInContainer(scene, "camera");
    FbxNode* cameraNode = NodeWith(camera, "camera node");
    EXPECT_TRUE(processor->TriangulateScene(Scene(), true, false));
    EXPECT_EQ(node->NodeAttributeAt(0), triangles);
    EXPECT_EQ(node->CountNodeAttributes(), 1);
    EXPECT_EQ(cameraNode->NodeAttributeAt(0), camera);
    EXPECT_EQ(processor->TriangulateAttribute(camera, true, false), camera);
    EXPECT_EQ(processor->TriangulateAttribute(nullptr, true, false), nullptr);
    EXPECT_FALSE(processor->TriangulateScene(nullptr, true, false));
}

TEST_F(GeometryProcessorTest, ReplacedQuadMeshOnTwoNodes)
{
    ExpectQuadMeshOnTwoNodes(true);
}

TEST_F(GeometryProcessorTest, KeptQuadMeshOnTwoNodes)
{
    ExpectQuadMeshOnTwoNodes(false);
}

TEST_F(GeometryProcessorTest, DegeneratePolygonsGiveNoTriangle)
{
    // A two-corner polygon beside the quads: the quads are cut all the same, and the pass
    // reports the polygon.
    FbxMesh* mesh = Mesh({{0, 1, 4, 3}, {1, 2}, {1, 2, 5, 4}});
    FbxNode* node = NodeWith(mesh);
    EXPECT_FALSE(processor->TriangulateScene(Scene(), true, false));
    const FbxMesh* triangles = FbxMesh::AsMesh(node->DefaultNodeAttribute());
    ASSERT_NE(triangles, nullptr);
    EXPECT_TRUE(triangles->AllTriangles());
    EXPECT_EQ(triangles->PolygonCount(), 4);

    // A mesh without control points stays as it is.
    FbxMesh* empty = FbxMesh::MakeInContainer(scene, "empty");
    empty->StartPolygon(-1, -1, -1, false);
    for (const int32_t corner : {0, 1, 2, 3})
        empty->AppendPolygonCorner(corner, -1);
    FbxNode* emptyNode = NodeWith(empty, "empty node");
    EXPECT_EQ(processor->TriangulateAttribute(empty, true, false), nullptr);
    EXPECT_FALSE(processor->TriangulateScene(Scene(), true, false));
    EXPECT_EQ(emptyNode->DefaultNodeAttribute(), empty);
}

TEST_F(GeometryProcessorTest, ShapeAnimationGoesWithTheMesh)
{
    FbxMesh* mesh = Mesh({{0, 1, 4, 3}});
    FbxBlendShapeChannel* channel = ShapeChannel(mesh);
    FbxNode* node = NodeWith(mesh);
    FbxAnimStack* stack = Stack("take");
    FbxAnimLayer* layers[2] = {Layer(stack, "base"), Layer(stack, "over")};
    FbxAnimCurve* curves[2];
    for (int32_t l = 0; l < 2; ++l)
    {
        curves[l] = GeometryShapeAnimation::ShapeChannelCurve(mesh, 0, 0, layers[l], true);
        ASSERT_NE(curves[l], nullptr);
        const int key = curves[l]->AddDefaultKeyAt(animtest::Sec(l + 1.0), nullptr);
        curves[l]->SetValueOfKey(key, 10.0f * (l + 1));
    }
    const int32_t curveNodes =
        SourceCountOf<FbxAnimCurveNode>(*layers[0]) + SourceCountOf<FbxAnimCurveNode>(*layers[1]);
    ASSERT_EQ(curveNodes, 2);
    ASSERT_NE(channel, nullptr);

    ASSERT_TRUE(processor->TriangulateScene(Scene(), true, false));
    auto* triangles = FbxMesh::AsMesh(node->DefaultNodeAttribute());
    ASSERT_NE(triangles, nullptr);
    ASSERT_NE(triangles, mesh);
    for (int32_t l = 0; l < 2; ++l)
    {
        FbxAnimCurve* copied =
            GeometryShapeAnimation::ShapeChannelCurve(triangles, 0, 0, layers[l], false);
        ASSERT_NE(copied, nullptr);
        ASSERT_EQ(copied->KeyTotal(), 1);
        EXPECT_EQ(copied->TimeOfKey(0), animtest::Sec(l + 1.0));
        EXPECT_EQ(copied->ValueOfKey(0), 10.0f * (l + 1));
    }
    // The old channels' curve nodes went with the old mesh; the new ones are in the layers.
    EXPECT_EQ(SourceCountOf<FbxAnimCurveNode>(*layers[0]) +
                  SourceCountOf<FbxAnimCurveNode>(*layers[1]),
              2);
}

TEST_F(GeometryProcessorTest, UnanimatedChannelsPassTheirValue)
{
    FbxMesh* mesh = Mesh({{0, 1, 4, 3}});
    FbxBlendShapeChannel* channel = ShapeChannel(mesh);
    FbxGeometry::StoreDeformPercent(channel, 40.0);
    FbxNode* node = NodeWith(mesh);
    Layer(Stack("take"), "base");
    ASSERT_TRUE(processor->TriangulateScene(Scene(), true, false));
    auto* triangles = FbxMesh::AsMesh(node->DefaultNodeAttribute());
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(triangles->ChannelDeformPercent(0, 0), 40.0);
}

TEST_F(GeometryProcessorTest, Casts)
{
    FbxMesh* mesh = Mesh({});
    FbxNurbs* nurbs = FbxNurbs::MakeInManager(manager, "nurbs");
    FbxNurbsSurface* surface = FbxNurbsSurface::MakeInManager(manager, "surface");
    FbxPatch* patch = FbxPatch::MakeInManager(manager, "patch");
    EXPECT_EQ(FbxMesh::AsMesh(mesh), mesh);
    EXPECT_EQ(FbxNurbs::AsNurbs(nurbs), nurbs);
    EXPECT_EQ(FbxNurbsSurface::AsNurbsSurface(surface), surface);
    EXPECT_EQ(FbxPatch::AsPatch(patch), patch);
    EXPECT_EQ(FbxNurbs::AsNurbs(mesh), nullptr);
    EXPECT_EQ(FbxPatch::AsPatch(surface), nullptr);
    EXPECT_EQ(FbxNurbsSurface::AsNurbsSurface(nullptr), nullptr);
}
