/*
 * Tests the channel tree that an FbxAnimCurveNode builds over the key storages of its channels.
 * ChannelTree(false) builds the tree on first use, ChannelTree(true) only returns one that already
 * exists, and DropChannelTree discards it. The fixture makes one node per test. Rotation puts
 * curves on the node's rotation X and Y channels. Storage reaches the AnimKeyCurve behind a
 * channel's first curve, so tests can compare it by pointer with the tree's leaves. Evaluation in
 * a quaternion mode runs through the tree, and the later tests check that edited keys, replaced
 * curves and a storage made again at a freed address are all seen.
 */
#include "AnimationTestKit.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimKeyCurve.h"
#include "animation/AnimValueType.h"
#include "animation/NodeTransforms.h"
#include "foundation/AffineMatrix.h"
#include "support/ReusingHeap.h"

using namespace kit;
using animtest::AnimationTest;
using animtest::Sec;

namespace
{

class CurveNodeChannelTreeTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        // Made before each test, because Rotation and the tests dereference it without checking.
        node = Node("node");
        ASSERT_NE(node, nullptr);
    }
    // A rotation curve node with curves from 0 to the angles at 1 s on X and Y (Z without
    // curve).
    FbxAnimCurveNode* Rotation(float x, float y)
    {
        // The curve node is bound to the node's local rotation, so channel 2 (Z) reads that
        // property's value when it has no curve.
        FbxAnimCurveNode* rotation = FbxAnimCurveNode::CreateForProperty(node->lclRotation, scene);
        // Keys at 0 s and 1 s, so evaluating at 0.5 s gives half of each end angle (45 for 90).
        rotation->AttachCurve(CurveWithKeys({{0, 0.0f}, {1, x}}), 0, false);
        rotation->AttachCurve(CurveWithKeys({{0, 0.0f}, {1, y}}), 1, false);
        return rotation;
    }
    static AnimKeyCurve* Storage(FbxAnimCurveNode* curveNode, int channel)
    {
        // The cast requires the channel's first curve to be an FbxAnimCurveKFCurve; StoredKeys is
        // the storage that the tree's leaves are expected to share.
        return static_cast<FbxAnimCurveKFCurve*>(curveNode->CurveOnChannelProperty(channel, 0))
            ->StoredKeys();
    }

    FbxNode* node = nullptr;
};

} // namespace

TEST_F(CurveNodeChannelTreeTest, TheTreeSharesTheCurvesStorages)
{
    // Z is set to 7 before the tree exists, so the storage the tree makes for Z takes 7 as its
    // default value.
    node->lclRotation.AssignAsDouble3(double3{{0, 0, 7}});
    FbxAnimCurveNode* rotation = Rotation(90, 0);
    // The lookup-only form returns null while no tree has been built.
    EXPECT_EQ(rotation->ChannelTree(true), nullptr);
    AnimCurveChannelNode* tree = rotation->ChannelTree(false);
    ASSERT_NE(tree, nullptr);
    // Later calls in either form return the same tree rather than building a new one.
    EXPECT_EQ(rotation->ChannelTree(false), tree);
    EXPECT_EQ(rotation->ChannelTree(true), tree);
    EXPECT_STREQ(tree->Name(), "R");
    EXPECT_EQ(tree->ValueType(), AnimValueTypeTable(AnimValueType::kLclRotation));
    EXPECT_EQ(tree->LayerType(), AnimCurveChannelNode::kEulerRotationLayer);
    ASSERT_EQ(tree->ChildCount(), 3);
    EXPECT_STREQ(tree->ChildAt(2)->Name(), "Z");
    // X's leaf points at the curve's own storage, not at a copy.
    EXPECT_EQ(tree->ChildAt(0)->KeyCurve(), Storage(rotation, 0));
    // Ownership 0 marks a channel whose storage belongs to its curve.
    EXPECT_EQ(rotation->ChannelOwnership(0), 0);
    // Z has no curve: the tree made its storage, holding the channel's value.
    EXPECT_EQ(rotation->ChannelOwnership(2), 1);
    EXPECT_EQ(tree->ChildAt(2)->KeyCurve()->DefaultValue(), 7.0f);

    // After the drop, the lookup-only form finds no tree again.
    rotation->DropChannelTree();
    EXPECT_EQ(rotation->ChannelTree(true), nullptr);
    // The curves keep their keys.
    EXPECT_NEAR(rotation->CurveOnChannelProperty(0, 0)->EvaluateAt(Sec(0.5), nullptr), 45.0f, 1e-4);

    // One channel: the root holds the storage itself.
    PropertyRef visibility = node->visibility;
    // A visibility curve node has a single channel, so its tree is one leaf with no children.
    FbxAnimCurveNode* single = FbxAnimCurveNode::CreateForProperty(visibility, scene);
    single->AttachCurve(CurveWithKeys({{0, 1.0f}}), 0, false);
    AnimCurveChannelNode* leaf = single->ChannelTree(false);
    EXPECT_EQ(leaf->ChildCount(), 0);
    EXPECT_EQ(leaf->KeyCurve(), Storage(single, 0));
    // Even after the channel's ownership is cleared and defaults are synced, the value read is the
    // key's 1.0 and not the -1 passed in.
    single->ClearChannelOwnership(0);
    single->SyncChannelDefaults();
    EXPECT_EQ(single->ChannelValueAt(0, -1.0f), 1.0f);
}

