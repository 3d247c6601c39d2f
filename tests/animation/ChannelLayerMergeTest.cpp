/*
 * Tests MergeLayers, which samples a channel tree and its layer chain over a time span into key
 * curves, and the RefineAgainst and MatchKeySlopes helpers that fit a sparse curve to a reference.
 * Each test builds a tree with the kit's Translation, Rotation or Leaf helpers, held by TreeOwner.
 * It then adds layers with AddLayerNode and keys with AddKeys, runs the merge and reads the
 * children's key curves. With kReplaceTarget and no target tree, the samples land in the source's
 * base curves; otherwise they are written into a separate target tree, and MergeOptions change
 * which times are sampled. Refused merges report a message through KitStatus, and in the refused
 * cases the input keys stay in place.
 */
#include "ChannelTreeTestKit.h"

#include "animation/ChannelLayerMerge.h"
#include "foundation/KitStatus.h"

#include <cmath>

using namespace kit;
using namespace channeltest;

namespace
{
// Sampling period shared by most tests; merged key i is expected at i times its tick count.
const TimeValue kThirtieth(1539538600);
} // namespace

TEST(ChannelLayerMergeTest, AWarpedTreeMergesAtThePeriodOnePastTheStop)
{
    // Base x rises from 0 to 40 over 4 s, which is 10 per second before warping.
    TreeOwner node(Translation({{0, 0}, {4, 40}}, {{0, 0}}, {{0, 0}}));
    // The warp maps time t to 2t: (0,0) to (2,4) has slope 2, so 1 s of merge time reads the tree
    // at 2 s.
    AnimCurveChannelNode* warp = Leaf("warp", {{0, 0}, {2, 4}});
    node->SetLinkedNode(warp);
    // Layer 1 carries no keys, so every merged value comes from the warped base alone.
    node->AddLayerNode(1, true);
    KitStatus status;
    ASSERT_TRUE(MergeLayers(node.tree, nullptr, 0, MergeFlags::kReplaceTarget, Sec(0), Sec(1),
                            kThirtieth, nullptr, nullptr, true, nullptr, &status));
    // With no target tree and kReplaceTarget, the base's own x curve now holds the samples.
    AnimKeyCurve* x = node->ChildAt(0)->KeyCurve();
    // 32 keys, one per period starting at 0, so sampling runs one period beyond the stop as the
    // test name states.
    ASSERT_EQ(x->KeyCount(), 32);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ(x->KeyTime(i), TimeValue(i * kThirtieth.Ticks()));
        // The value at twice the time: 10 per second of the tree, 20 per second merged.
        EXPECT_NEAR(x->KeyValue(i), 20.0 * i / 30.0, 1e-3) << i;
    }
}

TEST(ChannelLayerMergeTest, AnAdditiveLayerMergesIntoTheBase)
{
    // Base x goes 1 to 2, y is held at 5 and z at 0; the layer adds 10 to 20 on x and 3 on z.
    TreeOwner node(Translation({{0, 1}, {1, 2}}, {{0, 5}}, {{0, 0}}));
    AnimCurveChannelNode* layer = node->AddLayerNode(1, true);
    AddKeys(*layer->ChildAt(0)->KeyCurve(), {{0, 10}, {1, 20}});
    AddKeys(*layer->ChildAt(2)->KeyCurve(), {{0, 3}});
    // Gives y a colour so the merge can be checked for keeping curve attributes.
    node->ChildAt(1)->KeyCurve()->SetColour(0.25f, 0.5f, 0.75f);
    ASSERT_TRUE(MergeLayers(node.tree, nullptr, 0, MergeFlags::kReplaceTarget, Sec(0), Sec(1),
                            kThirtieth, nullptr, nullptr, false, nullptr, nullptr));
    // The layer stays in place, the base holds the sums.
    EXPECT_EQ(node->NextLayerNode(), layer);
    // The layer keeps both of its keys; only the base curves receive the sums.
    EXPECT_EQ(layer->ChildAt(0)->KeyCurve()->KeyCount(), 2);
    AnimKeyCurve* x = node->ChildAt(0)->KeyCurve();
    int hint = 0;
    // At 0.5 s the base gives 1.5 and the layer 15, and the merged curve holds their sum.
    EXPECT_NEAR(x->Evaluate(Sec(0.5), &hint), 1.5 + 15.0, 1e-3);
    // Key 3 of y is 5 + 0, because the layer's y curve is empty.
    EXPECT_NEAR(node->ChildAt(1)->KeyCurve()->KeyValue(3), 5.0, 1e-6);
    EXPECT_NEAR(node->ChildAt(2)->KeyCurve()->KeyValue(3), 3.0, 1e-6);
    // The green component set before the merge is still present on y afterwards.
    EXPECT_EQ(node->ChildAt(1)->KeyCurve()->Colour()[1], 0.5f);

    // Reset flags bring the merged layers to the identity over the span.
    ASSERT_TRUE(MergeLayers(node.tree, nullptr, 0,
                            MergeFlags::kReplaceTarget | MergeFlags::kResetLayers, Sec(0), Sec(1),
                            kThirtieth, nullptr, nullptr, false, nullptr, nullptr));
    // With kResetLayers the layer's x returns 0, the translation identity, halfway through the
    // span.
    EXPECT_NEAR(layer->ChildAt(0)->KeyCurve()->Evaluate(Sec(0.5), nullptr), 0.0, 1e-6);
}

