/*
 * Checks how kit::AnimKeyCurve turns keys into values. It covers interpolation for each key kind,
 * extrapolation before and after the keys, slope rules for auto, clamped and weighted keys, index
 * search, the value cache, and the per-segment control values that hinted sampling keeps. Many
 * tests compare a curve sampled with a hint against a copy evaluated from scratch, so any state
 * kept between calls must reproduce the full walk exactly. Allocator hooks in the anonymous
 * namespace count heap use while a LiveHeap exists, which lets one test measure what the kept
 * controls cost.
 */
#include "KeyCurveTestKit.h"

#include <gtest/gtest.h>

#include "foundation/KitMemory.h"

#include <malloc.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>

using namespace kit;
using namespace keytest;

namespace
{

// Pre and post extrapolation settings for one case. The defaults hold the end keys with no
// repeats.
struct Extrapolation
{
    int32_t preType = kExtrapolateConstant;
    uint32_t preCount = 0;
    int32_t postType = kExtrapolateConstant;
    uint32_t postCount = 0;
};

// Applies all four settings and returns the curve, so a case can build and configure it in one
// expression.
CurvePtr WithExtrapolation(CurvePtr curve, const Extrapolation& e)
{
    curve->SetPreExtrapolationType(e.preType);
    curve->SetPreExtrapolationCount(e.preCount);
    curve->SetPostExtrapolationType(e.postType);
    curve->SetPostExtrapolationCount(e.postCount);
    return curve;
}

// 0 at 0 s to 10 at 1 s, linear.
CurvePtr Ramp()
{
    return CurveOf({{0, 0.0f, kLinearKey}, {1, 10.0f, kLinearKey}});
}

// The repeat count the cases use for no limit.
constexpr uint32_t kUnlimited = 0xffffffffu;

// The bytes the kit's allocator holds, and the blocks it handed out, while a LiveHeap exists.
int64_t gLiveBytes = 0;
int gBlocksTaken = 0;

// Counts the allocator's real block size rather than the requested size, so frees and reallocs
// balance. A null block counts as 0.
int64_t BlockBytes(void* block)
{
    return block ? int64_t(malloc_usable_size(block)) : 0;
}
void* LiveMalloc(size_t size)
{
    void* block = std::malloc(size);
    gLiveBytes += BlockBytes(block);
    gBlocksTaken += block != nullptr;
    return block;
}
void* LiveCalloc(size_t count, size_t size)
{
    void* block = std::calloc(count, size);
    gLiveBytes += BlockBytes(block);
    gBlocksTaken += block != nullptr;
    return block;
}
// A successful realloc adjusts the total by the size difference and counts as a block taken, even
// if the block did not move. On failure the old block stays and nothing is counted.
void* LiveRealloc(void* block, size_t size)
{
    const int64_t before = BlockBytes(block);
    void* moved = std::realloc(block, size);
    if (moved)
    {
        gLiveBytes += BlockBytes(moved) - before;
        ++gBlocksTaken;
    }
    return moved;
}
void LiveFree(void* block)
{
    // Subtracts before freeing, because the size can no longer be read afterwards.
    gLiveBytes -= BlockBytes(block);
    std::free(block);
}

// Routes the kit's allocation hooks through the counters for its lifetime and restores the runtime
// functions when destroyed. Blocks freed after it ends are not subtracted.
struct LiveHeap
{
    LiveHeap()
    {
        MemoryHooks::SetMalloc(LiveMalloc);
        MemoryHooks::SetCalloc(LiveCalloc);
        MemoryHooks::SetRealloc(LiveRealloc);
        MemoryHooks::SetFree(LiveFree);
    }
    ~LiveHeap()
    {
        MemoryHooks::SetMalloc(MemoryHooks::RuntimeMalloc());
        MemoryHooks::SetCalloc(MemoryHooks::RuntimeCalloc());
        MemoryHooks::SetRealloc(MemoryHooks::RuntimeRealloc());
        MemoryHooks::SetFree(MemoryHooks::RuntimeFree());
    }
};

// Cubic auto keys a second apart with values that vary, all with the default attribute.
CurvePtr LongCubicCurve(int keys)
{
    // AppendKey gives each key the default attribute. Values cycle from 0 to 6, so neighbouring
    // segment slopes differ.
    CurvePtr curve = NewCurve();
    for (int k = 0; k < keys; ++k)
        curve->AppendKey(Sec(k), float(k % 7));
    return curve;
}

} // namespace

