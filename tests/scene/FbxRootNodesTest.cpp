/*
 * Checks nodes whose names contain Fbx_Root: recognising them, applying an axis or unit change
 * through one, and converting a whole scene through a newly made one before removing it again. The
 * fixture builds a Y-up centimetre scene, root to Fbx_Root to cameraNode. It adds a camera
 * attribute with a scene-space position and near plane, and a pose entry for the camera node. Each
 * test can then see which of these values a conversion rewrites and which it leaves alone. Global
 * reads a node's world matrix at TimeValue::Infinite.
 */
#include "SceneTestClasses.h"

#include "animation/FbxRootNodes.h"
#include "animation/NodeTransforms.h"
#include "scene/AxisConvention.h"
#include "scene/FbxCamera.h"
#include "scene/FbxPose.h"
#include "scene/FbxRootNode.h"
#include "scene/FbxScene.h"
#include "scene/SceneUnitConversion.h"

using namespace kit;
using kit_test::D3;
using kit_test::ExpectNearXyz;
using kit_test::SceneTest;

namespace
{

// A unit scale that SystemUnitOf reports as 100 after conversion; converting the centimetre
// fixture scene to it scales lengths by 0.01.
constexpr UnitScale kMetre = UnitScale::FromFactors(100.0, 1.0);

Vec4d Value(const PropertyRef& property)
{
    return Vec4d(property.ValueAsDouble3());
}

AxisConvention ZUp()
{
    // The converter's predefined convention; against the default fixture convention it puts a 90
    // degree X rotation on the Fbx_Root node.
    return AxisConvention::FromPredefined(AxisConvention::kConverterPredefined);
}

// A Y-up centimetre scene (the settings' defaults) with an "Fbx_Root" node under the root and
// a camera node below it.
class FbxRootNodesTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        scene = FbxScene::MakeInManager(manager, "");
        ASSERT_NE(scene, nullptr);
        fbxRoot = Child("Fbx_Root", scene->RootNodeOf());
        cameraNode = Child("cameraNode", fbxRoot);
        // The node's local translation and the camera's position are both (1, 2, 3), so the tests
        // can tell node-local values from scene-space ones.
        cameraNode->lclTranslation.AssignAsDouble3(D3(1, 2, 3));
        camera = Attribute<FbxCamera>("camera");
        camera->position.AssignAsDouble3(D3(1, 2, 3));
        camera->nearPlane.AssignAsDouble(10.0);
        cameraNode->ConnectNodeAttribute(camera);
        pose = FbxPose::MakeInContainer(scene, "pose");
        // The pose matrix uses the same (1, 2, 3) translation and unit scale, so the tests can
        // trace the axis and unit changes through it.
        pose->AppendNodeEntry(cameraNode, Matrix4d(Vec4d(1, 2, 3), Vec4d(), Vec4d(1, 1, 1)),
                              false, true);
    }
    FbxNode* Child(const char* name, FbxNode* parent)
    {
        FbxNode* node = FbxNode::MakeInContainer(scene, name);
        parent->AttachChild(node);
        return node;
    }
    static AffineMatrix Global(FbxNode* node)
    {
        return NodeTransforms::GlobalTransformAt(node, TimeValue::Infinite());
    }

    FbxScene* scene = nullptr;
    FbxNode* fbxRoot = nullptr;
    FbxNode* cameraNode = nullptr;
    FbxCamera* camera = nullptr;
    FbxPose* pose = nullptr;
};

} // namespace

TEST_F(FbxRootNodesTest, NamesContainingFbxRootMarkTheNode)
{
    EXPECT_FALSE(IsFbxRootNode(nullptr));
    EXPECT_TRUE(IsFbxRootNode(fbxRoot));
    // A prefix and a suffix around Fbx_Root still mark the node, but a lowercase fbx_root does
    // not.
    EXPECT_TRUE(IsFbxRootNode(Node("scene:Fbx_Root 2")));
    EXPECT_FALSE(IsFbxRootNode(Node("fbx_root")));
    EXPECT_FALSE(IsFbxRootNode(cameraNode));
}

TEST_F(FbxRootNodesTest, TheFbxRootNodeTakesTheAxisChange)
{
    // Only an "Fbx_Root" node, and only when the convention differs.
    ZUp().ApplyToFbxRootSubtree(scene, cameraNode);
    // Neither call changes anything: the first targets a node not named Fbx_Root, and the second
    // passes the convention the scene already has.
    AxisConvention().ApplyToFbxRootSubtree(scene, fbxRoot);
    ExpectNearXyz(Value(fbxRoot->lclRotation), Vec4d(0, 0, 0));
    EXPECT_EQ(scene->GlobalSettingsOf()->AxisConventionOf(), AxisConvention());

    ZUp().ApplyToFbxRootSubtree(scene, fbxRoot);

    ExpectNearXyz(Value(fbxRoot->lclRotation), Vec4d(90, 0, 0));
    // The node's children keep their transforms; cameras and poses hold scene positions.
    ExpectNearXyz(Value(cameraNode->lclTranslation), Vec4d(1, 2, 3));
    ExpectNearXyz(cameraNode->PreRotationOf(kSourcePivotSet), Vec4d(0, 0, 0));
    // The axis change maps (x, y, z) to (x, -z, y): the camera's (1, 2, 3) becomes (1, -3, 2). The
    // pose translation below is mapped the same way.
    ExpectNearXyz(Value(camera->position), Vec4d(1, -3, 2));
    ExpectNearXyz(AffineMatrix(pose->MatrixAt(0).Data()).Translation(), Vec4d(1, -3, 2));
    EXPECT_EQ(scene->GlobalSettingsOf()->AxisConventionOf(), ZUp());
}

