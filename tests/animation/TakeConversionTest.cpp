/*
 * Tests how a curve node's channel tree, keyed on its first three key curves, becomes curves on
 * the curve node's channels. HandOverKeyCurves moves the tree's storages onto the curve node, so
 * they outlive the tree once ReleaseFromCurveNode removes it. CopyKeysIntoProperty instead copies
 * keys from a free tree into new curves in a layer. FilterObjectAnimation then merges only
 * properties whose tree has a second layer, and leaves the others untouched. The calls run in that
 * order: hand-over, then filter, then release. The ChannelNodeRef and AnimCurveRef wrappers are
 * also checked on empty or mismatched objects.
 */
#include "AnimationTestKit.h"
#include "ChannelTreeTestKit.h"

#include "animation/AnimCurveRef.h"
#include "animation/ChannelNodeRef.h"
#include "animation/PropertyAnimation.h"
#include "animation/TakeConversion.h"
#include "objects/PropertyEntry.h"

#include <cmath>

using namespace kit;
using animtest::AnimationTest;
using channeltest::AddKeys;
using channeltest::Sec;

namespace
{

class TakeConversionTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        node = Node("node");
        layer = Layer(Stack("take"), "Layer0");
    }
    // The curve node of the property on the layer with its tree read: each channel's storage
    // keyed as given, as the 6.x reader leaves it before the hand-over.
    FbxAnimCurveNode* ReadTree(const PropertyRef& property,
                               std::initializer_list<std::pair<double, float>> x,
                               std::initializer_list<std::pair<double, float>> y,
                               std::initializer_list<std::pair<double, float>> z)
    {
        FbxAnimCurveNode* curveNode = layer->NewCurveNodeForProperty(property);
        const ChannelNodeRef tree = ChannelNodeRef::FromCurveNode(curveNode);
        AddKeys(*tree.KeyCurveAt(0), x);
        AddKeys(*tree.KeyCurveAt(1), y);
        AddKeys(*tree.KeyCurveAt(2), z);
        return curveNode;
    }

    FbxNode* node = nullptr;
    FbxAnimLayer* layer = nullptr;
};

} // namespace

TEST_F(TakeConversionTest, ReferencesToAnythingButCurvesAreNull)
{
    FbxAnimCurveNode* curveNode = layer->NewCurveNodeForProperty(node->lclTranslation);
    // Wrapping a curve node rather than a curve gives a null reference, whose reads return 0, no
    // keys, pre-extrapolation type 1 and no storage.
    const AnimCurveRef none = AnimCurveRef::FromAnimCurve(curveNode);
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.DefaultValue(), 0.0f);
    EXPECT_EQ(none.KeyCount(), 0);
    EXPECT_EQ(none.PreExtrapolationType(), 1);
    EXPECT_EQ(none.KeyStorage(), nullptr);

    FbxAnimCurve* curve = CurveWithKeys({{0, 1.0f}, {1, 2.0f}});
    const AnimCurveRef ref = AnimCurveRef::FromAnimCurve(curve);
    EXPECT_EQ(ref.KeyCount(), 2);
    FbxAnimCurve* copy = Curve();
    ref.CopyKeysInto(copy);
    EXPECT_EQ(copy->KeyTotal(), 2);

    // A default-constructed tree reference is empty: no name, no children, null for a negative
    // index and a null child lookup.
    const ChannelNodeRef empty;
    EXPECT_EQ(empty.Name(), nullptr);
    EXPECT_EQ(empty.ChildCount(), 0);
    EXPECT_EQ(empty.KeyCurveAt(-1), nullptr);
    EXPECT_TRUE(empty.FindChild("T").IsNull());
}