// Each case builds a curve, sets extrapolation and checks one value within 2e-4. On the 0-to-10
// ramp, relative extrapolation adds 10 per cycle: 1.5 s gives 15, and with count 2 it stops at 3
// s, so 5 s gives 30. Repetition with count 2 maps -0.25 s to 0.75 s (7.5) and holds 0 from -2 s
// back. Mirror maps -0.25 s to 0.25 s (2.5) and -1.25 s to 0.75 s (7.5). Keep slope with count 2
// reaches -20 at -5 s.
TEST(KeyEvaluation, InterpolationAndExtrapolationCases)
{
    struct Case
    {
        const char* name;
        std::function<CurvePtr()> make;
        Extrapolation extrapolation;
        double seconds;
        float expected;
    };
    // Three keys, 0, 10 and 0, at 0, 1 and 2 s; the tension goes in word 0 of the first two keys.
    const auto hill = [](uint32_t flags, float tension) {
        return CurveOf({{0, 0.0f, flags, tension}, {1, 10.0f, flags, tension}, {2, 0.0f, flags}});
    };
    // The auto hill has end slope 10 at key 0 and a flat top, so control values 0, 10/3, 10, 10
    // give (0 + 10 + 30 + 10) / 8 = 6.25 at 0.5 s. Full TCB tension also flattens key 0, giving
    // (30 + 10) / 8 = 5. The user key with slope 6 gives control values 0, 2, 10, 10, which yield
    // 5.75 at 0.5 s and 2.40625 at 0.25 s. A single key gives its own value under any
    // extrapolation.
    const Case cases[] = {
        {"linear midpoint", Ramp, {}, 0.5, 5.0f},
        {"constant before", Ramp, {}, -1.0, 0.0f},
        {"constant after", Ramp, {}, 2.0, 10.0f},
        {"relative unlimited", Ramp, {1, 0, kExtrapolateRelative, kUnlimited}, 1.5, 15.0f},
        {"relative before", Ramp, {kExtrapolateRelative, kUnlimited, 1, 0}, -0.5, -5.0f},
        {"relative count 2", Ramp, {1, 0, kExtrapolateRelative, 2}, 5.0, 30.0f},
        {"repetition", Ramp, {kExtrapolateRepetition, 2, 1, 0}, -0.25, 7.5f},
        {"repetition second", Ramp, {kExtrapolateRepetition, 2, 1, 0}, -1.5, 5.0f},
        {"repetition ends", Ramp, {kExtrapolateRepetition, 2, 1, 0}, -2.0, 0.0f},
        {"repetition ended", Ramp, {kExtrapolateRepetition, 2, 1, 0}, -2.5, 0.0f},
        {"repetition after", Ramp, {1, 0, kExtrapolateRepetition, kUnlimited}, 7.25, 2.5f},
        {"mirror before", Ramp, {kExtrapolateMirror, kUnlimited, 1, 0}, -0.25, 2.5f},
        {"mirror second", Ramp, {kExtrapolateMirror, kUnlimited, 1, 0}, -1.25, 7.5f},
        {"mirror after", Ramp, {1, 0, kExtrapolateMirror, kUnlimited}, 1.25, 7.5f},
        {"keep slope held", Ramp, {kExtrapolateKeepSlope, 0, 1, 0}, -1.0, 0.0f},
        {"keep slope on", Ramp, {kExtrapolateKeepSlope, kUnlimited, 1, 0}, -1.0, -10.0f},
        {"keep slope 2", Ramp, {kExtrapolateKeepSlope, 2, 1, 0}, -5.0, -20.0f},
        {"keep slope after", Ramp, {1, 0, kExtrapolateKeepSlope, kUnlimited}, 3.0, 30.0f},
        {"unknown kind holds", Ramp, {0, kUnlimited, 7, kUnlimited}, 2.5, 10.0f},
        {"unknown kind before", Ramp, {0, kUnlimited, 7, kUnlimited}, -2.5, 0.0f},
        {"constant standard",
         [] { return CurveOf({{0, 1.0f, kConstantKey}, {1, 3.0f, kConstantKey}}); }, {}, 0.5,
         1.0f},
        {"constant next",
         [] {
             // Key 0 has kConstantNext, so between the keys the value is key 1's 3, but at key 0's
             // own time it is still 1.
             return CurveOf({{0, 1.0f, kConstantKey | KeyFlags::kConstantNext},
                             {1, 3.0f, kConstantKey}});
         },
         {}, 0.5, 3.0f},
        {"constant next at key",
         [] {
             return CurveOf({{0, 1.0f, kConstantKey | KeyFlags::kConstantNext},
                             {1, 3.0f, kConstantKey}});
         },
         {}, 0.0, 1.0f},
        // Auto keys with bias 0: the end keys follow their one segment, the top is flat.
        {"cubic auto", [&] { return hill(kAutoKey, 0.0f); }, {}, 0.5, 6.25f},
        {"cubic auto time-independent", [&] { return hill(KeyFlags::kDefault, 0.0f); }, {}, 0.5,
         6.25f},
        {"cubic TCB", [&] { return hill(kTcbKey, 0.0f); }, {}, 0.5, 6.25f},
        {"cubic TCB full tension", [&] { return hill(kTcbKey, 1.0f); }, {}, 0.5, 5.0f},
        {"cubic user",
         [] { return CurveOf({{0, 0.0f, kUserKey, 6.0f, 0.0f}, {1, 10.0f, kUserKey}}); }, {},
         0.5, 5.75f},
        {"cubic user quarter",
         [] { return CurveOf({{0, 0.0f, kUserKey, 6.0f, 0.0f}, {1, 10.0f, kUserKey}}); }, {},
         0.25, 2.40625f},
        {"cubic break",
         [] { return CurveOf({{0, 0.0f, kBreakKey, 6.0f, 0.0f}, {1, 10.0f, kBreakKey}}); }, {},
         0.25, 2.40625f},
        {"weighted one third",
         [] {
             // Weighted, but with no weight words set, so it is expected to match the unweighted
             // user case.
             return CurveOf({{0, 0.0f, kUserKey | KeyFlags::kWeightedMask, 6.0f, 0.0f},
                             {1, 10.0f, kUserKey}});
         },
         {}, 0.25, 2.40625f},
        {"single key", [] { return CurveOf({{3, 4.0f}}); }, {kExtrapolateMirror, 5, 2, 5}, -9.0,
         4.0f},
    };
    for (const Case& c : cases)
    {
        CurvePtr curve = WithExtrapolation(c.make(), c.extrapolation);
        EXPECT_NEAR(curve->Evaluate(Sec(c.seconds), nullptr), c.expected, 2e-4) << c.name;
    }
}

TEST(KeyEvaluation, UnknownExtrapolationKindsHoldTheEndKeys)
{
    // The cases label extrapolation kinds 0 and 7 as unknown. Times outside the keys then map to
    // the end indices 0 and 1, not to fractional ones.
    CurvePtr curve = WithExtrapolation(Ramp(), {0, kUnlimited, 7, kUnlimited});
    EXPECT_EQ(curve->TimeToIndex(Sec(-2.5), nullptr), 0.0);
    EXPECT_EQ(curve->TimeToIndex(Sec(2.5), nullptr), 1.0);
}

