/*
 * Tests the curve filters on FbxAnimCurve and their key-curve counterparts on AnimKeyCurve and
 * channel trees. They cover the shared framework (span lookup, node runs, settings defaults, the
 * time-warp registry), unroll, the gimbal killer, key synchronisation, resampling, time shift and
 * scale, value scale and scale compensation. The last test checks each refusal's exact status
 * text. Curve-level filters write to a KitStatus passed in; key-level filters keep theirs and
 * expose it through Status(). The fixture supplies curves and nodes, ChannelTreeTestKit builds the
 * channel trees, and TreeOwner frees them.
 */
#include "AnimationTestKit.h"
#include "ChannelTreeTestKit.h"

#include "animation/CurveFilterKeySync.h"
#include "animation/CurveFilterResample.h"
#include "animation/CurveFilterScale.h"
#include "animation/CurveFilterScaleCompensate.h"
#include "animation/CurveFilterSettings.h"
#include "animation/CurveFilterUnroll.h"
#include "animation/KeyCurveFilterGimbalKiller.h"
#include "animation/KeyCurveFilterKeySync.h"
#include "animation/KeyCurveFilterUnroll.h"
#include "animation/TimeShiftAndScaleFilter.h"
#include "animation/TimeWarpRegistry.h"
#include "foundation/KitStatus.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kit;
using animtest::AnimationTest;
using channeltest::AddKeys;
using channeltest::Leaf;
using channeltest::Sec;
using channeltest::TreeOwner;

namespace
{

class CurveFilterTest : public AnimationTest
{
protected:
    // A curve with keys (seconds, value) of the interpolation.
    FbxAnimCurve* Keys(std::initializer_list<std::pair<double, float>> keys,
                       uint32_t interpolation = KeyFlags::kLinear)
    {
        // A fresh fixture curve whose key storage gets the keys directly.
        FbxAnimCurve* curve = Curve();
        AddKeys(*curve->KeyCurve(), keys, interpolation);
        return curve;
    }
    static std::vector<float> Values(FbxAnimCurve* curve)
    {
        std::vector<float> values;
        for (int i = 0; i < curve->KeyTotal(); ++i)
            values.push_back(curve->ValueOfKey(i));
        return values;
    }
    static std::vector<double> Seconds(AnimKeyCurve* curve)
    {
        std::vector<double> times;
        for (int i = 0; i < curve->KeyCount(); ++i)
            times.push_back(curve->KeyTime(i).ToSeconds());
        return times;
    }
};

// A filter that records whether it ran.
struct Recorder : CurveFilter
{
    // Counts calls and changes nothing, so the test can see whether RunOnNode reached a curve.
    bool RunOnCurve(FbxAnimCurve*, KitStatus*) override
    {
        ++runs;
        return true;
    }
    int runs = 0;
};

void ExpectSeconds(const std::vector<double>& actual, const std::vector<double>& expected)
{
    // ASSERT leaves only this helper on a size mismatch, so the loop never indexes past either
    // vector.
    ASSERT_EQ(actual.size(), expected.size());
    // A 1e-9 tolerance absorbs seconds converted back from tick times.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
}

} // namespace

