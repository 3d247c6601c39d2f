/*
 * Tests that converting a scene from its stored axis convention to Z-up rewrites only the values
 * the conversion owns. The root's direct children get new translations, pre-rotations, pivots and
 * limits. Cameras and skin cluster matrices are converted at any depth, and translation curves are
 * swapped between channels. Each test starts from a fresh scene, builds nodes and animation under
 * it, calls ApplyToScene, then checks the converted values. The last tests cover
 * ConversionNodeSet, which gathers the nodes to convert in three modes, including on a chain deep
 * enough to break a walk that recurses per level.
 */
#include "ConversionTestKit.h"
#include "SceneTestClasses.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxSkin.h"
#include "scene/ConversionNodeSet.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"
#include "scene/FbxScene.h"
#include "support/SmallStack.h"

#include <cmath>

using namespace kit;
using kit_test::AddUserKeys;
using kit_test::D3;
using kit_test::ExpectNearXyz;
using kit_test::SceneTest;

namespace
{

// Each test gets a new empty scene made in the manager that SceneTest sets up; the helpers hang
// nodes and animation off that scene.
class SceneAxisConversionTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        scene = FbxScene::MakeInManager(manager, "");
        ASSERT_NE(scene, nullptr);
    }
    FbxNode* Child(const char* name, FbxNode* parent)
    {
        FbxNode* node = FbxNode::MakeInContainer(scene, name);
        parent->AttachChild(node);
        return node;
    }
    // Stack and layer are made in the scene, and the layer is linked to the scene's root property
    // at index 0; the curve test counts on the conversion reaching its curve nodes through this
    // layer.
    FbxAnimLayer* StackWithLayer(const char* name)
    {
        FbxAnimStack* stack = FbxAnimStack::MakeInContainer(scene, name);
        FbxAnimLayer* layer = FbxAnimLayer::MakeInContainer(stack, "Base");
        scene->RootProperty().LinkSourceObject(layer, 0);
        return layer;
    }
    FbxNode* Root() const { return scene->RootNodeOf(); }
    // Built once as a function-local static and compared by value with the scene's stored
    // convention, which the first test asserts is this one on a fresh scene.
    static const AxisConvention& YUp()
    {
        static const AxisConvention yUp(2, 2, 0);
        return yUp;
    }
    // Predefined convention 2 is Z-up with front on Y, sign -1, as the settings tests check.
    static AxisConvention ZUp() { return AxisConvention::FromPredefined(2); }

    FbxScene* scene = nullptr;
};

} // namespace

TEST_F(SceneAxisConversionTest, RootChildrenCarryTheConversion)
{
    FbxNode* child = Child("child", Root());
    FbxNode* grandchild = Child("grandchild", child);
    child->lclTranslation.AssignAsDouble3(D3(1, 2, 3));
    grandchild->lclTranslation.AssignAsDouble3(D3(1, 2, 3));
    ASSERT_EQ(scene->GlobalSettingsOf()->AxisConventionOf(), YUp());

    // Only the root's direct child is rewritten: its translation maps (x, y, z) to (x, -z, y), so
    // (1, 2, 3) becomes (1, -3, 2), and a 90° X pre-rotation turns the whole subtree. The
    // grandchild stays in its parent's frame and keeps (1, 2, 3).
    ZUp().ApplyToScene(scene);

    ExpectNearXyz(Vec4d(child->lclTranslation.ValueAsDouble3()), Vec4d(1, -3, 2));
    ExpectNearXyz(Vec4d(grandchild->lclTranslation.ValueAsDouble3()), Vec4d(1, 2, 3));
    ExpectNearXyz(child->PreRotationOf(kSourcePivotSet), Vec4d(90, 0, 0));
    ExpectNearXyz(grandchild->PreRotationOf(kSourcePivotSet), Vec4d(0, 0, 0));
    EXPECT_TRUE(child->RotationActiveOf());
    // The target convention is stored back, so the scene now matches the starting state of the
    // next test.
    EXPECT_EQ(scene->GlobalSettingsOf()->AxisConventionOf(), ZUp());
}