TEST(KeyEvaluation, AutoBiasZeroAveragesTheNeighbourSlopesOrTakesTheChord)
{
    // Segment slopes 10 and 0 around key 1; the chord from key 0 to key 2 is 10 / 3.
    CurvePtr average = CurveOf({{0, 0.0f, kAutoKey}, {1, 10.0f, kAutoKey}, {3, 10.0f, kAutoKey}});
    // Auto keys with bias 0 take the mean of the neighbouring segment slopes, (10 + 0) / 2 = 5, on
    // both sides.
    EXPECT_FLOAT_EQ(average->LeftSlopeOfKey(1), 5.0f);
    EXPECT_FLOAT_EQ(average->RightSlopeOfKey(1), 5.0f);
    // Default keys take the chord slope from key 0 to key 2 instead, which is 10 over 3 s.
    CurvePtr chord = CurveOf({{0, 0.0f}, {1, 10.0f}, {3, 10.0f}});
    EXPECT_FLOAT_EQ(chord->LeftSlopeOfKey(1), 10.0f / 3.0f);
    EXPECT_FLOAT_EQ(chord->RightSlopeOfKey(1), 10.0f / 3.0f);
    // Bias +-100 takes one neighbour's slope.
    CurvePtr biased = CurveOf({{0, 0.0f, kAutoKey, 0.0f, -100.0f},
                               {1, 10.0f, kAutoKey, 100.0f},
                               {3, 10.0f, kAutoKey}});
    // With these biases, both sides of key 1 take the later segment's slope, 0.
    EXPECT_FLOAT_EQ(biased->LeftSlopeOfKey(1), 0.0f);
    EXPECT_FLOAT_EQ(biased->RightSlopeOfKey(1), 0.0f);
}

TEST(KeyEvaluation, ClampedAutoKeysFlattenAtEqualNeighbours)
{
    // Key 2, at 5.00005, sits right next to key 1's value of 5. A clamped auto key this close to a
    // neighbour's value is expected to go flat.
    const uint32_t clamped = kAutoKey | KeyFlags::kClamp;
    CurvePtr curve = CurveOf({{0, 0.0f, kAutoKey}, {1, 5.0f, kAutoKey}, {2, 5.00005f, clamped},
                              {3, 9.0f, kAutoKey}});
    EXPECT_EQ(curve->LeftSlopeOfKey(2), 0.0f);
    EXPECT_EQ(curve->RightSlopeOfKey(2), 0.0f);
    CurvePtr broken = CurveOf({{0, 0.0f, kAutoKey}, {1, 5.0f, kAutoKey},
                               {2, 5.00005f, clamped | KeyFlags::kBreak}, {3, 9.0f, kAutoKey}});
    // With a break, only the left side flattens, and the right side keeps its rule slope.
    EXPECT_EQ(broken->LeftSlopeOfKey(2), 0.0f);
    EXPECT_NE(broken->RightSlopeOfKey(2), 0.0f);
}

TEST(KeyEvaluation, ProgressiveClampLimitsTheSlope)
{
    const uint32_t progressive = kAutoKey | KeyFlags::kClampProgressive;
    CurvePtr curve = CurveOf({{0, 0.0f}, {1, 1.0f, progressive}, {2, 10.0f}});
    // min(chord 5, 3 x 9, 3 x 1)
    EXPECT_FLOAT_EQ(curve->LeftSlopeOfKey(1), 3.0f);
    // A peak above both neighbours gets slope 0.
    CurvePtr peak = CurveOf({{0, 0.0f}, {1, 10.0f, progressive}, {2, 0.0f}});
    EXPECT_EQ(peak->RightSlopeOfKey(1), 0.0f);
}

TEST(KeyEvaluation, WeightedSegmentsFollowTheirTimeCurve)
{
    // Heavy flat handles on both sides: symmetric about the middle and slower off the keys.
    AnimKeyData start = MakeKey({0, 0.0f, kUserKey | KeyFlags::kWeightedMask});
    // Weight shorts of 6000 on both sides of key 0's segment (right and next-left) read back as
    // 6000 / 9999. The slopes stay 0, so the unweighted control values would be 0, 0, 10, 10.
    start.data.SetShortAt(2, 6000);
    start.data.SetShortAt(3, 6000);
    CurvePtr curve = NewCurve();
    curve->AddKey(start.time, start, nullptr);
    curve->AddKey(Sec(1), MakeKey({1, 10.0f, kUserKey}), nullptr);
    EXPECT_NEAR(curve->Evaluate(Sec(0.5), nullptr), 5.0f, 1e-4);
    const float quarter = curve->Evaluate(Sec(0.25), nullptr);
    // Equal weights on both ends make the curve symmetric about the midpoint, so the 0.25 s and
    // 0.75 s values sum to 10.
    EXPECT_NEAR(quarter + curve->Evaluate(Sec(0.75), nullptr), 10.0f, 1e-3);
    EXPECT_GT(quarter, 0.0f);
    EXPECT_LT(quarter, 1.5625f); // the unweighted value with these slopes
    EXPECT_FLOAT_EQ(curve->RightWeightOfKey(0), 6000 / 9999.0f);
    EXPECT_FLOAT_EQ(curve->LeftWeightOfKey(1), 6000 / 9999.0f);
    // The heavier handles push the change toward the middle, so the slope there is steeper than
    // the chord's 10.
    EXPECT_GT(curve->SlopeAtTime(Sec(0.5), nullptr), 10.0f);
}

TEST(KeyEvaluation, KeysAllAtOneTimeRepeatWithoutDividingByZero)
{
    // Three keys at 1 s make every segment zero-length. Each extrapolation kind must still give
    // the first value before 1 s and the last after it.
    CurvePtr curve = NewCurve();
    for (float value : {0.0f, 5.0f, 10.0f})
        ASSERT_GE(curve->AppendKey(Sec(1), value), 0);
    for (int32_t type : {kExtrapolateRepetition, kExtrapolateMirror, kExtrapolateKeepSlope,
                         kExtrapolateRelative})
    {
        curve->SetPreExtrapolationType(type);
        curve->SetPreExtrapolationCount(kUnlimited);
        curve->SetPostExtrapolationType(type);
        curve->SetPostExtrapolationCount(kUnlimited);
        if (type == kExtrapolateKeepSlope)
            continue; // the end slope of a zero-length segment is not a number
        EXPECT_EQ(curve->Evaluate(Sec(0), nullptr), 0.0f) << type;
        EXPECT_EQ(curve->Evaluate(Sec(2), nullptr), 10.0f) << type;
    }
}

