/*
 * Checks NodeBounds, which gives a node's axis-aligned box and its centre at a given time.
 * BoundsAt returns the box of the node's mesh in global space. DeformedMeshBounds returns flags
 * that say whether a skin or a blend shape deforms the mesh at that time, and when a skin does, it
 * gives the box of the deformed points. The fixture builds a node at (10, 0, 0) holding a
 * four-point mesh. Tests add a geometric offset, a skin to a raised bone or a blend shape, then
 * compare boxes at a finite time with boxes at the infinite time, which is treated as static.
 */
#include "AnimationTestKit.h"

#include "animation/NodeBounds.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxShape.h"
#include "geometry/FbxSkin.h"
#include "scene/FbxScene.h"

#include <limits>

using namespace kit;
using animtest::AnimationTest;
using animtest::Sec;

namespace
{

// A box with no points comes back inverted, with the minimum at +kLargest and the maximum at
// -kLargest, as the empty-node test expects.
constexpr double kLargest = std::numeric_limits<double>::max();
// The infinite time, at which BoundsAt gives the undeformed box.
constexpr TimeValue kStatic = TimeValue::Infinite();

// Only x, y and z are compared, each within 1e-9; w is ignored, and what labels the failure.
void ExpectNear(const Vec4d& actual, const Vec4d& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-9) << what;
}

// A scene with a stack and a layer, one node at (10, 0, 0) with a mesh whose points span
// (0, 0, 0) .. (1, 2, 3).
class NodeBoundsTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        Layer(Stack("take"), "base");
        meshNode = Child("body");
        meshNode->lclTranslation.AssignAsDouble3(double3{{10, 0, 0}});
        mesh = FbxMesh::MakeInContainer(scene, "mesh");
        // The three axis end points plus the origin make the local box (0, 0, 0)..(1, 2, 3).
        const Vec4d points[] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {0, 0, 0}};
        mesh->ResetControlPoints(4);
        for (int i = 0; i < 4; ++i)
            mesh->StoreControlPoint(points[i], i);
        meshNode->ConnectNodeAttribute(mesh);
    }
    FbxNode* Child(const char* name)
    {
        FbxNode* node = Node(name);
        static_cast<FbxScene*>(scene)->RootNodeOf()->AttachChild(node);
        return node;
    }
    // Every point follows a bone standing at (0, 5, 0), whose bind matrix is the identity.
    void SkinToARaisedBone()
    {
        FbxSkin* skin = FbxSkin::MakeInContainer(scene, "skin");
        mesh->AttachDeformer(skin);
        FbxCluster* cluster = FbxCluster::MakeInContainer(scene, "cluster");
        // Normalize mode and a weight of 1.0 on every point make each point follow the bone fully.
        cluster->StoreLinkBlendMode(FbxCluster::kNormalize);
        FbxNode* bone = Child("bone");
        bone->lclTranslation.AssignAsDouble3(double3{{0, 5, 0}});
        cluster->AttachLinkNode(bone);
        for (int32_t point = 0; point < 4; ++point)
            cluster->AppendWeightedIndex(point, 1.0);
        skin->AttachCluster(cluster);
    }

    FbxNode* meshNode = nullptr;
    FbxMesh* mesh = nullptr;
};

} // namespace

TEST_F(NodeBoundsTest, ANodeWithoutMeshHasNoBox)
{
    // centre starts at (1, 1, 1, 1), so the check below shows that a failed call still resets it
    // to zero.
    Vec4d minimum, maximum, centre(1, 1, 1, 1);
    // A node without a mesh returns false with the inverted box and a zero centre; a null node
    // returns false as well.
    EXPECT_FALSE(NodeBounds::BoundsAt(Child("empty"), minimum, maximum, centre, Sec(1)));
    ExpectNear(minimum, Vec4d(kLargest, kLargest, kLargest), "minimum");
    ExpectNear(maximum, Vec4d(-kLargest, -kLargest, -kLargest), "maximum");
    ExpectNear(centre, Vec4d(0, 0, 0), "centre");
    EXPECT_FALSE(NodeBounds::BoundsAt(nullptr, minimum, maximum, centre, Sec(1)));
}

