/*
 * Checks KeyCurveFilterKeySync::Synchronize, which gives each curve in a set a key at every time
 * that any curve in the set has a key. The reference is built by copying each curve and inserting
 * its missing keys one at a time with InsertKeyAt, taking each value from the untouched original.
 * RandomCurve makes curves that mix every interpolation and tangent kind at random frames.
 * ExpectSameKeys compares times, values, flags and tangent data byte for byte. A second test
 * covers AppendKeysFromCurve, which appends a run of another curve's keys and shares their
 * attribute records.
 */
#include "animation/AnimKeyCurve.h"
#include "animation/KeyCurveFilterKeySync.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <vector>

using namespace kit;

namespace
{

// Ticks in one frame at 30 frames per second.
constexpr int64_t kFrame = TimeValue::TicksPerSecond / 30;

// Keys of every interpolation and tangent mode, at random frames, with random slopes.
AnimKeyCurve* RandomCurve(std::mt19937& random, int keys)
{
    using namespace KeyFlags;
    // One flag combination per interpolation and tangent mode, including weighted and clamped
    // cubic keys.
    const uint32_t kinds[] = {kConstant,
                              kLinear,
                              kCubic | kAuto | kTimeIndependent,
                              kCubic | kAutoBreak,
                              kCubic | kUser,
                              kCubic | kUserBreak,
                              kCubic | kTcb,
                              kCubic | kUser | kWeightedRight | kWeightedNextLeft,
                              kCubic | kAuto | kClamp};
    std::uniform_real_distribution<float> slope(-3.0f, 3.0f);
    AnimKeyCurve* curve = AnimKeyCurve::Create();
    // Post-extrapolation type 1 or 2 is picked at random so that both are covered.
    curve->SetPostExtrapolationType(int32_t(random() % 2 ? 1 : 2));
    // The first key lands on frame 0 to 3.
    int64_t frame = int64_t(random() % 4);
    for (int k = 0; k < keys; ++k)
    {
        AnimKeyData key;
        key.time = TimeValue(frame * kFrame);
        key.value = slope(random) * 10.0f;
        key.flags = kinds[random() % std::size(kinds)];
        key.data.SetFloatAt(0, slope(random));
        key.data.SetFloatAt(1, slope(random));
        // Only TCB cubic keys get a third data word.
        if (IsCubic(key.flags) && ModeOf(key.flags) == kTcb)
            key.data.SetFloatAt(2, slope(random) / 4.0f);
        curve->AppendKeyData(key);
        // Gaps of 1 to 5 frames keep key times strictly increasing, with no duplicates.
        frame += 1 + int64_t(random() % 5);
    }
    return curve;
}

// The curve with a key inserted at each of the times it lacks, one at a time into a whole copy.
AnimKeyCurve* InsertedOneByOne(AnimKeyCurve& curve, const std::set<int64_t>& times)
{
    // The curve's own times are skipped below, because inserting at an existing key would
    // overwrite that key's value.
    std::set<int64_t> own;
    for (int k = 0; k < curve.KeyCount(); ++k)
        own.insert(curve.KeyTime(k).Ticks());
    // Cloning the span from minus to plus infinity copies every key.
    AnimKeyCurve* copy = curve.CloneSpan(TimeValue::MinusInfinite(), TimeValue::Infinite());
    for (const int64_t ticks : times)
    {
        if (own.count(ticks))
            continue;
        int hint = 0;
        const int index = copy->InsertKeyAt(TimeValue(ticks), &hint);
        // The value comes from the unchanged original, so keys already inserted into the copy
        // cannot change later values.
        copy->SetKeyValue(index, curve.Evaluate(TimeValue(ticks), nullptr));
    }
    return copy;
}

void ExpectSameKeys(const AnimKeyCurve& actual, const AnimKeyCurve& expected, int round)
{
    ASSERT_EQ(actual.KeyCount(), expected.KeyCount()) << round;
    for (int k = 0; k < actual.KeyCount(); ++k)
    {
        const AnimKeyData a = actual.KeyDataAt(k);
        const AnimKeyData e = expected.KeyDataAt(k);
        ASSERT_EQ(a.time, e.time) << round << " key " << k;
        // The bytes are compared so that the values must match exactly, with no tolerance.
        ASSERT_EQ(std::memcmp(&a.value, &e.value, sizeof(float)), 0) << round << " key " << k;
        ASSERT_EQ(a.flags, e.flags) << round << " key " << k;
        // The whole tangent record is compared as raw bytes, including any words the key's mode
        // does not use.
        ASSERT_EQ(std::memcmp(&a.data, &e.data, sizeof(KeyAttrData)), 0)
            << round << " key " << k;
    }
}

} // namespace

// Rebuilding each curve in one pass gives exactly the keys that inserting the missing ones one at
// a time gives: the same values, flags and tangent words, the neighbours' included.
TEST(KeyCurveFilterKeySync, OnePassEqualsInsertingKeyByKey)
{
    // A fixed seed keeps every failing round reproducible.
    std::mt19937 random(17);
    for (int round = 0; round < 150; ++round)
    {
        // Each round uses 2 to 4 curves.
        const int count = 2 + int(random() % 3);
        std::vector<AnimKeyCurve*> curves;
        std::set<int64_t> times;
        for (int c = 0; c < count; ++c)
        {
            // Sparse and dense curves, so that missing keys come alone and in runs.
            curves.push_back(RandomCurve(random, 1 + int(random() % (c == 0 ? 80 : 25))));
            for (int k = 0; k < curves.back()->KeyCount(); ++k)
                times.insert(curves.back()->KeyTime(k).Ticks());
        }
        std::vector<AnimKeyCurve*> expected;
        for (AnimKeyCurve* curve : curves)
            expected.push_back(InsertedOneByOne(*curve, times));
        ASSERT_TRUE(KeyCurveFilterKeySync::Synchronize(curves.data(), count,
                                                       TimeValue::MinusInfinite(),
                                                       TimeValue::Infinite()));
        for (int c = 0; c < count; ++c)
        {
            ExpectSameKeys(*curves[size_t(c)], *expected[size_t(c)], round);
            AnimKeyCurve::Destroy(curves[size_t(c)]);
            AnimKeyCurve::Destroy(expected[size_t(c)]);
        }
    }
}

TEST(KeyCurveFilterKeySync, KeysAppendInRuns)
{
    std::mt19937 random(3);
    AnimKeyCurve* source = RandomCurve(random, 50);
    AnimKeyCurve* target = AnimKeyCurve::Create();
    // The return value is the index of the first appended key: 0 for the first run and 20 for the
    // second.
    EXPECT_EQ(target->AppendKeysFromCurve(*source, 0, 20), 0);
    EXPECT_EQ(target->AppendKeysFromCurve(*source, 20, 30), 20);
    ExpectSameKeys(*target, *source, 0);
    EXPECT_EQ(target->KeyAttrOf(7), source->KeyAttrOf(7)); // shared, not copied
    // Outside the source's keys, or before the last key: nothing appended.
    for (const auto& [first, count] : {std::pair{-1, 2}, {49, 2}, {0, 0}, {10, 5}})
        EXPECT_EQ(target->AppendKeysFromCurve(*source, first, count), -1);
    EXPECT_EQ(target->KeyCount(), 50);
    AnimKeyCurve::Destroy(target);
    AnimKeyCurve::Destroy(source);
}