TEST_F(SceneAxisConversionTest, ASceneInTheTargetConventionIsLeftAlone)
{
    // With the target convention already stored, ApplyToScene changes neither the translation nor
    // the rotation-active flag.
    scene->GlobalSettingsOf()->WriteAxisConvention(ZUp());
    FbxNode* child = Child("child", Root());
    child->lclTranslation.AssignAsDouble3(D3(1, 2, 3));
    ZUp().ApplyToScene(scene);
    ExpectNearXyz(Vec4d(child->lclTranslation.ValueAsDouble3()), Vec4d(1, 2, 3));
    EXPECT_FALSE(child->RotationActiveOf());
    // A null scene is accepted as well; the test only needs the call to return.
    AxisConvention().ApplyToScene(nullptr);
}

TEST_F(SceneAxisConversionTest, InactivePreRotationIsDroppedFirst)
{
    FbxNode* child = Child("child", Root());
    child->WritePreRotation(kSourcePivotSet, Vec4d(10, 0, 0));
    child->WritePostRotation(kSourcePivotSet, Vec4d(0, 20, 0));
    ASSERT_FALSE(child->RotationActiveOf());
    FbxNode* active = Child("active", Root());
    active->WriteRotationActive(true);
    active->WritePreRotation(kSourcePivotSet, Vec4d(10, 0, 0));

    // child has rotation inactive, so its stored pre-rotation (10, 0, 0) and post-rotation are
    // discarded rather than combined: pre becomes (90, 0, 0) and post (0, 0, 0). active keeps its
    // 10° and ends at 10 + 90 = 100.
    ZUp().ApplyToScene(scene);

    ExpectNearXyz(child->PreRotationOf(kSourcePivotSet), Vec4d(90, 0, 0));
    ExpectNearXyz(child->PostRotationOf(kSourcePivotSet), Vec4d(0, 0, 0));
    ExpectNearXyz(active->PreRotationOf(kSourcePivotSet), Vec4d(100, 0, 0));
}

TEST_F(SceneAxisConversionTest, PivotsAndLimitsFollowTheAxes)
{
    FbxNode* child = Child("child", Root());
    child->WriteRotationPivot(kSourcePivotSet, Vec4d(0, 1, 0));
    child->WriteRotationOffset(kSourcePivotSet, Vec4d(0, 0, 4));
    // Min enables X and Z and max enables Y only, so each swapped axis has a distinct enable
    // pattern to follow.
    TransformLimit& limit = child->TransformData().TranslationLimits();
    limit.WriteMin(Vec4d(-1, -2, -3));
    limit.WriteMax(Vec4d(1, 2, 30));
    limit.WriteMinEnabled(true, false, true);
    limit.WriteMaxEnabled(false, true, false);

    ZUp().ApplyToScene(scene);

    // M·Roff + M·Rp - Rp with M (x, y, z) -> (x, -z, y): (0, -4, 0) + (0, 0, 1) - (0, 1, 0).
    ExpectNearXyz(child->RotationOffsetOf(kSourcePivotSet), Vec4d(0, -5, 1));
    // The pivot keeps its source value; the offset takes up the difference given by the formula
    // above.
    ExpectNearXyz(child->RotationPivotOf(kSourcePivotSet), Vec4d(0, 1, 0));
    // Target Y is source Z negated: the bounds swap with their enable bits.
    ExpectNearXyz(limit.MinOf(), Vec4d(-1, -30, -2));
    ExpectNearXyz(limit.MaxOf(), Vec4d(1, 3, 2));
    // X is not remapped, so its bounds and enable bits stay as written.
    EXPECT_TRUE(limit.MinEnabled(0));
    EXPECT_FALSE(limit.MaxEnabled(0));
    EXPECT_FALSE(limit.MinEnabled(1)); // from source Z's maximum
    EXPECT_TRUE(limit.MaxEnabled(1));  // from source Z's minimum
    EXPECT_FALSE(limit.MinEnabled(2)); // source Y's bounds as they were
    EXPECT_TRUE(limit.MaxEnabled(2));
}