TEST_F(CurveNodeChannelTreeTest, QuaternionModesEvaluateThroughTheTree)
{
    // X and Y run from 0 to 180 and Z from 0 to 90 over one second.
    FbxAnimCurveNode* rotation = Rotation(180, 180);
    rotation->AttachCurve(CurveWithKeys({{0, 0.0f}, {1, 90.0f}}), 2, false);
    double values[3] = {};
    // Mode 5 is refused, so evaluation stays per channel: X at 0.5 s is 90, and no tree is built.
    EXPECT_FALSE(rotation->SetQuaternionMode(5));
    EXPECT_EQ(rotation->EvaluateChannels(values, 3, Sec(0.5)), 3);
    EXPECT_NEAR(values[0], 90.0, 1e-4);
    EXPECT_EQ(rotation->ChannelTree(true), nullptr);

    // Mode 3 is accepted, and from here evaluation goes through the tree.
    EXPECT_TRUE(rotation->SetQuaternionMode(3));
    EXPECT_EQ(rotation->EvaluateChannels(values, 3, Sec(0.5)), 3);
    AffineMatrix expected;
    // At 0.5 s the per-channel angles are (90, 90, 45); in this mode the result must match the
    // rotation given by Euler XYZ (0, 0, -45) within 1e-6.
    expected.SetRotationEulerXYZ(Vec4d(0, 0, -45));
    AffineMatrix actual;
    actual.SetRotationEulerXYZ(Vec4d(values[0], values[1], values[2]));
    EXPECT_EQ(actual.CompareWithin(expected, 1e-6), 0);
    // The evaluation built the tree and gave it the mode that was set.
    AnimCurveChannelNode* tree = rotation->ChannelTree(true);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->QuaternionMode(), 3);

    // A key edited at a time already evaluated is seen.
    Storage(rotation, 2)->SetKeyValue(1, 45.0f);
    rotation->EvaluateChannels(values, 3, Sec(0.5));
    actual.SetRotationEulerXYZ(Vec4d(values[0], values[1], values[2]));
    // Setting Z's key at 1 s to 45 changes the result at 0.5 s, so the tree cannot be serving a
    // cached sample.
    expected.SetRotationEulerXYZ(Vec4d(0, 0, -67.5));
    EXPECT_EQ(actual.CompareWithin(expected, 1e-6), 0);

    // A curve replaced on a channel makes the tree again, never reading the one gone.
    FbxAnimCurve* old = rotation->CurveOnChannelProperty(0, 0);
    // X's curve is detached and destroyed before a replacement is attached, so a tree that kept
    // the old curve would read freed memory.
    rotation->DetachCurve(old, 0);
    old->DropObject(false);
    rotation->AttachCurve(CurveWithKeys({{0, 0.0f}, {1, 180.0f}}), 0, true);
    EXPECT_EQ(rotation->EvaluateChannels(values, 3, Sec(0.5)), 3);
    // A different tree pointer shows the tree was rebuilt after the replacement.
    EXPECT_NE(rotation->ChannelTree(true), tree);

    // Mode 0 is kept on the rebuilt tree and gives per-channel values again: the new X curve also
    // runs from 0 to 180, so X at 0.5 s is 90.
    rotation->SetQuaternionMode(0);
    EXPECT_EQ(rotation->ChannelTree(true)->QuaternionMode(), 0);
    rotation->EvaluateChannels(values, 3, Sec(0.5));
    EXPECT_NEAR(values[0], 90.0, 1e-4);
}