TEST(KeyEvaluation, ExtremeTimesAndCountsStayDefined)
{
    // Keys at extreme tick values are evaluated at the most negative and most positive ticks, for
    // every extrapolation kind from 0 to 6 and for counts including unlimited. Results must stay
    // within the key values, except for keep slope and relative, which may grow past them.
    CurvePtr curve = NewCurve();
    curve->AppendKey(TimeValue(-INT64_MAX), 0.0f);
    curve->AppendKey(TimeValue(0), 1.0f);
    curve->AppendKey(TimeValue(INT64_MAX - 1), 2.0f);
    for (int32_t type = 0; type <= 6; ++type)
    {
        curve->SetPreExtrapolationType(type);
        curve->SetPostExtrapolationType(type);
        for (uint32_t count : {0u, 1u, 0x7fffffffu, kUnlimited})
        {
            curve->SetPreExtrapolationCount(count);
            curve->SetPostExtrapolationCount(count);
            for (int64_t ticks : {INT64_MIN, -INT64_MAX, int64_t(-1), int64_t(0), INT64_MAX})
            {
                const float value = curve->Evaluate(TimeValue(ticks), nullptr);
                if (type != kExtrapolateKeepSlope && type != kExtrapolateRelative)
                {
                    EXPECT_TRUE(value >= 0.0f && value <= 2.0f) << type << " " << ticks;
                }
            }
        }
    }
    // Relative extrapolation with unlimited cycles must give a finite number even at the extreme
    // times.
    CurvePtr ramp = WithExtrapolation(Ramp(), {kExtrapolateRelative, kUnlimited,
                                               kExtrapolateRelative, kUnlimited});
    EXPECT_TRUE(std::isfinite(ramp->Evaluate(TimeValue(INT64_MIN), nullptr)));
    EXPECT_TRUE(std::isfinite(ramp->Evaluate(TimeValue(INT64_MAX - 1), nullptr)));
}

TEST(KeyEvaluation, KeysWithoutARecordEvaluateAsDefaultKeys)
{
    const int64_t ticks[] = {0, TimeValue::TicksPerSecond, 3 * TimeValue::TicksPerSecond};
    const float values[] = {0.0f, 10.0f, 4.0f};
    // SetKeyTimes and SetKeyValues on an empty curve make keys with no attribute record. These
    // must evaluate exactly like AppendKey keys before, between, at and after the keys.
    CurvePtr bare = NewCurve();
    ASSERT_TRUE(bare->SetKeyTimes(ticks, 3));
    ASSERT_TRUE(bare->SetKeyValues(values, 3));
    CurvePtr standard = NewCurve();
    for (int i = 0; i < 3; ++i)
        standard->AppendKey(TimeValue(ticks[i]), values[i]);
    for (double seconds : {-1.0, 0.3, 1.0, 1.7, 2.9, 5.0})
        EXPECT_EQ(bare->Evaluate(Sec(seconds), nullptr),
                  standard->Evaluate(Sec(seconds), nullptr))
            << seconds;
    // Unsharing a key that has no record creates one with the default flags.
    ASSERT_TRUE(bare->UnshareKeyAttr(1));
    EXPECT_EQ(bare->KeyAttrOf(1)->flags, KeyFlags::kDefault);
}

TEST(KeyEvaluation, IndexSearchWalksFromTheHint)
{
    CurvePtr curve = NewCurve();
    // One key per second, each valued at its index, so inside the keys the fractional index equals
    // the time in seconds.
    for (int i = 0; i < 100; ++i)
        curve->AppendKey(Sec(i), float(i));
    int hint = 0;
    // After 10.25 s the hint is 11, the index of the first key after the time; at exactly 3 s the
    // hint is 3.
    EXPECT_DOUBLE_EQ(curve->TimeToFractionalIndex(Sec(10.25), &hint), 10.25);
    EXPECT_EQ(hint, 11);
    EXPECT_DOUBLE_EQ(curve->TimeToFractionalIndex(Sec(3), &hint), 3.0);
    EXPECT_EQ(hint, 3);
    // Outside the keys, the fractional index is half a step past the end (-0.5 or 99.5), with the
    // hint at 0 or at the key count, 100.
    EXPECT_DOUBLE_EQ(curve->TimeToFractionalIndex(Sec(-3), &hint), -0.5);
    EXPECT_EQ(hint, 0);
    EXPECT_DOUBLE_EQ(curve->TimeToFractionalIndex(Sec(300), &hint), 99.5);
    EXPECT_EQ(hint, 100);
    EXPECT_DOUBLE_EQ(curve->TimeToFractionalIndex(Sec(98.5), &hint), 98.5);
    // A negative hint is accepted, and the search still finds 50.5.
    hint = -7;
    EXPECT_DOUBLE_EQ(curve->TimeToIndex(Sec(50.5), &hint), 50.5);
    // An empty curve reports -1.
    EXPECT_EQ(NewCurve()->TimeToIndex(Sec(1), nullptr), -1.0);
    // Indices outside the keys (and NaN) read the end keys.
    EXPECT_EQ(curve->EvaluateAtIndex(-0.5), 0.0f);
    EXPECT_EQ(curve->EvaluateAtIndex(99.5), 99.0f);
    EXPECT_EQ(curve->EvaluateAtIndex(std::nan("")), 0.0f);
}

TEST(KeyEvaluation, SlopesAtTimesAndTheCache)
{
    CurvePtr curve = CurveOf({{0, 0.0f, kUserKey, 6.0f, 0.0f}, {1, 10.0f, kUserKey}});
    // At key 0 the slope is the stored 6.
    EXPECT_FLOAT_EQ(curve->SlopeAtTime(Sec(0), nullptr), 6.0f);
    // B'(0.5) = 0.75 (P1 - P0) + 1.5 (P2 - P1) + 0.75 (P3 - P2) with P = 0, 2, 10, 10.
    EXPECT_NEAR(curve->SlopeAtTime(Sec(0.5), nullptr), 3 * (0.75 * 2 + 1.5 * 8) / 3, 1e-3);
    // Before the first key, with constant extrapolation, the slope is 0.
    EXPECT_EQ(curve->SlopeAtTime(Sec(-1), nullptr), 0.0f);
    EXPECT_EQ(Ramp()->SlopeAtTimeRight(Sec(0.3), nullptr), 10.0f);

    // EvaluateCached stores the time. SetCache then overrides the value, and a key edit drops the
    // cache.
    EXPECT_NEAR(curve->EvaluateCached(Sec(0.5), nullptr), 5.75, 1e-4);
    EXPECT_EQ(curve->CachedTime(), Sec(0.5));
    curve->SetCache(Sec(0.5), 99.0f);
    EXPECT_EQ(curve->EvaluateCached(Sec(0.5), nullptr), 99.0);
    curve->SetKeyAttrWord(0, 0, 0.0f);
    EXPECT_FALSE(curve->HasCache());
}