TEST_F(CurveFilterTest, FrameworkSpansSettingsAndRegistry)
{
    FbxNode* node = Node("node");
    FbxAnimCurveNode* empty = FbxAnimCurveNode::CreateForProperty(node->lclTranslation, scene);
    Recorder recorder;
    KitStatus status;
    // A node with no curves is refused by both RunOnNode and IsUsefulForNode, and the recorder
    // never runs.
    EXPECT_FALSE(recorder.RunOnNode(empty, &status));
    EXPECT_FALSE(recorder.IsUsefulForNode(empty, &status));
    EXPECT_EQ(recorder.runs, 0);
    // Once a keyed curve is attached on channel 1, RunOnNode reaches it exactly once.
    empty->AttachCurve(Keys({{0, 1}}), 1, false);
    EXPECT_TRUE(recorder.RunOnNode(empty, &status));
    EXPECT_EQ(recorder.runs, 1);
    EXPECT_FALSE(recorder.RunOnStack(nullptr, &status));

    FbxAnimCurve* curve = Keys({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
    recorder.SetStart(Sec(3.5));
    recorder.SetStop(Sec(3.5));
    // A zero-length span at 3.5 s over keys at 0 to 5 s gives first index 3 and last index 4, the
    // keys on either side of the point.
    EXPECT_EQ(recorder.FirstKeyIndexInSpan(curve), 3);
    EXPECT_EQ(recorder.LastKeyIndexInSpan(curve), 4);
    // A keyless curve gives -1.
    EXPECT_EQ(recorder.FirstKeyIndexInSpan(Curve()), -1);
    recorder.SetStart(Sec(-10));
    recorder.SetStop(Sec(10));
    // A span of -10 to 10 s covers every key, 0 to 5.
    EXPECT_EQ(recorder.FirstKeyIndexInSpan(curve), 0);
    EXPECT_EQ(recorder.LastKeyIndexInSpan(curve), 5);

    // Every key-curve filter starts with the infinite span.
    std::unique_ptr<KeyCurveFilter> filters[] = {std::make_unique<KeyCurveFilterUnroll>(),
                                                 std::make_unique<KeyCurveFilterGimbalKiller>(),
                                                 std::make_unique<KeyCurveFilterKeySync>()};
    // Each filter is default-built, so Start and Stop show the initial span.
    for (const auto& filter : filters)
    {
        EXPECT_EQ(filter->Start(), TimeValue::MinusInfinite()) << filter->DisplayName();
        EXPECT_EQ(filter->Stop(), TimeValue::Infinite()) << filter->DisplayName();
    }

    // The settings defaults are pinned to exact values.
    EXPECT_EQ(CurveFilterSettings::ReaderRotationFilter(), 2);
    EXPECT_TRUE(CurveFilterSettings::ReaderKeyReduction());
    EXPECT_EQ(CurveFilterSettings::UnrollQuality(), 0.25);
    EXPECT_FALSE(CurveFilterSettings::UnrollPathTest());
    EXPECT_EQ(CurveFilterSettings::LegacyMergePeriod(), TimeValue(1539538600));
    EXPECT_TRUE(CurveFilterSettings::ReaderKeepOneKey());
    EXPECT_EQ(CurveFilterSettings::ReaderPrecisionT(), 5e-13);
    EXPECT_EQ(CurveFilterSettings::ReaderPrecisionR(), 0.0005);
    EXPECT_EQ(CurveFilterSettings::ReaderPrecisionS(), 5e-13);
    EXPECT_EQ(CurveFilterSettings::ReaderPrecisionOther(), 5e-13);

    TreeOwner warp(Leaf("warp"));
    TimeWarpMap map;
    // Id -7 maps to the warp tree.
    map.Insert(TimeWarpKey(-7), warp.tree);
    {
        // While the scope lives, its map answers lookups in both directions; an unknown id gives
        // null.
        TimeWarpRegistryScope scope(&map);
        EXPECT_EQ(TimeWarpOfId(-7), warp.tree);
        EXPECT_EQ(TimeWarpOfId(7), nullptr);
        int32_t id = 0;
        EXPECT_TRUE(IdOfTimeWarp(warp.tree, id));
        EXPECT_EQ(id, -7);
    }
    // The scope took the table out again.
    EXPECT_EQ(TimeWarpRegistry(), nullptr);
    // After the scope ends, the registry is null and the id no longer resolves.
    EXPECT_EQ(TimeWarpOfId(-7), nullptr);
}

TEST_F(CurveFilterTest, UnrollMakesRotationsContinuous)
{
    struct Case
    {
        std::vector<std::pair<double, float>> x;
        std::vector<float> unrolled;
        bool pathTest;
    };
    // A jump from 170 to -170 becomes 190 with or without the path test. 350 and 355 come out as
    // -10 and -5, both moved by 360.
    const Case cases[] = {
        {{{0, 170}, {1, -170}, {2, 170}}, {170, 190, 170}, false},
        {{{0, 170}, {1, -170}, {2, 170}}, {170, 190, 170}, true},
        {{{0, 350}, {1, 355}}, {-10, -5}, false},
    };
    for (const Case& c : cases)
    {
        // X starts empty and gets the row's keys; Y and Z hold a single key at 0.
        FbxAnimCurve* curves[3] = {Curve(), Keys({{0, 0}}), Keys({{0, 0}})};
        for (auto [seconds, value] : c.x)
            AddKeys(*curves[0]->KeyCurve(), {{seconds, value}});
        CurveFilterUnroll unroll;
        unroll.SetPathTest(c.pathTest);
        KitStatus status;
        // The status text is printed only if the run fails.
        EXPECT_TRUE(unroll.RunOnCurves(curves, 3, &status)) << status.MessageText();
        EXPECT_EQ(Values(curves[0]), c.unrolled);
    }

    // One key in the span: nothing changes.
    FbxAnimCurve* curves[3] = {Keys({{0, 350}, {1, 355}}), Keys({{0, 0}}), Keys({{0, 0}})};
    CurveFilterUnroll unroll;
    // The span holds only the key at 1 s, so nothing is unrolled.
    unroll.SetStart(Sec(1));
    unroll.SetStop(Sec(1));
    EXPECT_TRUE(unroll.RunOnCurves(curves, 3, nullptr));
    EXPECT_EQ(Values(curves[0]), (std::vector<float>{350, 355}));

    // X without keys gets Y's key times first.
    FbxAnimCurve* partial[3] = {Curve(), Keys({{0, 0}, {1, 10}}), Keys({{0, 0}})};
    CurveFilterUnroll second;
    // X has no keys; the run gives it Y's two key times.
    EXPECT_TRUE(second.RunOnCurves(partial, 3, nullptr));
    EXPECT_EQ(partial[0]->KeyTotal(), 2);

    // The node form: a rotation node with three curves.
    FbxNode* node = Node("node");
    FbxAnimCurveNode* rotation = FbxAnimCurveNode::CreateForProperty(node->lclRotation, scene);
    rotation->AttachCurve(Keys({{0, 350}, {1, 355}}), 0, false);
    KitStatus status;
    EXPECT_FALSE(unroll.IsUsefulForNode(rotation, &status));
    // With only X attached the node is not useful, and this text explains why.
    EXPECT_STREQ(status.MessageText(), "Number of animation curves is not 3");
    rotation->AttachCurve(Keys({{0, 0}}), 1, false);
    rotation->AttachCurve(Keys({{0, 0}}), 2, false);
    CurveFilterUnroll onNode;
    EXPECT_TRUE(onNode.RunOnNode(rotation, &status));
    // X is read back through the node's channel property after all three curves are attached.
    EXPECT_EQ(Values(rotation->CurveOnChannelProperty(0, 0)), (std::vector<float>{-10, -5}));
    // No channel tree remains on the node after the run.
    EXPECT_EQ(rotation->ChannelTree(true), nullptr);
    FbxAnimCurveNode* translation =
        FbxAnimCurveNode::CreateForProperty(node->lclTranslation, scene);
    translation->AttachCurve(Keys({{0, 1}}), 0, false);
    // A translation node is refused.
    EXPECT_FALSE(onNode.RunOnNode(translation, &status));
    EXPECT_STREQ(status.MessageText(), "Not an Euler rotation node");
}

TEST_F(CurveFilterTest, KeyCurveUnrollAndGimbalFlips)
{
    AnimKeyCurve* x = AnimKeyCurve::Create();
    AnimKeyCurve* y = AnimKeyCurve::Create();
    AnimKeyCurve* z = AnimKeyCurve::Create();
    AddKeys(*x, {{0, 170}, {1, -170}, {2, 170}});
    AddKeys(*y, {{0, 0}, {1, 0}, {2, 0}});
    AddKeys(*z, {{0, 0}, {1, 0}, {2, 0}});
    AnimKeyCurve* three[3] = {x, y, z};
    KeyCurveFilterUnroll unroll;
    // The key-level unroll gives the same 190 as the curve-level one.
    EXPECT_TRUE(unroll.RunOnKeyCurves(three, 3));
    EXPECT_FLOAT_EQ(x->KeyValue(1), 190.0f);
    // A lone curve is refused; the status says only rotation nodes are handled.
    EXPECT_FALSE(unroll.RunOnKeyCurve(x));
    EXPECT_STREQ(unroll.Status().MessageText(), "Works only on rotation CurveNodes");

    // Keys 1/2000 s apart: too close to split, whatever the rotation.
    struct Case
    {
        // keys is the count X should end with, or -1 to check smoothness of the added keys
        // instead.
        double gap;
        float angle;
        int keys;
    };
    // A 90 degree turn over 0.0005 s keeps its two keys. Over 0.1 s, keys are added so that no
    // step reaches sqrt(75), about 8.66 degrees. A 5 degree turn stays at two keys.
    const Case cases[] = {{0.0005, 90, 2}, {0.1, 90, -1}, {0.1, 5, 2}};
    for (const Case& c : cases)
    {
        // The same three curves are emptied so each case starts from nothing.
        for (AnimKeyCurve* curve : three)
            curve->ClearKeys();
        AddKeys(*x, {{0, 0}, {c.gap, c.angle}});
        AddKeys(*y, {{0, 0}, {c.gap, 0}});
        AddKeys(*z, {{0, 0}, {c.gap, 0}});
        KeyCurveFilterGimbalKiller gimbal;
        ASSERT_TRUE(gimbal.RunOnKeyCurves(three, 3)) << gimbal.Status().MessageText();
        if (c.keys >= 0)
        {
            EXPECT_EQ(x->KeyCount(), c.keys);
            continue;
        }
        EXPECT_GT(x->KeyCount(), 2);
        for (int k = 1; k < x->KeyCount(); ++k)
        {
            const double dx = x->KeyValue(k) - x->KeyValue(k - 1);
            EXPECT_LT(dx * dx, 75.0) << k;
        }
        // The added keys still end on the target angle.
        EXPECT_FLOAT_EQ(x->KeyValue(x->KeyCount() - 1), c.angle);
    }
    for (AnimKeyCurve* curve : three)
        AnimKeyCurve::Destroy(curve);
}

TEST_F(CurveFilterTest, RotationFiltersReadOnlySynchronisedKeys)
{
    // Without synchronisation first, curves of different keys are refused, not read past.
    TreeOwner rotation(channeltest::Rotation({{0, 0}, {1, 90}, {2, 180}}, {{0, 0}}, {{0, 0}}));
    KeyCurveFilterGimbalKiller gimbal;
    gimbal.SetSynchronizeFirst(false);
    EXPECT_FALSE(gimbal.RunOnChannelNode(rotation.tree, true));
    EXPECT_STREQ(gimbal.Status().MessageText(), "Keys are not synchronized");
    // Refusal leaves X's three keys as they were.
    EXPECT_EQ(rotation->ChildAt(0)->KeyCurve()->KeyCount(), 3);

    // The unrolls synchronise the span only: a key of Y before it shifts Y's keys against X's.
    FbxAnimCurve* shifted[3] = {Keys({{0, 350}, {1, 355}, {2, 5}}),
                                Keys({{-5, 0}, {0, 0}, {1, 0}, {2, 0}}),
                                Keys({{0, 0}, {1, 0}, {2, 0}})};
    CurveFilterUnroll unroll;
    unroll.SetStart(Sec(0));
    unroll.SetStop(Sec(2));
    KitStatus status;
    EXPECT_FALSE(unroll.RunOnCurves(shifted, 3, &status));
    EXPECT_STREQ(status.MessageText(), "Keys are not synchronized");
    // Refusal leaves X's values unchanged.
    EXPECT_EQ(Values(shifted[0]), (std::vector<float>{350, 355, 5}));
    AnimKeyCurve* storages[3] = {shifted[0]->KeyCurve(), shifted[1]->KeyCurve(),
                                 shifted[2]->KeyCurve()};
    KeyCurveFilterUnroll keyUnroll;
    keyUnroll.SetStart(Sec(0));
    keyUnroll.SetStop(Sec(2));
    // The key-level unroll refuses the same offset curves.
    EXPECT_FALSE(keyUnroll.RunOnKeyCurves(storages, 3));
    EXPECT_STREQ(keyUnroll.Status().MessageText(), "Keys are not synchronized");

    // Keys a file puts far apart could take keys every 1/1200 s between them: refused before
    // any is made.
    TreeOwner far(
        channeltest::Rotation({{0, 0}, {1e8, 179}}, {{0, 0}, {1e8, 179}}, {{0, 0}, {1e8, 0}}));
    KeyCurveFilterGimbalKiller bounded;
    EXPECT_FALSE(bounded.RunOnChannelNode(far.tree, true));
    EXPECT_STREQ(bounded.Status().MessageText(), "Bad interval");
    // X still has its two keys, so nothing was inserted before the refusal.
    EXPECT_EQ(far->ChildAt(0)->KeyCurve()->KeyCount(), 2);
    // Ten minutes apart are fine.
    TreeOwner hour(
        channeltest::Rotation({{0, 0}, {600, 179}}, {{0, 0}, {600, 179}}, {{0, 0}, {600, 0}}));
    // The same filter object accepts keys 600 s apart.
    EXPECT_TRUE(bounded.RunOnChannelNode(hour.tree, true));
}

TEST_F(CurveFilterTest, KeySynchronisation)
{
    FbxAnimCurve* a = Keys({{0, 0}, {1, 10}});
    FbxAnimCurve* b = Keys({{0.5, 3}});
    FbxAnimCurve* both[2] = {a, b};
    CurveFilterKeySync sync;
    KitStatus status;
    // IsUsefulForCurves returns true and still leaves a status text giving the reason.
    EXPECT_TRUE(sync.IsUsefulForCurves(both, 2, &status));
    EXPECT_STREQ(status.MessageText(), "Key count is different in the Curves to be filtered");
    EXPECT_TRUE(sync.RunOnCurves(both, 2, &status));
    // Both curves end with keys at 0, 0.5 and 1 s.
    ExpectSeconds(Seconds(a->KeyCurve()), {0, 0.5, 1});
    ExpectSeconds(Seconds(b->KeyCurve()), {0, 0.5, 1});
    // a's new key at 0.5 s takes the linear value halfway from 0 to 10, that is 5.
    EXPECT_NEAR(a->ValueOfKey(1), 5.0f, 1e-5);
    EXPECT_EQ(b->ValueOfKey(0), 3.0f);
    // b's added keys take its single value, 3, at both ends.
    EXPECT_EQ(b->ValueOfKey(2), 3.0f);
    // Once synchronised, running again is not useful.
    EXPECT_FALSE(sync.IsUsefulForCurves(both, 2, &status));

    FbxAnimCurve* c = Keys({{0, 0}, {1, 10}});
    FbxAnimCurve* d = Keys({{0.5, 3}});
    FbxAnimCurve* pair[2] = {c, d};
    CurveFilterKeySync inner;
    inner.SetStart(Sec(0.2));
    inner.SetStop(Sec(0.8));
    EXPECT_TRUE(inner.RunOnCurves(pair, 2, nullptr));
    // With a span of 0.2 to 0.8 s, c gains the 0.5 s key inside the span. d gains nothing, since
    // c's keys at 0 and 1 s lie outside it.
    ExpectSeconds(Seconds(c->KeyCurve()), {0, 0.5, 1});
    ExpectSeconds(Seconds(d->KeyCurve()), {0.5});
    // One curve alone has nothing to synchronise with; this gives false and the no-change text.
    EXPECT_FALSE(inner.RunOnCurves(pair, 1, &status));
    EXPECT_STREQ(status.MessageText(), "No key were changed by filter");

    // Twenty children are taken, twenty-one refused.
    for (int children : {20, 21})
    {
        TreeOwner node(AnimCurveChannelNode::Create("n", "n", nullptr));
        for (int i = 0; i < children; ++i)
            node->AppendChild(Leaf("c", {{double(i), 1}}));
        KeyCurveFilterKeySync keySync;
        EXPECT_EQ(keySync.IsUsefulForChannelNode(node.tree, true), children == 20);
        EXPECT_EQ(keySync.RunOnChannelNode(node.tree, true), children == 20);
        if (children == 20)
            EXPECT_EQ(node->ChildAt(7)->KeyCurve()->KeyCount(), 20);
        else
            EXPECT_STREQ(keySync.Status().MessageText(),
                         "Curve count is too high. No support above 20 curves");
    }
}

TEST_F(CurveFilterTest, ResampleTimeShiftAndScale)
{
    FbxAnimCurve* curve = Keys({{0, 0}, {1, 1}});
    CurveFilterResample resample;
    resample.SetPeriod(TimeValue::FromSeconds(0.3));
    KitStatus status;
    EXPECT_TRUE(resample.RunOnCurve(curve, &status)) << status.MessageText();
    // A 0.3 s period over 0 to 1 s gives samples at 0, 0.3, 0.6 and 0.9, plus the final key at 1.
    ExpectSeconds(Seconds(curve->KeyCurve()), {0, 0.3, 0.6, 0.9, 1});

    FbxAnimCurve* snapped = Keys({{0, 0}, {1, 1}});
    resample.SetStart(Sec(0.25));
    resample.SetPeriod(TimeValue::FromSeconds(0.1));
    resample.SetSnapToPeriod(true);
    EXPECT_TRUE(resample.RunOnCurve(snapped, &status));
    // With snapping, the first sample after the 0.25 s start lands at 0.3, a multiple of the 0.1
    // period.
    EXPECT_NEAR(snapped->TimeOfKey(1).ToSeconds(), 0.3, 1e-9);

    struct Refusal
    {
        TimeValue period;
        const char* message;
    };
    // A zero period is refused as bad. A one-tick period over one second is refused as too many
    // samples.
    const Refusal refusals[] = {{TimeValue(0), "Bad period"}, {TimeValue(1), "Too many samples"}};
    for (const Refusal& r : refusals)
    {
        CurveFilterResample tiny;
        tiny.SetPeriod(r.period);
        EXPECT_FALSE(tiny.RunOnCurve(Keys({{0, 0}, {1, 1}}), &status));
        EXPECT_STREQ(status.MessageText(), r.message);
    }
    CurveFilterResample noKeys;
    EXPECT_FALSE(noKeys.RunOnCurve(Curve(), &status));
    // A keyless curve gives no interval to resample.
    EXPECT_STREQ(status.MessageText(), "Bad interval");

    TimeShiftAndScaleFilter shift;
    // A default shift changes nothing, so the run returns false.
    EXPECT_FALSE(shift.RunOnCurve(curve, &status));
    EXPECT_STREQ(status.MessageText(), "No key were changed by filter");
    const TimeValue tenFrames = TimeValue::FromFrameNumber(10);
    shift.SetTimeOffset(tenFrames);
    EXPECT_TRUE(shift.RunOnCurve(curve, &status));
    // The first key, at 0 s, moves to exactly ten frames.
    EXPECT_EQ(curve->TimeOfKey(0), tenFrames);
    EXPECT_FALSE(shift.RunOnCurve(Curve(), &status));
    EXPECT_STREQ(status.MessageText(), "No key to be filtered");
    // Shifted past the end of time, keys hold there instead of wrapping round.
    FbxAnimCurve* late = Keys({{1e8, 1}});
    // This offset pushes a key at 1e8 s past the largest tick value.
    shift.SetTimeOffset(TimeValue(TimeValue::InfiniteTicks - 1));
    EXPECT_TRUE(shift.RunOnCurve(late, nullptr));
    EXPECT_EQ(late->TimeOfKey(0), TimeValue::Infinite());

    // Value scaling by -1 negates values and the slopes of user keys.
    FbxAnimCurve* cubic = Curve();
    // User-break cubic keys keep the slopes they are given.
    AddKeys(*cubic->KeyCurve(), {{0, 1}, {1, 2}, {2, 4}}, KeyFlags::kCubic, KeyFlags::kUserBreak);
    cubic->SetRightDerivativeOfKey(1, 3.0f);
    CurveFilterScale scale;
    // The default factor leaves the values as they are, so the run is refused with this prefixed
    // text.
    EXPECT_FALSE(scale.RunOnCurve(cubic, &status));
    EXPECT_STREQ(status.MessageText(), "FilterScale, No key were changed by filter");
    scale.SetFactor(-1.0);
    // The slope is read before scaling, so it can be compared afterwards.
    const float slope = cubic->RightDerivativeOfKey(1);
    EXPECT_TRUE(scale.RunOnCurve(cubic, &status));
    EXPECT_EQ(Values(cubic), (std::vector<float>{-1, -2, -4}));
    EXPECT_NEAR(cubic->RightDerivativeOfKey(1), -slope, 1e-4);
}

TEST_F(CurveFilterTest, ScaleCompensation)
{
    struct Case
    {
        float parent;
        float expected;
    };
    // Child value 6 over parent 2 gives 3. A parent of 1 leaves 6. A parent of 0 gives 6e6, which
    // equals 6 divided by 1e-6.
    const Case cases[] = {{2.0f, 3.0f}, {0.0f, 6e6f}, {1.0f, 6.0f}};
    for (const Case& c : cases)
    {
        FbxAnimCurve* child = Keys({{0, 6}, {1, 6}});
        FbxAnimCurve* parent = Keys({{0, c.parent}, {1, c.parent}});
        FbxAnimCurve* pair[2] = {child, parent};
        CurveFilterScaleCompensate compensate;
        KitStatus status;
        // Resamples at 30 samples a second.
        EXPECT_TRUE(compensate.Run(pair, 2, 30.0, &status)) << status.MessageText();
        // Resampled at 30 per second from 0 to 1 s.
        EXPECT_EQ(child->KeyTotal(), 31);
        // Key 10 is at 1/3 s, checked to one part in a million of the expected value.
        EXPECT_NEAR(child->ValueOfKey(10), c.expected, c.expected * 1e-6) << c.parent;
        // A single curve is refused.
        EXPECT_FALSE(compensate.Run(pair, 1, 30.0, &status));
        EXPECT_STREQ(status.MessageText(), "This filter only works on 2 curves");
    }
}

TEST_F(CurveFilterTest, EveryStatusTextAsSpelt)
{
    FbxNode* node = Node("node");
    FbxAnimCurveNode* keyless = FbxAnimCurveNode::CreateForProperty(node->lclRotation, scene);
    FbxAnimCurve* keyed = Keys({{0, 1}, {1, 2}});
    FbxAnimCurve* unsynced[2] = {Keys({{0, 1}, {1, 2}}), Keys({{0, 1}, {2, 2}})};
    FbxAnimCurve* empties[3] = {Curve(), Curve(), Curve()};
    FbxAnimCurve* withNull[3] = {keyed, nullptr, keyed};
    TreeOwner twoChildren(AnimCurveChannelNode::Create("R", "R", nullptr));
    twoChildren->AppendChild(Leaf("X"));
    twoChildren->AppendChild(Leaf("Y"));
    TreeOwner translation(channeltest::Translation({{0, 1}}, {{0, 1}}, {{0, 1}}));
    TreeOwner keylessRotation(channeltest::Rotation());
    AnimKeyCurve* one = keyed->KeyCurve();

    using Check = std::function<std::string()>;
    // Wraps a call that writes a KitStatus into a Check that runs it on a fresh status and returns
    // the status text.
    auto curveLevel = [](auto run)
    {
        return [run]
        {
            KitStatus status;
            run(status);
            return std::string(status.MessageText());
        };
    };
    // Key-level calls already return the text from the filter's own Status().
    auto keyLevel = [](auto makeAndRun) { return Check(makeAndRun); };
    struct Row
    {
        const char* expected;
        Check check;
    };
    // The texts differ between levels: the curve-level no-change text says "key", the key-level
    // one says "keys". "No key to be filtered" and "No keys" each come from two different filters.
    const Row rows[] = {
        {"Unknown error",
         curveLevel([&](KitStatus& s) { CurveFilterUnroll().IsUsefulForCurves(empties, 2, &s); })},
        {"At least one of the 3 channels should have one or more animation keys",
         curveLevel([&](KitStatus& s) { CurveFilterUnroll().RunOnNode(keyless, &s); })},
        {"Number of animation curves is not 3",
         curveLevel([&](KitStatus& s) { CurveFilterUnroll().RunOnCurves(empties, 2, &s); })},
        {"Not enough animation curves found",
         curveLevel([&](KitStatus& s) { CurveFilterUnroll().RunOnCurves(withNull, 3, &s); })},
        {"No keys",
         curveLevel([&](KitStatus& s) { CurveFilterUnroll().RunOnCurves(empties, 3, &s); })},
        {"Keys are not synchronized",
         curveLevel([&](KitStatus& s)
                    { CurveFilterKeySync().IsUsefulForCurves(unsynced, 2, &s); })},
        {"No key were changed by filter",
         curveLevel([&](KitStatus& s) { CurveFilterKeySync().RunOnCurves(unsynced, 1, &s); })},
        {"FilterScale, No key were changed by filter",
         curveLevel([&](KitStatus& s) { CurveFilterScale().RunOnCurve(keyed, &s); })},
        {"This filter only works on 2 curves",
         curveLevel([&](KitStatus& s) { CurveFilterScaleCompensate().RunOnCurve(keyed, &s); })},
        {"No key to be filtered", curveLevel(
                                      [&](KitStatus& s)
                                      {
                                          TimeShiftAndScaleFilter shift;
                                          // A scale of 2 makes the transform non-identity, as with
                                          // the offset earlier, so the empty curve is what causes
                                          // the refusal.
                                          shift.SetTimeScale(2.0);
                                          shift.RunOnCurve(empties[0], &s);
                                      })},
        {"No keys were changed by filter", keyLevel(
                                               [&]
                                               {
                                                   KeyCurveFilterKeySync sync;
                                                   // One keyed curve on its own gives the key-level
                                                   // sync nothing to change.
                                                   sync.RunOnKeyCurve(one);
                                                   return std::string(sync.Status().MessageText());
                                               })},
        {"Works only on rotation CurveNodes",
         keyLevel(
             [&]
             {
                 KeyCurveFilterUnroll unroll;
                 // A translation tree is refused by the key-level unroll.
                 unroll.RunOnChannelNode(translation.tree, true);
                 return std::string(unroll.Status().MessageText());
             })},
        {"No key to be filtered", keyLevel(
                                      [&]
                                      {
                                          KeyCurveFilterUnroll unroll;
                                          // A rotation tree with no keys is refused.
                                          unroll.RunOnChannelNode(keylessRotation.tree, true);
                                          return std::string(unroll.Status().MessageText());
                                      })},
        {"Need 3 KFCurve to apply a gimble killer filter", keyLevel(
                                                               [&]
                                                               {
                                                                   KeyCurveFilterGimbalKiller g;
                                                                   // The gimbal killer needs three key curves, not one.
                                                                   g.RunOnKeyCurve(one);
                                                                   return std::string(
                                                                       g.Status().MessageText());
                                                               })},
        {"CurveNode does not have 3 childs", keyLevel(
                                                 [&]
                                                 {
                                                     KeyCurveFilterGimbalKiller g;
                                                     // A node with only two children is refused.
                                                     g.RunOnChannelNode(twoChildren.tree, true);
                                                     return std::string(g.Status().MessageText());
                                                 })},
        {"Not a Rotation node", keyLevel(
                                    [&]
                                    {
                                        KeyCurveFilterGimbalKiller g;
                                        // A translation tree is not accepted as a rotation.
                                        g.RunOnChannelNode(translation.tree, true);
                                        return std::string(g.Status().MessageText());
                                    })},
        {"No keys", keyLevel(
                        [&]
                        {
                            KeyCurveFilterGimbalKiller g;
                            // A rotation tree with three keyless children is refused for having no
                            // keys.
                            g.RunOnChannelNode(keylessRotation.tree, true);
                            return std::string(g.Status().MessageText());
                        })},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.check(), row.expected);
}