TEST_F(CurveNodeChannelTreeTest, TheEvaluatorSamplesQuaternionModesThroughTheTree)
{
    // The curve node goes in a layer of a stack so that NodeTransforms::LocalRotationAt picks it
    // up when it samples the node.
    FbxAnimLayer* layer = Layer(Stack("take"), "layer");
    FbxAnimCurveNode* rotation = layer->NewCurveNodeForProperty(node->lclRotation);
    const float ends[3] = {180, 180, 90};
    for (int i = 0; i < 3; ++i)
        rotation->AttachCurve(CurveWithKeys({{0, 0.0f}, {1, ends[i]}}), i, false);
    // Without a quaternion mode the evaluator interpolates each angle on its own: 180 at 1 s gives
    // 90 at 0.5 s.
    const Vec4d componentWise = NodeTransforms::LocalRotationAt(node, Sec(0.5));
    EXPECT_NEAR(componentWise.x, 90.0, 1e-4);
    // With mode 2 set, the sampled rotation at each time t must equal a turn of -90·t degrees
    // about Z; for example, t = 0.5 gives -45.
    rotation->SetQuaternionMode(2);
    for (double at : {0.25, 0.5, 0.75})
    {
        AffineMatrix expected;
        expected.SetRotationEulerXYZ(Vec4d(0, 0, -90 * at));
        AffineMatrix actual;
        actual.SetRotationEulerXYZ(NodeTransforms::LocalRotationAt(node, Sec(at)));
        EXPECT_EQ(actual.CompareWithin(expected, 1e-6), 0) << at;
    }
}

TEST_F(CurveNodeChannelTreeTest, AStorageMadeWhereAReplacedOneWasMakesTheTreeAgain)
{
    // X's curve ends without keys: the tree gives its storage the channel's value.
    node->lclRotation.AssignAsDouble3(double3{{30, 0, 0}});
    FbxAnimCurveNode* rotation = Rotation(180, 180);
    rotation->AttachCurve(CurveWithKeys({{0, 0.0f}, {1, 90.0f}}), 2, false);
    // X's storage is replaced by a copy of its keys, so that `keyed` is a separately allocated
    // storage that the test can free later.
    auto* curve = static_cast<FbxAnimCurveKFCurve*>(rotation->CurveOnChannelProperty(0, 0));
    AnimKeyCurve* keyed = AnimKeyCurve::Create();
    ASSERT_NE(keyed, nullptr);
    ASSERT_TRUE(keyed->CopyKeysFrom(*curve->StoredKeys(), true));
    curve->SetKeyCurve(keyed);
    // Evaluating in mode 3 builds a tree that records `keyed` as X's storage.
    ASSERT_TRUE(rotation->SetQuaternionMode(3));
    double values[3] = {};
    ASSERT_EQ(rotation->EvaluateChannels(values, 3, Sec(0.5)), 3);
    ASSERT_NE(rotation->ChannelTree(true), nullptr);

    {
        // Inside this scope, the empty storage made next lands at `keyed`'s freed address, which
        // heap.Reused() checks. The tree therefore sees the same pointer holding different
        // contents.
        kit_test::ReusingHeap heap(keyed, sizeof(AnimKeyCurve));
        curve->SetKeyCurve(nullptr);
        curve->SetKeyCurve(AnimKeyCurve::Create());
        ASSERT_TRUE(heap.Reused());
    }
    // The new, keyless storage sits at the old address.
    ASSERT_EQ(curve->StoredKeys(), keyed);
    // This evaluation must treat X as keyless and use the property value 30, not the keys of the
    // freed storage.
    ASSERT_EQ(rotation->EvaluateChannels(values, 3, Sec(0.5)), 3);

    // The same channels on a node whose tree never saw the replaced storage.
    FbxNode* other = Node("other");
    other->lclRotation.AssignAsDouble3(double3{{30, 0, 0}});
    FbxAnimCurveNode* fresh = FbxAnimCurveNode::CreateForProperty(other->lclRotation, scene);
    fresh->AttachCurve(CurveWithKeys({}), 0, false);
    fresh->AttachCurve(CurveWithKeys({{0, 0.0f}, {1, 180.0f}}), 1, false);
    fresh->AttachCurve(CurveWithKeys({{0, 0.0f}, {1, 90.0f}}), 2, false);
    ASSERT_TRUE(fresh->SetQuaternionMode(3));
    double expected[3] = {};
    ASSERT_EQ(fresh->EvaluateChannels(expected, 3, Sec(0.5)), 3);
    // Both evaluations must agree channel by channel within 1e-6.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-6) << i;
}