TEST(KeyEvaluation, BiasAndSlopeConversionsAreInverse)
{
    // For each pair of neighbour slopes and each bias, converting the bias to a slope and back
    // must return the bias within 0.01, on both the left and the right side. Pairs with equal
    // neighbour slopes are skipped.
    for (double previous : {-3.0, 2.0, 7.0})
        for (double next : {-5.0, 1.0, 4.0})
            for (double bias : {-900.0, -300.0, -100.0, 0.0, 50.0, 100.0, 450.0, 800.0})
            {
                if (previous == next)
                    continue;
                float left = float(AnimKeyCurve::BlendSlopes(bias, previous, next));
                EXPECT_NEAR(AnimKeyCurve::BiasForSlope(left, previous, next), bias, 1e-2)
                    << previous << " " << next << " " << bias;
                float right = float(AnimKeyCurve::BlendSlopesRight(bias, previous, next));
                EXPECT_NEAR(AnimKeyCurve::BiasForSlopeRight(right, previous, next), bias, 1e-2)
                    << previous << " " << next << " " << bias;
            }
}

TEST(KeyEvaluation, SegmentExtremaAndVirtualKeys)
{
    // Slope 10 out of key 0 and -10 into key 1 over 2 s give control values 0, 20/3, 20/3, 0. That
    // means one maximum, at 1 s, of (20 + 20) / 8 = 5.
    CurvePtr hill = CurveOf({{0, 0.0f, kUserKey, 10.0f, -10.0f}, {2, 0.0f, kUserKey}});
    TimeValue times[2];
    float values[2];
    ASSERT_EQ(hill->SegmentExtrema(0, times, values), 1);
    EXPECT_NEAR(times[0].ToSeconds(), 1.0, 1e-6);
    EXPECT_NEAR(values[0], 5.0f, 1e-4);
    // A linear segment has no extrema.
    EXPECT_EQ(Ramp()->SegmentExtremaTimes(0, times), 0);

    // Mirror for one cycle before and repetition for two after. Each cycle adds two virtual keys
    // because it shares its end key, so the count is 3 + 3 × 2 = 9.
    CurvePtr curve = WithExtrapolation(
        CurveOf({{0, 0.0f}, {1, 1.0f}, {2, 2.0f}}),
        {kExtrapolateMirror, 1, kExtrapolateRepetition, 2});
    ASSERT_EQ(curve->VirtualKeyCount(), 3 + 3 * 2);
    // The mirrored cycle reads keys 2 and 1 before the real 0, 1, 2, and the repetitions read 1, 2
    // twice.
    const int expected[] = {2, 1, 0, 1, 2, 1, 2, 1, 2};
    const VirtualKeyRegion regions[] = {kPreRepetition, kPreRepetition, kRealKeys, kRealKeys,
                                        kRealKeys, kPostRepetition, kPostRepetition,
                                        kPostRepetition, kPostRepetition};
    for (int v = 0; v < 9; ++v)
    {
        VirtualKeyRegion region;
        EXPECT_EQ(curve->VirtualKeyIndex(v, &region), expected[v]) << v;
        EXPECT_EQ(region, regions[v]) << v;
    }
    VirtualKeyRegion region;
    // Past the last virtual key, the index is -1 and the region is kAfterAllKeys.
    EXPECT_EQ(curve->VirtualKeyIndex(9, &region), -1);
    EXPECT_EQ(region, kAfterAllKeys);
}

// Sampling inside one segment reuses that segment's control values, and every segment's
// control values are kept once worked out; every kind of edit must drop them, including edits
// of a neighbour whose value shapes an auto key's slope.
TEST(KeyEvaluation, EditsDropTheSegmentReusedBetweenSamples)
{
    struct Case
    {
        const char* name;
        std::function<void(AnimKeyCurve&)> edit;
    } cases[] = {
        {"set value", [](AnimKeyCurve& c) { c.SetKeyValue(2, 9.0f); }},
        {"set time", [](AnimKeyCurve& c) { c.SetKeyTime(1, Sec(1.5)); }},
        {"bulk values",
         [](AnimKeyCurve& c)
         {
             const float values[] = {0.0f, 1.0f, 5.0f, 2.0f};
             c.SetKeyValues(values, 4);
         }},
        {"bulk times",
         [](AnimKeyCurve& c)
         {
             const int64_t ticks[] = {0, Sec(0.5).Ticks(), Sec(2).Ticks(), Sec(3).Ticks()};
             c.SetKeyTimes(ticks, 4);
         }},
        {"raw keys",
         [](AnimKeyCurve& c)
         {
             const AnimKeyData keys[] = {MakeKey({0, 0}), MakeKey({1, 4}), MakeKey({2, 0})};
             c.SetKeysRaw(keys, 3);
         }},
        {"scale values", [](AnimKeyCurve& c) { c.ScaleValues(false, 2.0f); }},
        {"offset keys", [](AnimKeyCurve& c) { c.OffsetKeys(false, Sec(0.25), 1.0f); }},
        {"interpolation", [](AnimKeyCurve& c) { c.SetInterpolation(0, KeyFlags::kLinear); }},
        {"drop key", [](AnimKeyCurve& c) { c.DropKey(2); }},
        {"add key", [](AnimKeyCurve& c) { c.AddKey(Sec(0.5), MakeKey({0.5, 7}), nullptr); }},
        {"clear", [](AnimKeyCurve& c) { c.ClearKeys(); }},
    };
    for (const Case& c : cases)
    {
        // Four keys. The hinted evaluations going backward at 2.4, 1.4 and 0.4 s leave controls
        // kept for three segments before the edit runs.
        CurvePtr curve = CurveOf({{0, 0}, {1, 1}, {2, 3}, {3, 2}});
        int hint = 0;
        for (double t : {2.4, 1.4, 0.4})
            curve->Evaluate(Sec(t), &hint);
        c.edit(*curve);
        CurvePtr fresh = NewCurve();
        // A fresh copy of the edited keys, evaluated without a hint, is the reference. The edited
        // curve, still sampled with its old hint, must match it exactly.
        fresh->CopyKeysFrom(*curve, true);
        for (double t : {0.5, 0.6, 1.2, 2.5})
            EXPECT_EQ(curve->Evaluate(Sec(t), &hint), fresh->Evaluate(Sec(t), nullptr))
                << c.name << " at " << t;
    }
}