TEST_F(FbxRootNodesTest, TheFbxRootNodeTakesTheUnitChange)
{
    const double original = scene->GlobalSettingsOf()->OriginalSystemUnitOf().ScaleFactorOf();
    // Applied to a node not named Fbx_Root, the unit change is a no-op, and the system unit stays
    // at factor 1.
    SceneUnitConversion::ApplyToNodeSubtree(kMetre, scene, cameraNode, UnitConversionOptions());
    EXPECT_DOUBLE_EQ(scene->GlobalSettingsOf()->SystemUnitOf().ScaleFactorOf(), 1.0);

    SceneUnitConversion::ApplyToNodeSubtree(kMetre, scene, fbxRoot, UnitConversionOptions());

    ExpectNearXyz(Value(fbxRoot->lclScaling), Vec4d(0.01, 0.01, 0.01));
    ExpectNearXyz(Value(cameraNode->lclTranslation), Vec4d(1, 2, 3));
    // The near plane is a scene length, so 10 centimetres becomes 0.1 at the 0.01 scale.
    EXPECT_DOUBLE_EQ(camera->nearPlane.ValueAsDouble(), 0.1);
    ExpectNearXyz(AffineMatrix(pose->MatrixAt(0).Data()).Scaling(), Vec4d(0.01, 0.01, 0.01));
    EXPECT_DOUBLE_EQ(scene->GlobalSettingsOf()->SystemUnitOf().ScaleFactorOf(), 100.0);
    // Only the system unit changes; the original system unit keeps the factor it had before.
    EXPECT_DOUBLE_EQ(scene->GlobalSettingsOf()->OriginalSystemUnitOf().ScaleFactorOf(),
                     original);
}

// Converting through an "Fbx_Root" node and removing it again leaves every node where it was,
// now carried by its own transform.
TEST_F(FbxRootNodesTest, RemovingTheNodeKeepsTheGlobalTransforms)
{
    // Start without the fixture's node: two plain top nodes.
    FbxNode* root = scene->RootNodeOf();
    root->AttachChild(cameraNode);
    // cameraNode is moved up first, so the fixture's Fbx_Root has no children when it is detached.
    root->DetachChild(fbxRoot);
    cameraNode->lclRotation.AssignAsDouble3(D3(0, 0, 30));
    FbxNode* other = Child("other", root);
    other->lclTranslation.AssignAsDouble3(D3(-4, 0, 8));

    // The conversion gathers both top nodes under one new Fbx_Root node that carries the axis and
    // unit change.
    ASSERT_TRUE(ConvertThroughFbxRoot(scene, ZUp(), kMetre, UnitConversionOptions()));
    ASSERT_EQ(root->CountChildren(), 1);
    FbxNode* made = root->ChildAt(0);
    EXPECT_STREQ(made->ReadName(), "Fbx_Root");
    ASSERT_EQ(made->CountChildren(), 2);
    EXPECT_EQ(made->ChildAt(0), cameraNode);
    const AffineMatrix cameraGlobal = Global(cameraNode);
    const AffineMatrix otherGlobal = Global(other);
    // Camera (1, 2, 3) goes through the axis map to (1, -3, 2), then through the 0.01 scale to
    // (0.01, -0.03, 0.02).
    ExpectNearXyz(cameraGlobal.Translation(), Vec4d(0.01, -0.03, 0.02));
    EXPECT_EQ(scene->GlobalSettingsOf()->AxisConventionOf(), ZUp());

    // Removal folds the Fbx_Root transform into each former child, so every global matrix compared
    // below stays the same.
    ASSERT_TRUE(RemoveFbxRootNodes(scene));
    ASSERT_EQ(root->CountChildren(), 2);
    EXPECT_EQ(root->ChildAt(0), other); // moved last child first
    EXPECT_EQ(root->ChildAt(1), cameraNode);
    for (int row = 0; row < 4; ++row)
    {
        ExpectNearXyz(Global(cameraNode).Row(row), cameraGlobal.Row(row));
        ExpectNearXyz(Global(other).Row(row), otherGlobal.Row(row));
    }
    // The camera's local translation now holds the converted world position itself.
    ExpectNearXyz(Value(cameraNode->lclTranslation), Vec4d(0.01, -0.03, 0.02));

    // The scene is in the asked convention and unit now: no node is made.
    ASSERT_TRUE(ConvertThroughFbxRoot(scene, ZUp(), kMetre, UnitConversionOptions()));
    // Still two top nodes, because the scene already has the asked convention and unit.
    EXPECT_EQ(root->CountChildren(), 2);
    EXPECT_FALSE(RemoveFbxRootNodes(nullptr));
    EXPECT_FALSE(ConvertThroughFbxRoot(nullptr, ZUp(), kMetre, UnitConversionOptions()));
}