TEST_F(NodeBoundsTest, TheMeshBoxGoesThroughTheGlobalAndGeometricTransforms)
{
    // The geometric offset moves the local box to (0, 0, 1)..(1, 2, 4), and the node's translation
    // then adds 10 in X: (10, 0, 1)..(11, 2, 4), with the centre at the midpoint (10.5, 1, 2.5).
    meshNode->WriteGeometricTranslation(kSourcePivotSet, Vec4d(0, 0, 1));
    // Nothing deforms the mesh: a finite time gives the static box too.
    for (TimeValue time : {kStatic, Sec(1)})
    {
        Vec4d minimum, maximum, centre;
        ASSERT_TRUE(NodeBounds::BoundsAt(meshNode, minimum, maximum, centre, time));
        ExpectNear(minimum, Vec4d(10, 0, 1), "minimum");
        ExpectNear(maximum, Vec4d(11, 2, 4), "maximum");
        ExpectNear(centre, Vec4d(10.5, 1, 2.5), "centre");
        // Without deformers no flag is set, at the static time and at 1 s alike.
        EXPECT_EQ(NodeBounds::DeformedMeshBounds(minimum, maximum, time, meshNode, mesh), 0);
    }
}

TEST_F(NodeBoundsTest, DeformedMeshesGiveTheBoxOfTheirDeformedPoints)
{
    SkinToARaisedBone();
    Vec4d minimum, maximum, centre;
    // With an identity bind matrix and the bone at (0, 5, 0), every point moves by (0, 5, 0): (0,
    // 0, 0)..(1, 2, 3) becomes (0, 5, 0)..(1, 7, 3), and the node's (10, 0, 0) is not added.
    EXPECT_EQ(NodeBounds::DeformedMeshBounds(minimum, maximum, Sec(1), meshNode, mesh),
              NodeBounds::kSkinned);
    ExpectNear(minimum, Vec4d(0, 5, 0), "deformed minimum");
    ExpectNear(maximum, Vec4d(1, 7, 3), "deformed maximum");
    // The skinned points are global already: the node's transform is not applied again.
    ASSERT_TRUE(NodeBounds::BoundsAt(meshNode, minimum, maximum, centre, Sec(1)));
    ExpectNear(minimum, Vec4d(0, 5, 0), "minimum");
    ExpectNear(maximum, Vec4d(1, 7, 3), "maximum");
    // The infinite time never deforms.
    ASSERT_TRUE(NodeBounds::BoundsAt(meshNode, minimum, maximum, centre, kStatic));
    // At the static time the skin is skipped, and only the node's translation moves the mesh box:
    // (10, 0, 0)..(11, 2, 3).
    ExpectNear(minimum, Vec4d(10, 0, 0), "static minimum");
    ExpectNear(maximum, Vec4d(11, 2, 3), "static maximum");

    // A target shape adds its flag.
    FbxBlendShape* blendShape = FbxBlendShape::MakeInContainer(scene, "blend");
    mesh->AttachDeformer(blendShape);
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::MakeInContainer(scene, "channel");
    blendShape->AttachChannel(channel);
    channel->AttachTarget(FbxShape::MakeInContainer(scene, "target"), 100.0);
    // The flags combine bitwise, so a mesh with both deformers reports both.
    EXPECT_EQ(NodeBounds::DeformedMeshBounds(minimum, maximum, Sec(1), meshNode, mesh),
              NodeBounds::kSkinned | NodeBounds::kShaped);
}

TEST_F(NodeBoundsTest, MeshesMovedOnlyByBlendShapesKeepTheNodeTransform)
{
    FbxBlendShape* blendShape = FbxBlendShape::MakeInContainer(scene, "blend");
    mesh->AttachDeformer(blendShape);
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::MakeInContainer(scene, "channel");
    blendShape->AttachChannel(channel);
    channel->AttachTarget(FbxShape::MakeInContainer(scene, "target"), 100.0);
    Vec4d minimum, maximum, centre;
    ASSERT_EQ(NodeBounds::DeformedMeshBounds(minimum, maximum, Sec(1), meshNode, mesh),
              NodeBounds::kShaped);
    ASSERT_TRUE(NodeBounds::BoundsAt(meshNode, minimum, maximum, centre, Sec(1)));
    // With only kShaped set, the node's translation still applies, and the box matches the static
    // one shifted by (10, 0, 0).
    ExpectNear(minimum, Vec4d(10, 0, 0), "minimum");
    ExpectNear(maximum, Vec4d(11, 2, 3), "maximum");
}