// The control values sampling keeps for each segment go once most keys are gone, and an
// evaluation through a const curve keeps none (it writes nothing).
TEST(KeyEvaluation, KeptControlsStayWithinTheKeysAndConstReadsKeepNone)
{
    constexpr int kKeys = 2000;
    CurvePtr sampled = LongCubicCurve(kKeys);
    CurvePtr twin = LongCubicCurve(kKeys);
    // Hooks are installed only after both curves exist, so only allocations and frees from here on
    // are counted.
    LiveHeap heap;

    // Evaluating through a const reference must not take a single block.
    gBlocksTaken = 0;
    const AnimKeyCurve& constant = *sampled;
    float constValue = 0.0f;
    for (int k = 0; k + 1 < kKeys; ++k)
        constValue += constant.EvaluateAtIndex(k + 0.5);
    EXPECT_EQ(gBlocksTaken, 0);

    // The hinted evaluation keeps controls for each of the 1999 segments, and dropping all but two
    // keys must release them. The sampled curve's byte change must match the unsampled twin's
    // within 1024, whereas 1999 segments at 12 bytes would be about 24000.
    int64_t before = gLiveBytes;
    float value = 0.0f;
    int hint = 0;
    for (int k = 0; k + 1 < kKeys; ++k)
        value += sampled->Evaluate(Sec(k + 0.5), &hint);
    // Kept controls must not change the values, so the sum matches the const evaluation exactly.
    EXPECT_EQ(value, constValue);
    ASSERT_TRUE(sampled->DropKeyRange(2, kKeys - 1));
    const int64_t sampledChange = gLiveBytes - before;

    before = gLiveBytes;
    ASSERT_TRUE(twin->DropKeyRange(2, kKeys - 1));
    const int64_t twinChange = gLiveBytes - before;
    // Within a key block, which the blocks' pool may keep for either curve; the kept
    // controls took 12 bytes a segment.
    EXPECT_LE(sampledChange, twinChange + 1024);
    // The two keys left still evaluate through their own controls.
    EXPECT_EQ(sampled->Evaluate(Sec(0.5), nullptr), twin->Evaluate(Sec(0.5), nullptr));
}

// Sampling forward answers from the kept segment or the one after it; each value must be the
// one the full walk gives, to the bit, whatever the kinds of the keys. Keys that share a time
// make zero-length segments, and evaluating a time again must not move on past them.
TEST(KeyEvaluation, SamplingForwardGivesTheWalksValues)
{
    // A weighted key with weight shorts of 6000 on both sides.
    AnimKeyData weighted = MakeKey({3, 1.0f, kUserKey | KeyFlags::kWeightedMask});
    weighted.data.SetShortAt(2, 6000);
    weighted.data.SetShortAt(3, 6000);
    CurvePtr sampled = NewCurve();
    // Mixed kinds, with two keys at 1 s and three at 4 s, so forward sampling crosses zero-length
    // segments.
    for (const AnimKeyData& key : {MakeKey({0, 0.0f, kConstantKey}),
                                   MakeKey({1, 2.0f, kLinearKey}),
                                   MakeKey({1, 5.0f, kLinearKey}),
                                   MakeKey({1.5, -1.0f, kAutoKey}),
                                   MakeKey({2.25, 4.0f, kTcbKey, 0.3f, -0.2f}),
                                   weighted,
                                   MakeKey({3.5, 0.5f, kBreakKey, 2.0f, -3.0f}),
                                   MakeKey({4, 1.0f, kLinearKey}),
                                   MakeKey({4, 3.0f, kConstantKey}),
                                   MakeKey({4, -2.0f, kLinearKey}),
                                   MakeKey({6, 7.0f, kAutoKey})})
        ASSERT_GE(sampled->AppendKeyData(key), 0);
    CurvePtr walked = NewCurve();
    walked->CopyKeysFrom(*sampled, true);
    int hint = 0;
    // Steps of 1/30 s, from -5/30 s to past 7 s, cover pre-extrapolation, every segment and
    // post-extrapolation.
    for (int step = -5; step < 7 * 30 + 5; ++step)
    {
        const TimeValue time = Sec(step / 30.0);
        // Dropping the cache before each evaluation forces the reference to walk from scratch.
        walked->DropCache();
        const float expected = walked->Evaluate(time, nullptr);
        EXPECT_EQ(sampled->Evaluate(time, &hint), expected) << "at step " << step;
        // Evaluating the same time twice with the hint must not step past keys that share that
        // time.
        EXPECT_EQ(sampled->Evaluate(time, &hint), expected) << "again at step " << step;
        EXPECT_EQ(sampled->Evaluate(time, nullptr), expected) << "unhinted at step " << step;
    }
}

// A file may give two keys one time; the slope across their zero-length interval must not
// turn the cubic segments around them into NaN.
TEST(KeyEvaluation, CubicKeysSharingATimeStayFinite)
{
    // Keys at 3, 4, 4 and 6 s, where the second key at 4 s is auto or TCB. Every frame from 2 s to
    // 7 s must be finite.
    for (const AnimKeyData& shared : {MakeKey({4, 3.0f, kAutoKey}), MakeKey({4, 3.0f, kTcbKey, 0.3f, -0.2f})})
    {
        CurvePtr curve = NewCurve();
        for (const AnimKeyData& key : {MakeKey({3, 0.5f, kAutoKey}), MakeKey({4, 1.0f, kAutoKey}), shared,
                                       MakeKey({6, 7.0f, kAutoKey})})
            ASSERT_GE(curve->AppendKeyData(key), 0);
        for (int step = 2 * 30; step < 7 * 30; ++step)
            EXPECT_TRUE(std::isfinite(curve->Evaluate(Sec(step / 30.0), nullptr))) << "at step " << step;
    }
}