TEST_F(TakeConversionTest, HandedOverStoragesOutliveTheTree)
{
    // X keyed from 0 to 10, Y without keys, and Z constant at 3.
    FbxAnimCurveNode* curveNode =
        ReadTree(node->lclTranslation, {{0, 0}, {1, 10}}, {}, {{0, 3}, {1, 3}});
    ChannelNodeRef tree = ChannelNodeRef::FromCurveNode(curveNode);
    // Settings made on the storages before the hand-over must survive it: Y's default 7 and X's
    // post-extrapolation.
    tree.KeyCurveAt(1)->SetDefaultValue(7.0f);
    tree.KeyCurveAt(0)->SetPostExtrapolationType(kExtrapolateRepetition);
    TakeConversion::HandOverKeyCurves(curveNode, 3);
    FbxAnimCurve* x = curveNode->CurveOnChannelProperty(0, 0);
    ASSERT_NE(x, nullptr);
    // Y had no keys, so no curve is connected on channel 1, and its default 7 becomes the
    // channel's value.
    EXPECT_EQ(curveNode->CurveOnChannelProperty(1, 0), nullptr);
    EXPECT_EQ(curveNode->ChannelValueAt(1, 0.0f), 7.0f);
    EXPECT_EQ(x->PostExtrapolationType(), kExtrapolateRepetition);
    // The storage moved out of the tree: the channel reports ownership 0 and the tree's slot 0 is
    // now null.
    EXPECT_EQ(curveNode->ChannelOwnership(0), 0);
    EXPECT_EQ(tree.KeyCurveAt(0), nullptr);
    EXPECT_TRUE(TakeConversion::ObjectHasKeys(node));
    // The lookup by property and channel name fails for a channel the property lacks and for a
    // null property name.
    EXPECT_TRUE(TakeConversion::PropertyChannelHasKeys(node, "Lcl Translation", "X"));
    EXPECT_FALSE(TakeConversion::PropertyChannelHasKeys(node, "Lcl Translation", "W"));
    EXPECT_FALSE(TakeConversion::PropertyChannelHasKeys(node, nullptr, "X"));

    // After the tree is released the handed-over curve still evaluates: halfway between 0 and 10
    // gives 5.
    ChannelNodeRef::ReleaseFromCurveNode(curveNode);
    EXPECT_EQ(curveNode->ChannelTree(true), nullptr);
    EXPECT_NEAR(x->EvaluateAt(Sec(0.5), nullptr), 5.0f, 1e-4);

    // A free tree (the 5.x read) copies its keys; destroying it leaves the curves alone.
    ChannelNodeRef free = ChannelNodeRef::Create("temp");
    AnimCurveChannelNode* rotation = channeltest::Rotation({{0, 0}, {1, 90}}, {}, {});
    free.Get()->AppendChild(rotation);
    rotation->ChildAt(1)->KeyCurve()->SetDefaultValue(45.0f);
    const ChannelNodeRef r = free.FindChild("R");
    ASSERT_EQ(r.Get(), rotation);
    // The keys are copied into new curves in the layer, so destroying the free tree leaves rx
    // usable. X from 0 to 90 gives 45 at 0.5 s, and Y's default 45 reaches the property's static
    // value.
    TakeConversion::CopyKeysIntoProperty(node->lclRotation, r.Get(), layer);
    free.Destroy();
    FbxAnimCurve* rx = PropertyAnimation::CurveInLayer(node->lclRotation, layer, "R", "X", false);
    ASSERT_NE(rx, nullptr);
    EXPECT_NEAR(rx->EvaluateAt(Sec(0.5), nullptr), 45.0f, 1e-4);
    EXPECT_EQ(node->lclRotation.ValueAsDouble3()[1], 45.0);

    // No more components than the property has, whatever the tree holds.
    AnimCurveChannelNode* wide = AnimCurveChannelNode::Create("V", "V", nullptr);
    // Twenty children, each constant at its index. Visibility has one component, so only the first
    // child, constant 0, is used.
    for (int i = 0; i < 20; ++i)
        wide->AppendChild(channeltest::Leaf("c", {{0, float(i)}, {1, float(i)}}));
    TakeConversion::CopyKeysIntoProperty(node->visibility, wide, layer);
    EXPECT_EQ(node->visibility.ValueAsDouble(), 0.0);
    AnimCurveChannelNode::Delete(wide);
}

TEST_F(TakeConversionTest, OnlyLayeredPropertiesAreMergedUnrolledAndReduced)
{
    // The base layer alone: left exactly as read.
    FbxAnimCurveNode* translation =
        ReadTree(node->lclTranslation, {{0, 0}, {1, 1}, {2, 1}, {3, 1}}, {}, {});
    TakeConversion::HandOverKeyCurves(translation, 3);
    FbxAnimCurve* tx = translation->CurveOnChannelProperty(0, 0);
    // With only the base layer, filtering keeps all four keys, including the repeated 1s at 2 and
    // 3 s.
    TakeConversion::FilterObjectAnimation(node, layer);
    EXPECT_EQ(tx->KeyTotal(), 4);

    // A second layer on the rotation: merged at 1/30 s, unrolled and reduced.
    FbxAnimCurveNode* rotation = ReadTree(node->lclRotation, {{0, 0}, {1, 170}}, {}, {});
    AnimCurveChannelNode* tree = rotation->ChannelTree(true);
    // A second layer node on the rotation tree, with X keys from 0 to 40.
    AnimCurveChannelNode* second = tree->AddLayerNode(1, true);
    AddKeys(*second->ChildAt(0)->KeyCurve(), {{0, 0}, {1, 40}});
    TakeConversion::HandOverKeyCurves(rotation, 3);
    FbxAnimCurve* rx = rotation->CurveOnChannelProperty(0, 0);
    TakeConversion::FilterObjectAnimation(node, layer);
    EXPECT_EQ(tx->KeyTotal(), 4);
    ASSERT_NE(rx, nullptr);
    EXPECT_GT(rx->KeyTotal(), 2);
    // 170 + 40 stays 210 rather than jumping to -150.
    EXPECT_NEAR(rx->EvaluateAt(Sec(1), nullptr), 210.0f, 1e-3);
    for (int i = 1; i < rx->KeyTotal(); ++i)
        EXPECT_LT(std::fabs(rx->ValueOfKey(i) - rx->ValueOfKey(i - 1)), 20.0f);
    // The trees are released only after filtering, and rx still evaluates: about 105 at 0.5 s,
    // half of 210.
    ChannelNodeRef::ReleaseFromCurveNode(rotation);
    ChannelNodeRef::ReleaseFromCurveNode(translation);
    EXPECT_NEAR(rx->EvaluateAt(Sec(0.5), nullptr), 105.0f, 1e-2);
}
