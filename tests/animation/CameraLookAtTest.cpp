/*
 * Tests LookAtPositionAt, which gives the point a camera looks at at a given time. With no node,
 * or on a node whose rotation nothing animates, the camera's interest position comes back with w =
 * 1. With a look-at target, the target's global translation comes back with w = 0. With an
 * animated rotation, the point is one unit along the node's rotated X axis from its translation.
 * The fixture gives the camera interest position (1, 2, 3), and Child attaches nodes under the
 * scene's root.
 */
#include "AnimationTestKit.h"

#include "animation/CameraLookAt.h"
#include "scene/FbxCamera.h"
#include "scene/FbxScene.h"

using namespace kit;
using animtest::AnimationTest;
using animtest::Sec;

namespace
{

class CameraLookAtTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        camera = FbxCamera::MakeInContainer(scene, "camera");
        camera->interestPosition.AssignAsDouble3(double3{{1, 2, 3}});
    }
    FbxNode* Child(const char* name)
    {
        FbxNode* node = Node(name);
        static_cast<FbxScene*>(scene)->RootNodeOf()->AttachChild(node);
        return node;
    }
    // w is compared exactly because it tells which of the cases produced the point.
    static void ExpectPoint(const Vec4d& actual, const Vec4d& expected)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-9);
        EXPECT_NEAR(actual.y, expected.y, 1e-9);
        EXPECT_NEAR(actual.z, expected.z, 1e-9);
        EXPECT_EQ(actual.w, expected.w);
    }

    FbxCamera* camera = nullptr;
};

} // namespace

TEST_F(CameraLookAtTest, WithoutANodeTheInterestPosition)
{
    ExpectPoint(LookAtPositionAt(*camera, Sec(1)), Vec4d(1, 2, 3, 1));
    // On a node whose rotation nothing animates: the same.
    FbxNode* node = Child("cameraNode");
    ASSERT_TRUE(node->ConnectNodeAttribute(camera));
    node->lclTranslation.AssignAsDouble3(double3{{5, 0, 0}});
    ExpectPoint(LookAtPositionAt(*camera, Sec(1)), Vec4d(1, 2, 3, 1));
}

TEST_F(CameraLookAtTest, ATargetGivesItsGlobalTranslation)
{
    FbxNode* node = Child("cameraNode");
    ASSERT_TRUE(node->ConnectNodeAttribute(camera));
    FbxNode* parent = Child("parent");
    parent->lclTranslation.AssignAsDouble3(double3{{0, 10, 0}});
    FbxNode* target = Node("target");
    parent->AttachChild(target);
    target->lclTranslation.AssignAsDouble3(double3{{4, 5, 6}});
    ASSERT_TRUE(node->ConnectLookAtTargetNode(target));
    // The parent's (0, 10, 0) plus the target's (4, 5, 6) gives the global (4, 15, 6).
    ExpectPoint(LookAtPositionAt(*camera, Sec(1)), Vec4d(4, 15, 6, 0));
}

TEST_F(CameraLookAtTest, AnAnimatedRotationLooksAlongTheNodesXAxis)
{
    FbxNode* node = Child("cameraNode");
    ASSERT_TRUE(node->ConnectNodeAttribute(camera));
    node->lclTranslation.AssignAsDouble3(double3{{10, 0, 0}});
    FbxAnimLayer* layer = Layer(Stack("take"), "layer");
    FbxAnimCurveNode* rotation = layer->NewCurveNodeForProperty(node->lclRotation);
    // Z turns from 0 to 90 degrees over 10 s.
    rotation->AttachCurve(CurveWithKeys({{0, 0.0f}, {10, 90.0f}}), 2, false);
    // At 0 s the X axis points along +X, giving 10 + 1. At 10 s Z is at 90°, so X points along +Y
    // and the point is (10, 1, 0).
    ExpectPoint(LookAtPositionAt(*camera, Sec(0)), Vec4d(11, 0, 0, 1));
    ExpectPoint(LookAtPositionAt(*camera, Sec(10)), Vec4d(10, 1, 0, 1));
}