// Keys that share a time: from that time on the later key holds, whichever way the curve is
// walked there (forward, backward, from afar, through a kept segment), and nothing is NaN.
TEST(KeyEvaluation, KeysSharingATimeGiveTheLatersValueFromThatTimeOn)
{
    // The key kinds cover auto variants, TCB, linear and constant.
    const uint32_t kinds[] = {kAutoKey, kAutoKey | KeyFlags::kTimeIndependent,
                              kAutoKey | KeyFlags::kClampProgressive, kAutoKey | KeyFlags::kClamp,
                              kTcbKey, KeyFlags::kLinear, KeyFlags::kConstant};
    for (uint32_t kind : kinds)
        for (int shared : {2, 3})
        {
            // 1 s: 0, then `shared` keys at 2 s (1, 5[, 6]), then 3 s: 2.
            std::vector<AnimKeyData> keys = {MakeKey({1, 0.0f, kind}), MakeKey({2, 1.0f, kind}),
                                             MakeKey({2, 5.0f, kind})};
            if (shared == 3)
                keys.push_back(MakeKey({2, 6.0f, kind}));
            keys.push_back(MakeKey({3, 2.0f, kind}));
            // The last key at 2 s, whose value every evaluation at exactly 2 s must return.
            const float later = keys[keys.size() - 2].value;
            CurvePtr curve = NewCurve();
            for (const AnimKeyData& key : keys)
                ASSERT_GE(curve->AppendKeyData(key), 0);
            const std::string label = "kind " + std::to_string(kind) + ", " +
                                      std::to_string(shared) + " keys at 2 s";

            // Reaches 2 s from before, inside, after and far past the keys, both with and without
            // a hint.
            for (double from : {0.0, 1.5, 2.5, 4.0})
            {
                int hint = 0;
                curve->Evaluate(Sec(from), &hint);
                EXPECT_EQ(curve->Evaluate(Sec(2), &hint), later) << label << ", from " << from;
                curve->Evaluate(Sec(from), nullptr);
                EXPECT_EQ(curve->Evaluate(Sec(2), nullptr), later) << label << ", from " << from;
            }
            int hint = 0;
            // A segment cache held outside the curve. SegmentValueAt answers from it when it can;
            // otherwise the value comes from EvaluateRefreshing, which is handed the same cache.
            AnimKeyCurve::SegmentCache segment;
            for (int step = 0; step <= 40; ++step)
            {
                const TimeValue time = Sec(step / 10.0);
                float kept;
                if (!AnimKeyCurve::SegmentValueAt(segment, time.Ticks(), &hint, kept))
                    kept = curve->EvaluateRefreshing(time, &hint, segment);
                const float walked = curve->Evaluate(time, nullptr);
                ASSERT_TRUE(std::isfinite(walked)) << label << ", at step " << step;
                EXPECT_EQ(kept, walked) << label << ", at step " << step;
                // Step 20 is exactly 2 s.
                if (step == 20)
                {
                    EXPECT_EQ(kept, later) << label;
                }
            }
            // Just after the shared time the curve leaves the later key.
            EXPECT_NEAR(curve->Evaluate(Sec(2.001), nullptr), later, 0.05) << label;
        }

    // All keys at one time: the first holds before it, the last at and after it, whatever
    // the extrapolation, keep-slope included.
    CurvePtr curve = NewCurve();
    // All keys share one time. The times visited go back and forth across 1 s, so state left by
    // the previous call is tested in both directions.
    for (float value : {0.0f, 5.0f, 10.0f})
        ASSERT_GE(curve->AppendKeyData(MakeKey({1, value, kAutoKey})), 0);
    for (int32_t type : {kExtrapolateConstant, kExtrapolateRepetition, kExtrapolateMirror,
                         kExtrapolateKeepSlope, kExtrapolateRelative})
    {
        curve->SetPreExtrapolationType(type);
        curve->SetPreExtrapolationCount(kUnlimited);
        curve->SetPostExtrapolationType(type);
        curve->SetPostExtrapolationCount(kUnlimited);
        for (double seconds : {0.0, 1.0, 2.0, 1.0, 0.0, 1.0})
            EXPECT_EQ(curve->Evaluate(Sec(seconds), nullptr), seconds < 1.0 ? 0.0f : 10.0f)
                << "type " << type << " at " << seconds << " s";
    }
}

