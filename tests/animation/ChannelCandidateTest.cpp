/*
 * Tests candidates on channel nodes: values set at a time that answer evaluations there before
 * being committed into a layer. It covers how a layer's value is derived so that the blend of all
 * layers gives a wanted total. It also covers curve candidates that create their layer in layer-id
 * order and can be keyed, and snapshots that save and restore a node's state. Trees come from the
 * ChannelTreeTestKit helpers, wrapped in TreeOwner.
 */
#include "ChannelTreeTestKit.h"

#include "foundation/AffineMatrix.h"

#include <vector>

using namespace kit;
using namespace channeltest;

namespace
{

// Translation (or scaling) leaves without keys, their curves at the defaults.
AnimCurveChannelNode* KeylessVector(int32_t layerType, float x, float y, float z)
{
    AnimCurveChannelNode* node = Translation();
    // The layer type is set after building, so the same three-leaf node serves for translation or
    // scaling.
    node->SetLayerType(layerType);
    const float defaults[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
        node->ChildAt(i)->KeyCurve()->SetDefaultValue(defaults[i]);
    return node;
}

Vec4d Evaluated(AnimCurveChannelNode* node, TimeValue time, bool useCache)
{
    double v[3] = {};
    // No layer list is passed. useCache decides whether a stored values block may answer instead
    // of the curves.
    node->Evaluate(v, 3, time, nullptr, useCache);
    return Vec4d(v[0], v[1], v[2]);
}

} // namespace

TEST(ChannelCandidateTest, CandidatesOnKeylessChannelsBecomeTheLayerDefaults)
{
    TreeOwner node(KeylessVector(AnimCurveChannelNode::kTranslationLayer, 1, 1, 1));
    const double candidate[] = {3, 3, 3};
    // Translation adds, so with base defaults of 1 a candidate of 3 leaves 3 − 1 = 2 as layer 1's
    // default on each channel.
    EXPECT_EQ(node->SetCandidate(Sec(1), candidate, 3, 1), 3);
    AnimCurveChannelNode* layer = AnimCurveChannelNode::LayerNodeOf(node.tree, 1);
    ASSERT_NE(layer, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(layer->ChildAt(i)->KeyCurve()->DefaultValue(), 2.0f);
    EXPECT_EQ(node->CandidateState(), AnimCurveChannelNode::kCandidatePending);
    // The candidate answers evaluations at its time.
    const Vec4d answered = Evaluated(node.tree, Sec(1), true);
    EXPECT_EQ(answered.x, 3.0);
    double block[4];
    // The buffer has room for four, but the node reports its own three values.
    EXPECT_EQ(node->CandidateValues(block, 4), 3);

    // A layer node takes none.
    EXPECT_EQ(layer->SetCandidate(Sec(1), candidate, 3, 1), 0);

    // Committed, the layer's curves hold the values in their cache pairs.
    EXPECT_TRUE(node->CommitCandidate(1));
    EXPECT_EQ(node->CandidateState(), AnimCurveChannelNode::kCandidateCommitted);
    TimeValue at;
    double values[3] = {};
    // LayerValues hands back layer 1's values and the time, 1 s, at which they were cached.
    EXPECT_EQ(node->LayerValues(values, 3, at, 1), 3);
    EXPECT_EQ(values[1], 2.0);
    EXPECT_EQ(at, Sec(1));

    // Cleared, no evaluation is answered from a values block any more.
    node->ClearCandidate(0, true);
    // Clearing with true invalidates the node's block, its children's blocks and the cache of the
    // layer's curves.
    EXPECT_FALSE(node->IsValuesValid());
    EXPECT_FALSE(node->ChildAt(0)->IsValuesValid());
    EXPECT_FALSE(layer->ChildAt(0)->KeyCurve()->HasCache());
    EXPECT_EQ(Evaluated(node.tree, Sec(1), true).x, 3.0); // 1 + 2 from the layer's default
}

TEST(ChannelCandidateTest, LayerValuesForATotalUndoTheBlend)
{
    // Scaling multiplies: layer 1 at 2, total 6, layer 0 must be 3.
    TreeOwner scaling(KeylessVector(AnimCurveChannelNode::kScalingLayer, 1, 1, 1));
    AnimCurveChannelNode* one = scaling->AddLayerNode(1, true);
    for (int i = 0; i < 3; ++i)
        one->ChildAt(i)->KeyCurve()->SetDefaultValue(2.0f);
    const double total[] = {6, 6, 6};
    double out[3] = {};
    // Scaling multiplies, so layer 0 must be 6 / 2 = 3.
    EXPECT_EQ(scaling->LayerValueForTotal(out, 3, total, 3, Sec(0), 0, nullptr), 3);
    EXPECT_DOUBLE_EQ(out[0], 3.0);
    // An output capacity of 2 is below the node's three values, so nothing is reported.
    EXPECT_EQ(scaling->LayerValueForTotal(out, 2, total, 3, Sec(0), 0, nullptr), 0);

    // Rotations: layers below and above; the blend of the result gives the total back.
    TreeOwner rotation(Rotation({{0, 10}}, {{0, 20}}, {{0, 30}}));
    rotation->SetRotationOrder(3);
    AnimCurveChannelNode* middle = rotation->AddLayerNode(1, true);
    AnimCurveChannelNode* top = middle->AddLayerNode(2, true);
    const double topAngles[] = {-15, 40, 5};
    for (int i = 0; i < 3; ++i)
        top->ChildAt(i)->KeyCurve()->SetDefaultValue(float(topAngles[i]));
    const double wanted[] = {25, -35, 60};
    // Layer 1 is solved between layer 0 below and layer 2 above, with rotation order 3 used for
    // every compose.
    EXPECT_EQ(rotation->LayerValueForTotal(out, 3, wanted, 3, Sec(0), 1, nullptr), 3);
    for (int i = 0; i < 3; ++i)
        middle->ChildAt(i)->KeyCurve()->SetDefaultValue(float(out[i]));
    // The solved values become layer 1's defaults, and the whole tree is evaluated from the curves
    // without the cache.
    const Vec4d blended = Evaluated(rotation.tree, Sec(0), false);
    AffineMatrix a, b;
    a.SetRotationEulerOrdered(blended, 3);
    b.SetRotationEulerOrdered(Vec4d(wanted[0], wanted[1], wanted[2]), 3);
    // Matrices are compared rather than angles, since other Euler triples can give the same
    // rotation.
    EXPECT_EQ(a.CompareWithin(b, 1e-5), 0);

    // Quaternions: base x layer gives the total.
    TreeOwner quaternion(AnimCurveChannelNode::Create("Q", "Q", nullptr));
    for (const char* name : {"X", "Y", "Z", "W"})
        quaternion->AppendChild(Leaf(name));
    quaternion->SetLayerType(AnimCurveChannelNode::kQuaternionLayer);
    quaternion->ChildAt(3)->KeyCurve()->SetDefaultValue(1.0f);
    const Quaternion4d half(Vec4d(0, 0, 1), 45);
    for (int i = 0; i < 4; ++i)
        quaternion->ChildAt(i)->KeyCurve()->SetDefaultValue(float(half[i]));
    quaternion->AddLayerNode(1, true);
    const Quaternion4d whole(Vec4d(0, 0, 1), 90);
    double q[4];
    // A 45° base about Z and a 90° total leave 45° about Z for layer 1, the same quaternion as the
    // base.
    EXPECT_EQ(quaternion->LayerValueForTotal(q, 4, whole.Data(), 4, Sec(0), 1, nullptr), 4);
    EXPECT_EQ(Quaternion4d(q[0], q[1], q[2], q[3]).CompareWithin(half, 1e-6), 0);
}

TEST(ChannelCandidateTest, CurveCandidatesMakeTheirLayerInOrder)
{
    TreeOwner node(Translation({{0, 0}}, {{0, 0}}, {{0, 0}}));
    // Layer 3 exists first, so the candidate for layer 1 must be put in front of it for the chain
    // to stay ordered by id.
    node->EnsureLayer(3);
    const double values[] = {1, 2, 3};
    EXPECT_EQ(node->SetCurveCandidates(Sec(2), values, 3, 1), 3);
    AnimCurveChannelNode* one = node->NextLayerNode();
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->LayerId(), 1);
    EXPECT_EQ(one->NextLayerNode()->LayerId(), 3);
    EXPECT_EQ(one->ChildAt(2)->KeyCurve()->CachedValue(), 3.0f);
    EXPECT_EQ(one->ChildAt(2)->KeyCurve()->CachedTime(), Sec(2));
    // A curve without keys also takes the value as its default.
    EXPECT_EQ(one->ChildAt(2)->KeyCurve()->DefaultValue(), 3.0f);
    // Keyed from the cache: one key per curve of the layer.
    CandidateKeySettings linear;
    linear.interpolation = KeyFlags::kLinear;
    // The keys come from layer 1's curve caches at 2 s. At an infinite time no key is set and
    // false comes back.
    EXPECT_TRUE(node->KeyCandidate(nullptr, 1, nullptr, linear, Sec(2)));
    EXPECT_EQ(one->ChildAt(1)->KeyCurve()->KeyCount(), 1);
    EXPECT_FALSE(node->KeyCandidate(nullptr, 1, nullptr, linear, TimeValue::Infinite()));
}

TEST(ChannelCandidateTest, SnapshotsPutTheStateBack)
{
    TreeOwner node(AnimCurveChannelNode::Create("wide", "wide", nullptr));
    for (int i = 0; i < 6; ++i)
        node->AppendChild(Leaf("c", {{0, float(i)}}));
    node->EnsureLayer(1);
    double values[6];
    // Evaluating with the cache fills the values blocks that the snapshot then records.
    node->Evaluate(values, 6, Sec(1), nullptr, true);
    ChannelStateSnapshot* snapshot = node->SaveState();
    ASSERT_NE(snapshot, nullptr);
    // Four child slots: the fifth and sixth children have no record.
    EXPECT_NE(snapshot->children[3], nullptr);
    EXPECT_NE(snapshot->nextLayer, nullptr);
    // Clearing and adding layer 2 change both the values blocks and the layer chain, so the
    // restore has to put back each of them.
    node->ClearCandidate(0, true);
    node->EnsureLayer(2);
    EXPECT_FALSE(node->ChildAt(0)->IsValuesValid());
    node->RestoreState(*snapshot, true);
    EXPECT_TRUE(node->ChildAt(0)->IsValuesValid());
    EXPECT_EQ(node->ChildAt(0)->ValuesTime(), Sec(1));
    EXPECT_EQ(node->NextLayerNode()->NextLayerNode(), nullptr);
    // The snapshot is freed through the class, after the restore has used it.
    AnimCurveChannelNode::DestroySnapshot(snapshot);
}