TEST_F(SceneAxisConversionTest, TranslationCurvesMoveToTheirNewAxes)
{
    FbxNode* child = Child("child", Root());
    child->lclTranslation.AssignAsDouble3(D3(1, 2, 3));
    FbxAnimLayer* layer = StackWithLayer("Take 001");
    FbxAnimCurveNode* curveNode = layer->NewCurveNodeForProperty(child->lclTranslation);
    ASSERT_NE(curveNode, nullptr);
    // Channels 1 and 2 get curves and channel 0 gets none, keyed with 7 and 5 through the kit's
    // AddUserKeys.
    FbxAnimCurve* onY = curveNode->NewCurveOnChannel("T", 1);
    FbxAnimCurve* onZ = curveNode->NewCurveOnChannel("T", 2);
    ASSERT_TRUE(onY && onZ);
    AddUserKeys(onY, 7.0f);
    AddUserKeys(onZ, 5.0f);
    FbxAnimCurveNode* rotation = layer->NewCurveNodeForProperty(child->lclRotation);
    FbxAnimCurve* rotationZ = rotation->NewCurveOnChannel("R", 2);
    AddUserKeys(rotationZ, 5.0f);

    ZUp().ApplyToScene(scene);

    // New Z is old Y, so the Y curve moves to channel 2 unchanged. New Y is -old Z, so the Z curve
    // moves to channel 1 with its key value and right slope negated: 5 becomes -5, and its slope
    // reads -2 while the moved Y curve keeps 2.
    EXPECT_EQ(curveNode->CurveOnChannelProperty(1, 0), onZ);
    EXPECT_EQ(curveNode->CurveOnChannelProperty(2, 0), onY);
    EXPECT_EQ(curveNode->CurveOnChannelProperty(0, 0), nullptr);
    EXPECT_FLOAT_EQ(onZ->ValueOfKey(0), -5.0f);
    EXPECT_FLOAT_EQ(onZ->RightDerivativeOfKey(0), -2.0f);
    EXPECT_FLOAT_EQ(onY->ValueOfKey(0), 7.0f);
    EXPECT_FLOAT_EQ(onY->RightDerivativeOfKey(0), 2.0f);
    // ChannelValueAt reads the curve node's own channel values, which follow the converted static
    // translation (1, -3, 2) rather than the keys; channel 0 has no curve and reads 1.
    EXPECT_FLOAT_EQ(curveNode->ChannelValueAt(0, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(curveNode->ChannelValueAt(1, 0.0f), -3.0f);
    EXPECT_FLOAT_EQ(curveNode->ChannelValueAt(2, 0.0f), 2.0f);
    // Rotation curves are left to the pre-rotation.
    EXPECT_EQ(rotation->CurveOnChannelProperty(2, 0), rotationZ);
    EXPECT_FLOAT_EQ(rotationZ->ValueOfKey(0), 5.0f);
}

TEST_F(SceneAxisConversionTest, CamerasAnywhereAreRotatedLightsAreNot)
{
    FbxNode* top = Child("top", Root());
    FbxNode* deep = Child("deep", Child("middle", top));
    FbxCamera* camera = Attribute<FbxCamera>("camera");
    deep->ConnectNodeAttribute(camera);
    const PropertyRef& position = camera->position;
    const PropertyRef& up = camera->upVector;
    const PropertyRef& interest = camera->interestPosition;
    position.AssignAsDouble3(D3(1, 2, 3));
    up.AssignAsDouble3(D3(0, 1, 0));
    interest.AssignAsDouble3(D3(0, 0, 10));
    FbxLight* light = Attribute<FbxLight>("light");
    PropertyRef lightPosition =
        PropertyRef::CreateOnObject(light, DataTypeOf(StandardDataType::Vector), "Position", "",
                                    false);
    lightPosition.AssignAsDouble3(D3(1, 2, 3));
    Child("lit", top)->ConnectNodeAttribute(light);

    // The camera sits three levels below the root, yet its position (1, 2, 3) becomes (1, -3, 2),
    // up (0, 1, 0) becomes (0, 0, 1) and interest (0, 0, 10) becomes (0, -10, 0). The light's own
    // "Position" property stays (1, 2, 3).
    ZUp().ApplyToScene(scene);

    ExpectNearXyz(Vec4d(position.ValueAsDouble3()), Vec4d(1, -3, 2));
    ExpectNearXyz(Vec4d(up.ValueAsDouble3()), Vec4d(0, 0, 1));
    ExpectNearXyz(Vec4d(interest.ValueAsDouble3()), Vec4d(0, -10, 0));
    ExpectNearXyz(Vec4d(lightPosition.ValueAsDouble3()), Vec4d(1, 2, 3));
}

TEST_F(SceneAxisConversionTest, SkinClustersAnywhereFollowTheAxes)
{
    FbxNode* deep = Child("deep", Child("top", Root()));
    FbxMesh* mesh = FbxMesh::MakeInContainer(scene, "mesh");
    deep->ConnectNodeAttribute(mesh);
    FbxSkin* skin = FbxSkin::MakeInContainer(scene, "skin");
    ASSERT_GE(mesh->AttachDeformer(skin), 0);
    FbxCluster* cluster = FbxCluster::MakeInContainer(scene, "cluster");
    ASSERT_TRUE(skin->AttachCluster(cluster));
    const AffineMatrix bind(Vec4d(1, 2, 3), Vec4d(0, 0, 0), Vec4d(1, 1, 1));
    cluster->StoreTransform(bind);
    cluster->StoreTransformLink(bind);
    cluster->StoreAssociateTransform(bind);

    ZUp().ApplyToScene(scene);

    // Each of the three matrices starts as a pure translation (1, 2, 3) and ends as translation
    // (1, -3, 2) with a 90° X rotation, which equals the conversion matrix times the bind matrix.
    for (const AffineMatrix& m : {cluster->ReadTransform(), cluster->ReadTransformLink(),
                                  cluster->ReadAssociateTransform()})
    {
        ExpectNearXyz(m.Translation(), Vec4d(1, -3, 2));
        ExpectNearXyz(m.EulerRotation(), Vec4d(90, 0, 0));
    }
}

TEST_F(SceneAxisConversionTest, CollectModes)
{
    FbxNode* a = Child("a", Root());
    FbxNode* rrs = Child("rrs", a);
    FbxNode* rrss = Child("rrss", a);
    FbxNode* below = Child("below", rrss);
    FbxNode* camera = Child("camera", Root());
    Child("underCamera", camera);
    camera->ConnectNodeAttribute(Attribute<FbxCamera>("cam"));
    rrs->WriteInheritType(kInheritRrs);
    below->WriteInheritType(kInheritRrs);

    KitArray<NodeAttributeKind> cameras;
    cameras.Append(kCameraAttribute);
    ConversionNodeSet set;
    // With kCameraAttribute in the list, the camera node and the node under it are left out. Of
    // the six descendants this leaves a, rrs, rrss and below, with a first and below last.
    set.Collect(Root(), ConversionCollectMode::kAllDescendants, cameras);
    ASSERT_EQ(set.nodes_.Count(), 4);
    EXPECT_EQ(set.nodes_[0], a);
    EXPECT_EQ(set.nodes_[3], below);
    EXPECT_EQ(set.root_, Root());

    // The set is cleared between modes so each count reflects a single Collect.
    set.Clear();
    set.Collect(Root(), ConversionCollectMode::kRootChildren, KitArray<NodeAttributeKind>());
    // Only the root's children a and camera are gathered.
    EXPECT_EQ(set.nodes_.Count(), 2);

    // Only nodes of inherit type "Rrs" below the root's children: "rrss" is passed through.
    set.Clear();
    set.Collect(Root(), ConversionCollectMode::kOwnScaling, KitArray<NodeAttributeKind>());
    ASSERT_EQ(set.nodes_.Count(), 2);
    EXPECT_EQ(set.nodes_[0], rrs);
    EXPECT_EQ(set.nodes_[1], below);
    // rrss keeps the default inherit type and so inherits its parent's scaling. A parentless node
    // made outside the scene reports false.
    EXPECT_FALSE(ConversionNodeSet::InheritsParentScaling(rrs));
    EXPECT_TRUE(ConversionNodeSet::InheritsParentScaling(rrss));
    EXPECT_FALSE(ConversionNodeSet::InheritsParentScaling(Node("outside")));
}

TEST_F(SceneAxisConversionTest, CollectingEndsOnADeepChain)
{
    // 20 000 levels on a 256 KiB stack overflow a collection that recurses per level.
    FbxNode* parent = Child("top", Root());
    for (int i = 0; i < 20000; ++i)
        parent = Child("", parent);
    ConversionNodeSet set;
    // The collection runs on the small stack the comment above describes; the expected count is
    // top plus the 20 000 nodes chained under it.
    RunOnSmallStack(
        [&]
        {
            set.Collect(Root(), ConversionCollectMode::kAllDescendants,
                        KitArray<NodeAttributeKind>());
        });
    EXPECT_EQ(set.nodes_.Count(), 20001);
}