TEST(ChannelLayerMergeTest, RotationsMergeContinuously)
{
    // Base x turns from 0 to 170 and the layer adds 0 to 40, so the sum reaches 210 at 1 s.
    TreeOwner node(Rotation({{0, 0}, {1, 170}}, {{0, 0}}, {{0, 0}}));
    AnimCurveChannelNode* layer = node->AddLayerNode(1, true);
    AddKeys(*layer->ChildAt(0)->KeyCurve(), {{0, 0}, {1, 40}});
    ASSERT_TRUE(MergeLayers(node.tree, nullptr, 0, MergeFlags::kReplaceTarget, Sec(0), Sec(1),
                            kThirtieth, nullptr, nullptr, false, nullptr, nullptr));
    AnimKeyCurve* x = node->ChildAt(0)->KeyCurve();
    // No two neighbouring samples differ by 20 or more, so the curve is never wrapped back into a
    // ±180 range.
    for (int i = 1; i < x->KeyCount(); ++i)
        EXPECT_LT(std::fabs(x->KeyValue(i) - x->KeyValue(i - 1)), 20.0f) << i;
    // Key 30 holds 170 + 40 unwrapped rather than the equivalent angle one turn lower.
    EXPECT_NEAR(x->KeyValue(30), 210.0f, 1e-3);
}

TEST(ChannelLayerMergeTest, SynchronisedKeysAndConstantSteps)
{
    // With key synchronisation and delta 0 every key time is sampled once.
    TreeOwner node(Translation({{0, 0}, {0.35, 1}}, {{0.5, 2}}, {{0, 0}}));
    // Base keys: x at 0 and 0.35 s, y at 0.5 s and z at 0 s only.
    node->AddLayerNode(1, true);
    MergeOptions options;
    options.syncKeys = true;
    // An empty translation tree that receives the samples, leaving the source curves unchanged.
    TreeOwner target(Translation());
    ASSERT_TRUE(MergeLayers(node.tree, nullptr, 0, 0, Sec(0), Sec(1), TimeValue::FromSeconds(0.25),
                            target.tree, nullptr, false, &options, nullptr));
    // Every channel has a key at the start, then where a layer's curve has one.
    AnimKeyCurve* y = target->ChildAt(1)->KeyCurve();
    ASSERT_NE(y, nullptr);
    // y has keys at 0 and 0.5 s only; the 0.25 s period adds no grid samples here.
    ASSERT_EQ(y->KeyCount(), 2);
    EXPECT_EQ(y->KeyTime(1), Sec(0.5));
    EXPECT_EQ(target->ChildAt(0)->KeyCurve()->KeyTime(1), Sec(0.35));
    // z, which has a single key at 0, gets a single merged key.
    EXPECT_EQ(target->ChildAt(2)->KeyCurve()->KeyCount(), 1);
    // keepDense adds the period grid on top of the synchronised times, including y's 0.5 s key in
    // x.
    options.keepDense = true;
    ASSERT_TRUE(MergeLayers(node.tree, nullptr, 0, 0, Sec(0), Sec(1), TimeValue::FromSeconds(0.25),
                            target.tree, nullptr, false, &options, nullptr));
    // 0, 0.25, 0.35, 0.5, 0.75, 1, 1.25.
    EXPECT_EQ(target->ChildAt(0)->KeyCurve()->KeyCount(), 7);

    // Only constant keys: stepped, a second key where one key holds the next value and the
    // others do not.
    TreeOwner steps(Translation({{0, 0}, {1, 5}}, {{0, 0}, {1, 1}}, {{0, 0}}));
    // Key 0 of x is constant and also takes the next key's value.
    steps->ChildAt(0)->KeyCurve()->SetKeyAttr(0, KeyFlags::kConstant | KeyFlags::kConstantNext,
                                              DefaultKeyAttrData());
    // Every other key becomes plain constant; key 0 of x is skipped so its kConstantNext flag
    // stays.
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < steps->ChildAt(c)->KeyCurve()->KeyCount(); ++k)
            if (!(c == 0 && k == 0))
                steps->ChildAt(c)->KeyCurve()->SetKeyAttr(k, KeyFlags::kConstant,
                                                          DefaultKeyAttrData());
    TreeOwner stepped(Translation());
    options.keepDense = false;
    ASSERT_TRUE(MergeLayers(steps.tree, nullptr, 0, 0, Sec(0), Sec(1), kThirtieth, stepped.tree,
                            nullptr, false, &options, nullptr));
    AnimKeyCurve* sx = stepped->ChildAt(0)->KeyCurve();
    // x becomes three keys: the start, a jump key, and the stop.
    ASSERT_EQ(sx->KeyCount(), 3);
    EXPECT_EQ(sx->KeyValue(1), 5.0f);
    // The jump to 5 lands 1/120 s after the start, not at a sampling period.
    EXPECT_EQ(sx->KeyTime(1), TimeValue::FromSeconds(1.0 / 120.0));
    EXPECT_EQ(sx->KeyTime(2), Sec(1));
    // The jump key stays stepped, so no interpolated values appear between the keys.
    EXPECT_EQ(KeyFlags::InterpolationOf(sx->KeyFlagsAt(1)), KeyFlags::kConstant);
}