// Moving on to the next segment works its control values out from the keys around it at once,
// with a shortcut for the common auto keys; sampled forward (twice, the second pass reading the
// kept controls; also as the evaluator does, from a copy of the segment) each value must be the
// full walk's to the bit, whatever the keys' kinds, biases, weights, shared times,
// extrapolation, and runs that cross a key block.
TEST(KeyEvaluation, RandomCurvesSampledForwardGiveTheWalksBits)
{
    constexpr uint32_t kCubic = KeyFlags::kCubic;
    const uint32_t kinds[] = {
        kConstantKey,
        kConstantKey | KeyFlags::kConstantNext,
        kLinearKey,
        kAutoKey,
        KeyFlags::kDefault,
        kAutoKey | KeyFlags::kClamp,
        KeyFlags::kDefault | KeyFlags::kClamp,
        kAutoKey | KeyFlags::kClampProgressive,
        kCubic | KeyFlags::kAutoBreak | KeyFlags::kTimeIndependent,
        kCubic | KeyFlags::kAutoBreak | KeyFlags::kClamp,
        kUserKey,
        kBreakKey,
        kTcbKey,
        kUserKey | KeyFlags::kWeightedMask,
        KeyFlags::kDefault | KeyFlags::kWeightedRight,
        kUserKey | KeyFlags::kWeightedNextLeft,
    };
    // Kinds near the shortcut's: each differs from it in one way that changes the slopes.
    const uint32_t nearKinds[] = {
        KeyFlags::kDefault,
        KeyFlags::kDefault | KeyFlags::kClamp,
        KeyFlags::kDefault | KeyFlags::kBreak,
        KeyFlags::kDefault | KeyFlags::kBreak | KeyFlags::kClamp,
        kAutoKey,
        KeyFlags::kDefault | KeyFlags::kClampProgressive,
        kCubic | KeyFlags::kTcb | KeyFlags::kTimeIndependent,
    };
    // Values for words 0 and 1. Zero appears twice to make it common, mixed with values near zero,
    // ±100, larger ones and a fraction.
    const float words[] = {0.0f, 0.0f, 0.005f, -0.009f, 50.0f, -100.0f, 100.0f, 600.0f, -0.3f};
    // A fixed-seed linear congruential generator, so every run builds the same 150 curves. next
    // returns the state's bits from 8 up, modulo the range.
    uint32_t seed = 28;
    auto next = [&seed](uint32_t range)
    {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int c = 0; c < 150; ++c)
    {
        // Every third curve has only default keys (the shortcut's kind), some of those without
        // a record at all; every third has keys of kinds near it.
        const bool plain = c % 3 == 0;
        const bool near = c % 3 == 1;
        CurvePtr sampled = NewCurve();
        // Each curve gets 1 to 60 keys.
        const int count = 1 + int(next(60));
        std::vector<int64_t> ticks;
        std::vector<float> values;
        int frame = 0;
        for (int k = 0; k < count; ++k)
        {
            // One key in six shares the previous frame, giving zero-length segments; the others
            // move 1 to 8 frames on.
            frame += next(6) == 0 ? 0 : 1 + int(next(8));
            // A third of the values are 0, 1 or 2, so equal neighbour values, which the clamp
            // rules react to, come up often. The rest range from -10 to 9.99.
            AnimKeyData key = MakeKey(
                {frame / 30.0, next(3) == 0 ? float(next(3)) : float(next(2000)) / 100.0f - 10.0f,
                 plain  ? KeyFlags::kDefault
                 : near ? nearKinds[next(std::size(nearKinds))]
                        : kinds[next(std::size(kinds))],
                 words[next(std::size(words))], words[next(std::size(words))]});
            // Word 2 gets a fraction from -1 to 0.99, and weighted keys then get weight shorts
            // from 500 to 9499.
            key.data.SetFloatAt(2, float(int(next(200)) - 100) / 100.0f);
            if (key.flags & KeyFlags::kWeightedMask)
            {
                key.data.SetShortAt(2, int16_t(500 + next(9000)));
                key.data.SetShortAt(3, int16_t(500 + next(9000)));
            }
            ASSERT_GE(plain ? sampled->AppendKey(key.time, key.value) : sampled->AppendKeyData(key),
                      0);
            ticks.push_back(key.time.Ticks());
            values.push_back(key.value);
        }
        // Every sixth curve, starting at 3, is a plain one, and it is also rewritten through the
        // bulk setters with the same times and values.
        if (c % 6 == 3)
        {
            ASSERT_TRUE(sampled->SetKeyTimes(ticks.data(), count));
            ASSERT_TRUE(sampled->SetKeyValues(values.data(), count));
        }
        // Extrapolation kinds 1 to 5, with counts 0 to 2, on each side.
        sampled->SetPreExtrapolationType(int32_t(1 + next(5)));
        sampled->SetPreExtrapolationCount(next(3));
        sampled->SetPostExtrapolationType(int32_t(1 + next(5)));
        sampled->SetPostExtrapolationCount(next(3));
        CurvePtr walked = NewCurve();
        walked->CopyKeysFrom(*sampled, true);
        // Sampled as the evaluator does: from a copy of the segment, refreshed when left.
        CurvePtr refreshed = NewCurve();
        refreshed->CopyKeysFrom(*sampled, true);
        AnimKeyCurve::SegmentCache copy;
        int copyHint = 0;
        // The walk takes the shortcut too; keys that state the slopes the rules give each key
        // (user break keys) evaluate the same without it. All keys are cubic there.
        CurvePtr stated;
        if (plain || near)
        {
            stated = NewCurve();
            stated->CopyKeysFrom(*sampled, false);
            for (int k = 0; k < count; ++k)
            {
                AnimKeyData key = sampled->KeyDataAt(k);
                key.flags = KeyFlags::kCubic | KeyFlags::kUserBreak;
                key.data.SetFloatAt(0, sampled->RightSlopeOfKey(k));
                // Slopes are read from the sampled curve key by key. The last key has no segment
                // after it, so its next-left word is 0.
                key.data.SetFloatAt(1, k + 1 < count ? sampled->LeftSlopeOfKey(k + 1) : 0.0f);
                ASSERT_GE(stated->AppendKeyData(key), 0);
            }
        }
        int hint = 0;
        // Two passes over every frame, from 3 frames before the first key to 3 after the last.
        for (int pass = 0; pass < 2; ++pass)
            for (int f = -3; f <= frame + 3; ++f)
            {
                walked->DropCache();
                const float expected = walked->Evaluate(Sec(f / 30.0), nullptr);
                const float value = sampled->Evaluate(Sec(f / 30.0), &hint);
                // Compares bit patterns, so even a differing sign of zero fails.
                ASSERT_EQ(std::bit_cast<uint32_t>(value), std::bit_cast<uint32_t>(expected))
                    << "curve " << c << " pass " << pass << " frame " << f;
                float fromCopy;
                // The third sampler keeps the segment in a cache it owns and falls back to
                // EvaluateRefreshing when that cache cannot answer.
                if (!AnimKeyCurve::SegmentValueAt(copy, Sec(f / 30.0).Ticks(), &copyHint, fromCopy))
                    fromCopy = refreshed->EvaluateRefreshing(Sec(f / 30.0), &copyHint, copy);
                ASSERT_EQ(std::bit_cast<uint32_t>(fromCopy), std::bit_cast<uint32_t>(expected))
                    << "from the copy, curve " << c << " pass " << pass << " frame " << f;
                if (stated)
                {
                    // Walked the same way: which of two keys at one time a search meets
                    // depends on where the last search ended.
                    stated->DropCache();
                    ASSERT_EQ(std::bit_cast<uint32_t>(stated->Evaluate(Sec(f / 30.0), nullptr)),
                              std::bit_cast<uint32_t>(expected))
                        << "stated slopes, curve " << c << " frame " << f;
                }
            }
    }
}