TEST(ChannelLayerMergeTest, SpansThatNeedTooManySamplesAreRefused)
{
    // One refused merge: its span, period and the expected status message.
    struct Case
    {
        double start;
        double stop;
        TimeValue period;
        const char* message;
    };
    // Each case breaks a different check: a span too long to sample, a zero period, and a stop
    // before the start.
    const Case cases[] = {
        {-1e8, 1e8, kThirtieth, "Too many samples"},
        {0, 1, TimeValue(0), "Bad period"},
        {1, 0, kThirtieth, "Bad interval"},
    };
    for (const Case& c : cases)
    {
        // Keys at the span's ends, so a merge that went through would change the key count.
        TreeOwner node(Translation({{c.start, 0}, {c.stop, 1}}));
        KitStatus status;
        EXPECT_FALSE(MergeLayers(node.tree, nullptr, 0, MergeFlags::kReplaceTarget, Sec(c.start),
                                 Sec(c.stop), c.period, nullptr, nullptr, false, nullptr, &status));
        EXPECT_STREQ(status.MessageText(), c.message);
        // A refused merge leaves the curve's two keys as they were.
        EXPECT_EQ(node->ChildAt(0)->KeyCurve()->KeyCount(), 2);
    }
    TreeOwner node(Translation({{0, 0}}));
    KitStatus status;
    // An infinite stop counts as a bad interval rather than as too many samples.
    EXPECT_FALSE(MergeLayers(node.tree, nullptr, 0, 0, Sec(0), TimeValue::Infinite(), kThirtieth,
                             nullptr, nullptr, false, nullptr, &status));
    EXPECT_STREQ(status.MessageText(), "Bad interval");
}

TEST(ChannelLayerMergeTest, SlopesAndRefinementFollowTheReference)
{
    // 101 keys of sin(6t) from 0 to 1 s.
    AnimKeyCurve* reference = AnimKeyCurve::Create();
    for (int i = 0; i <= 100; ++i)
        AddKeys(*reference, {{i / 100.0, float(std::sin(i / 100.0 * 6.0))}});
    AnimKeyCurve* sparse = AnimKeyCurve::Create();
    // Two cubic keys at the ends of the reference, which is too few to follow its waves.
    AddKeys(*sparse, {{0, 0}, {1, float(std::sin(6.0))}}, KeyFlags::kCubic);
    TreeOwner a(Leaf("a"));
    TreeOwner b(Leaf("b"));
    // The raw pointers stay in use afterwards to inspect the curves the trees now hold.
    a->ReplaceKeyCurve(sparse);
    b->ReplaceKeyCurve(reference);
    RefineAgainst(a.tree, b.tree, 0.05, 4, true, TimeValue::FromSeconds(0.01), 0.1, false);
    // Refinement added keys where the two-key curve strays from the reference.
    EXPECT_GT(sparse->KeyCount(), 2);
    // Added keys are never closer together than 1/120 s.
    for (int i = 1; i < sparse->KeyCount(); ++i)
        EXPECT_GT(sparse->KeyTime(i) - sparse->KeyTime(i - 1), TimeValue::FromSeconds(1.0 / 120.0));
    MatchKeySlopes(1, *sparse, *reference, TimeValue::FromSeconds(0.01), 0.0);
    // Matching slopes at key 1 leaves it in user-broken tangent mode.
    EXPECT_EQ(KeyFlags::ModeOf(sparse->KeyFlagsAt(1)), KeyFlags::kUserBreak);
}
