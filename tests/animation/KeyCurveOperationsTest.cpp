/*
 * Exercises AnimKeyCurve editing and query operations: inserting keys that keep the curve's shape,
 * splitting a weighted segment, recovering TCB parameters from slopes, pasting spans plain, scaled
 * and offset, resampling and converting interpolation, merging and appending curves, and equality,
 * statistics and raw key replacement. Curves are built with CurveOf and NewCurve from the keytest
 * kit. Samples and ExpectSameSamples compare curve shapes within a tolerance, and KeySeconds lets
 * key times be compared as whole vectors.
 */
#include "KeyCurveTestKit.h"

#include "foundation/KitStatus.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kit;
using namespace keytest;

namespace
{

// Key times in seconds, in key order.
std::vector<double> KeySeconds(const AnimKeyCurve& curve)
{
    std::vector<double> seconds;
    for (int k = 0; k < curve.KeyCount(); ++k)
        seconds.push_back(curve.KeyTime(k).ToSeconds());
    return seconds;
}

} // namespace

TEST(KeyCurveOperations, InsertingAKeyKeepsTheShape)
{
    CurvePtr linear = CurveOf({{0, 0.0f, kLinearKey}, {2, 10.0f, kLinearKey}, {3, 4.0f, kLinearKey}});
    const std::vector<float> before = Samples(*linear, -1, 4, 50);
    // The new key at 1 s takes index 1 and the value 5, halfway along the linear segment from 0 to
    // 10.
    EXPECT_EQ(linear->InsertKeyAt(Sec(1), nullptr), 1);
    ASSERT_EQ(linear->KeyCount(), 4);
    EXPECT_EQ(linear->KeyValue(1), 5.0f);
    EXPECT_EQ(linear->KeyFlagsAt(1) & KeyFlags::kInterpolationMask, KeyFlags::kLinear);
    ExpectSameSamples(before, Samples(*linear, -1, 4, 50), 1e-5f);
    // At an existing key nothing is inserted.
    EXPECT_EQ(linear->InsertKeyAt(Sec(2), nullptr), 2);
    EXPECT_EQ(linear->KeyCount(), 4);

    // Cubic keys of every mode: the words are slopes (user keys: each key's left slope equals its
    // right one) or auto biases. Auto end keys follow their one segment, so the inserts go
    // between inner keys there.
    struct Curve
    {
        uint32_t flags;
        std::vector<double> inserts;
    } curves[] = {{kUserKey, {0.4, 1.75, 3.1}},
                  {kBreakKey, {0.4, 1.75, 3.1}},
                  {kAutoKey, {1.75, 2.2}},
                  {KeyFlags::kDefault, {1.75, 2.2}}};
    for (const Curve& c : curves)
    {
        // Four keys at 0, 1, 2.5 and 4 s, with the given words as each mode reads them.
        CurvePtr cubic = CurveOf({{0, 0.0f, c.flags, 1.0f, 4.0f},
                                  {1, 3.0f, c.flags, 4.0f, -1.0f},
                                  {2.5, -1.0f, c.flags, -1.0f, 2.0f},
                                  {4, 2.0f, c.flags, 2.0f}});
        const std::vector<float> shape = Samples(*cubic, 0, 4, 40);
        for (double seconds : c.inserts)
        {
            // After each insert the shape is resampled and must match the original within 1e-3.
            ASSERT_GE(cubic->InsertKeyAt(Sec(seconds), nullptr), 0);
            SCOPED_TRACE(testing::Message() << std::hex << c.flags << " at " << seconds);
            ExpectSameSamples(shape, Samples(*cubic, 0, 4, 40), 1e-3f);
        }
        EXPECT_EQ(cubic->KeyCount(), 4 + int(c.inserts.size()));
    }
    // Outside the keys the new key takes the extrapolated value.
    CurvePtr ends = CurveOf({{0, 1.0f}, {1, 2.0f}});
    // The key inserted at -1 s takes index 0, which moves the key at 1 s to index 2, so the key
    // inserted at 3 s takes index 3.
    EXPECT_EQ(ends->InsertKeyAt(Sec(-1), nullptr), 0);
    EXPECT_EQ(ends->InsertKeyAt(Sec(3), nullptr), 3);
    EXPECT_EQ(ends->KeyValue(0), 1.0f);
    EXPECT_EQ(ends->KeyValue(3), 2.0f);
}

TEST(KeyCurveOperations, InsertingIntoAWeightedSegmentCanSplitIt)
{
    // The first key is weighted, with its two weight shorts set explicitly, so the segment to the
    // second key is weighted.
    AnimKeyData start = MakeKey({0, 0.0f, kUserKey | KeyFlags::kWeightedMask, 2.0f, -1.0f});
    start.data.SetShortAt(2, 6000);
    start.data.SetShortAt(3, 2000);
    CurvePtr curve = NewCurve();
    curve->AddKey(start.time, start, nullptr);
    curve->AddKey(Sec(1), MakeKey({1, 5.0f, kUserKey}), nullptr);
    const std::vector<float> shape = Samples(*curve, 0, 1, 40);
    // The cached time of 0.3 s is where InsertKeyKeepingShape inserts when it is given no key.
    curve->SetCache(Sec(0.3), curve->Evaluate(Sec(0.3), nullptr));
    ASSERT_TRUE(curve->InsertKeyKeepingShape(nullptr, KeyFlags::kCubic, KeyFlags::kUser,
                                             AnimKeyCurve::kSplitWeighted, true,
                                             TimeValue::Infinite(), 0.0));
    ASSERT_EQ(curve->KeyCount(), 3);
    EXPECT_TRUE(curve->RightWeighted(0));
    EXPECT_TRUE(curve->RightWeighted(1));
    ExpectSameSamples(shape, Samples(*curve, 0, 1, 40), 2e-3f);
    // Without a cached time there is nothing to insert; an existing key refuses the split.
    CurvePtr empty = NewCurve();
    EXPECT_FALSE(empty->InsertKeyKeepingShape(nullptr, KeyFlags::kCubic, KeyFlags::kAuto, 0, true,
                                              TimeValue::Infinite(), 0.0));
    // Asking for the split at 1 s, where a key already exists, is refused.
    EXPECT_FALSE(curve->InsertKeyKeepingShape(nullptr, KeyFlags::kCubic, KeyFlags::kUser,
                                              AnimKeyCurve::kSplitWeighted, true, Sec(1), 0.0));
}

TEST(KeyCurveOperations, TcbParametersFromSlopes)
{
    CurvePtr curve = NewCurve();
    curve->AddKey(Sec(0), MakeKey({0, 0.0f}), nullptr);
    curve->AddKey(Sec(1), MakeKey({1, 4.0f}), nullptr);
    curve->AddKey(Sec(3), MakeKey({3, 5.0f}), nullptr);
    // Key 1 is given tension 0.25, continuity 0.5 and bias -0.3.
    ASSERT_TRUE(curve->SetKeyTCB(1, Sec(1), 4.0f, 0.25f, 0.5f, -0.3f));
    float tension = 0.25f;
    float continuity = 0.0f;
    float bias = 0.0f;
    // From key 1's slopes, continuity and bias come back as set, while the tension passed in
    // (0.25) is kept; all three are returned through the references.
    curve->TcbFromSlopes(1, curve->LeftSlopeOfKey(1), curve->RightSlopeOfKey(1), tension,
                         continuity, bias);
    EXPECT_FLOAT_EQ(tension, 0.25f);
    EXPECT_NEAR(continuity, 0.5f, 1e-5);
    EXPECT_NEAR(bias, -0.3f, 1e-5);
}

TEST(KeyCurveOperations, PastingSpans)
{
    CurvePtr source = CurveOf({{0, 1.0f, kLinearKey}, {1, 2.0f, kUserKey, 1.0f, 1.0f}, {2, 3.0f}});
    CurvePtr target = NewCurve();
    // The whole source is pasted at 10 s, so its keys at 0, 1 and 2 s land at 10, 11 and 12 s.
    ASSERT_TRUE(target->PasteSpan(*source, TimeValue::MinusInfinite(), TimeValue::Infinite(),
                                  false, false, Sec(10)));
    EXPECT_EQ(KeySeconds(*target), (std::vector<double>{10, 11, 12}));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(target->KeyAttrOf(k), source->KeyAttrOf(k)) << k;

    // Into the middle of a curve: the keys in the span go, the others stay.
    CurvePtr curve = NewCurve();
    // 101 keys, one every 0.1 s from 0 to 10 s.
    for (int i = 0; i <= 100; ++i)
        curve->AppendKey(Sec(i * 0.1), 0.0f);
    // Source span 0 to 2 s is pasted at 4 s and replaces the keys from 4.0 to 6.0 s, which is 21
    // keys, and adds 3, giving 83 keys. Key 39 stays at 3.9 s, the pasted keys take indices 40 to
    // 42, and 6.1 s follows at index 43.
    ASSERT_TRUE(curve->PasteSpan(*source, Sec(0), Sec(2), true, false, Sec(4)));
    ASSERT_EQ(curve->KeyCount(), 101 - 21 + 3);
    EXPECT_NEAR(curve->KeyTime(39).ToSeconds(), 3.9, 1e-9);
    EXPECT_EQ(curve->KeyTime(40), Sec(4));
    EXPECT_EQ(curve->KeyValue(41), 2.0f);
    EXPECT_NEAR(curve->KeyTime(43).ToSeconds(), 6.1, 1e-9);
    EXPECT_TRUE(curve->StorageConsistent());

    CurvePtr scaled = NewCurve();
    ASSERT_TRUE(scaled->PasteSpanScaled(*source, Sec(0), Sec(2), true, false, TimeValue(0), 1.0f,
                                        3.0f));
    // With these arguments, source values 1, 2 and 3 come out as 1, 4 and 9.
    EXPECT_EQ(scaled->KeyValue(0), 1.0f);
    EXPECT_FLOAT_EQ(scaled->KeyValue(1), 4.0f);
    EXPECT_FLOAT_EQ(scaled->KeyValue(2), 9.0f);

    CurvePtr offset = CurveOf({{-1, 0.0f}, {5, 1.0f}, {6, 2.0f}});
    ASSERT_TRUE(offset->PasteSpanOffset(*source, Sec(0), Sec(2), 10.0f, 100.0f, true, false, true,
                                        false, TimeValue(0)));
    // The existing keys at -1, 5 and 6 s remain, and the 3 pasted keys join them. With these
    // arguments the pasted values 1 and 2 come out as 9 and 8, and the later keys 1 and 2 are
    // raised by 100.
    ASSERT_EQ(offset->KeyCount(), 6);
    EXPECT_EQ(offset->KeyValue(0), 0.0f);
    EXPECT_EQ(offset->KeyValue(1), 9.0f);
    EXPECT_EQ(offset->KeyValue(2), 8.0f);
    // The mirrored user key has its slopes negated, in a copy of the source's record.
    EXPECT_EQ(offset->KeyAttrOf(2)->Word(0), -1.0f);
    EXPECT_EQ(source->KeyAttrOf(1)->Word(0), 1.0f);
    EXPECT_EQ(offset->KeyValue(4), 101.0f);
    EXPECT_EQ(offset->KeyValue(5), 102.0f);

    // A source without keys flattens the span to its default value.
    CurvePtr blank = NewCurve();
    blank->SetDefaultValue(7.0f);
    CurvePtr filled = CurveOf({{0, 0.0f, kLinearKey}, {10, 10.0f, kLinearKey}});
    // The span from 4 to 6 s reads 7 at 5 s, while the line from 0 to 10 still holds outside it at
    // 2 s and 8 s.
    ASSERT_TRUE(filled->PasteSpan(*blank, Sec(4), Sec(6), true, true, TimeValue(0)));
    EXPECT_FLOAT_EQ(filled->Evaluate(Sec(5), nullptr), 7.0f);
    EXPECT_NEAR(filled->Evaluate(Sec(2), nullptr), 2.0f, 1e-4);
    EXPECT_NEAR(filled->Evaluate(Sec(8), nullptr), 8.0f, 1e-4);
}

TEST(KeyCurveOperations, Resampling)
{
    CurvePtr curve = CurveOf({{0, 0.0f}, {0.5, 3.0f}, {1, 1.0f}});
    CurvePtr target = NewCurve();
    // Stepping 0.3 s from 0 to 1 s gives keys at 0, 0.3, 0.6 and 0.9 s, plus the end at 1 s, each
    // set to the source's value there.
    ASSERT_TRUE(curve->ResampleInto(*target, Sec(0), Sec(1), Sec(0.3), KeyFlags::kLinear, 0, true));
    const std::vector<double> expected{0, 0.3, 0.6, 0.9, 1.0};
    const std::vector<double> seconds = KeySeconds(*target);
    ASSERT_EQ(seconds.size(), expected.size());
    for (size_t k = 0; k < seconds.size(); ++k)
    {
        EXPECT_NEAR(seconds[k], expected[k], 1e-9);
        EXPECT_EQ(target->KeyValue(int(k)), curve->Evaluate(target->KeyTime(int(k)), nullptr));
    }
    EXPECT_EQ(target->KeyFlagsAt(2), KeyFlags::kLinear);
    // The same call with the last argument false gives 4 keys, with no key at 1 s.
    ASSERT_TRUE(curve->ResampleInto(*target, Sec(0), Sec(1), Sec(0.3), KeyFlags::kLinear, 0, false));
    EXPECT_EQ(target->KeyCount(), 4);

    // Counts from the caller's span and step are bounded; steps below a tick are refused.
    EXPECT_FALSE(curve->ResampleInto(*target, Sec(0), Sec(1), TimeValue(0), 0, 0, true));
    // An infinite span at one tick per key is refused because the key count would exceed the
    // bound.
    EXPECT_FALSE(curve->ResampleInto(*target, TimeValue::MinusInfinite(), TimeValue::Infinite(),
                                     TimeValue(1), KeyFlags::kLinear, 0, true));
    // An hour sampled at one tick per key is also refused.
    EXPECT_FALSE(curve->ResampleWithSlopesInto(*target, Sec(0), Sec(3600), TimeValue(1), true));
    EXPECT_FALSE(curve->ResampleSpanInPlace(TimeValue(0), Sec(0), Sec(1), false));
    // Resampling a curve into itself is refused.
    EXPECT_FALSE(curve->ResampleInto(*curve, Sec(0), Sec(1), Sec(0.1), 0, 0, true));
    CurvePtr stepped = CurveOf({{0, 0.0f, kLinearKey}, {1000, 1.0f, kLinearKey}});
    // Converting 1000 s at a one-tick step is refused by the same bound.
    EXPECT_FALSE(stepped->ConvertInterpolationInto(*target, KeyFlags::kConstant, 0, TimeValue(1)));

    // With slopes: user keys keep the curve's slopes, so the shape holds.
    CurvePtr user = CurveOf({{0, 0.0f, kUserKey, 2.0f, -1.0f}, {1, 1.0f, kUserKey, 0.5f, 3.0f},
                             {2, 0.0f, kUserKey}});
    // From 0 to 2 s at 0.25 s steps gives 9 keys, each a user key carrying the curve's slopes, so
    // samples match within 1e-4.
    ASSERT_TRUE(user->ResampleWithSlopesInto(*target, Sec(0), Sec(2), Sec(0.25), true));
    EXPECT_EQ(target->KeyCount(), 9);
    EXPECT_EQ(target->KeyAttrOf(3)->Mode(), KeyFlags::kUser);
    ExpectSameSamples(Samples(*user, 0, 2, 40), Samples(*target, 0, 2, 40), 1e-4f);

    // Resampling in place from 0.1 to 1.9 s with a 0.3 s step puts key 1 at 0.3 s and leaves the
    // storage consistent.
    ASSERT_TRUE(user->ResampleSpanInPlace(Sec(0.3), Sec(0.1), Sec(1.9), true));
    EXPECT_NEAR(user->KeyTime(1).ToSeconds(), 0.3, 1e-9);
    EXPECT_TRUE(user->StorageConsistent());

    // Converting keeps matching segments and samples the others.
    CurvePtr mixed = CurveOf({{0, 0.0f, kLinearKey}, {1, 1.0f}, {2, 0.0f, kLinearKey}, {3, 2.0f}});
    // The linear segments 0–1 s and 2–3 s are kept. Key 1's cubic segment from 1 to 2 s is sampled
    // at 1.25, 1.5 and 1.75 s.
    ASSERT_TRUE(mixed->ConvertInterpolationInto(*target, KeyFlags::kLinear, 0, Sec(0.25)));
    EXPECT_EQ(KeySeconds(*target), (std::vector<double>{0, 1, 1.25, 1.5, 1.75, 2, 3}));
    // A kept key shares the source's attribute record.
    EXPECT_EQ(target->KeyAttrOf(0), mixed->KeyAttrOf(0));
    EXPECT_EQ(target->KeyValue(2), mixed->Evaluate(Sec(1.25), nullptr));
}

TEST(KeyCurveOperations, MergingAndAppendingCurves)
{
    CurvePtr base = CurveOf({{0, 0.0f, kBreakKey, 1.0f, 2.0f},
                             {1, 1.0f, kBreakKey, 3.0f, 4.0f},
                             {2, 2.0f, kBreakKey, 5.0f, 6.0f},
                             {3, 3.0f, kUserKey, 7.0f, 8.0f},
                             {4, 4.0f, kBreakKey}});
    CurvePtr patch = CurveOf({{1.5, 10.0f, kBreakKey}, {2.5, 20.0f, kBreakKey}});
    CurvePtr result = NewCurve();
    // The patch's keys at 1.5 and 2.5 s replace the base key at 2 s, which lies between them. The
    // base keys before and after the patch keep their own tangents.
    ASSERT_TRUE(base->MergeInto(*patch, *result));
    EXPECT_EQ(KeySeconds(*result), (std::vector<double>{0, 1, 1.5, 2.5, 3, 4}));
    EXPECT_EQ(result->KeyValue(2), 10.0f);
    EXPECT_EQ(result->RightSlopeOfKey(1), 3.0f);
    // The user key after the span becomes a break key with its slopes from the base.
    EXPECT_EQ(result->KeyAttrOf(4)->Mode(), KeyFlags::kUserBreak);
    EXPECT_EQ(result->LeftSlopeOfKey(4), base->LeftSlopeOfKey(3));
    EXPECT_EQ(result->RightSlopeOfKey(4), 7.0f);
    // The base curve is left unchanged by the merge.
    EXPECT_EQ(base->KeyCount(), 5);
    // Merging into the base itself is refused.
    EXPECT_FALSE(base->MergeInto(*patch, *base));

    CurvePtr head = CurveOf({{0, 0.0f}, {1, 1.0f}});
    CurvePtr tail = CurveOf({{0, 5.0f, kLinearKey}, {1, 6.0f}});
    // Appending at 0.5 s, before the head's last key, is refused.
    EXPECT_FALSE(head->AppendCurve(*tail, Sec(0.5)));
    // Appending at 1 s places the tail's keys at 1 and 2 s; the tail's first key takes the place
    // of the head's key at 1 s and shares its record with the tail.
    ASSERT_TRUE(head->AppendCurve(*tail, Sec(1)));
    EXPECT_EQ(KeySeconds(*head), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(head->KeyValue(1), 5.0f);
    EXPECT_EQ(head->KeyAttrOf(1), tail->KeyAttrOf(0));
    // Appending at 3 s, after the last key at 2 s, adds both tail keys, giving 5.
    ASSERT_TRUE(head->AppendCurve(*tail, Sec(3)));
    EXPECT_EQ(head->KeyCount(), 5);
    // Before the first key at 0 s, the gap from -2 s is 2 s; from 2 s, which is past the first
    // key, it is 0. The gap from the last key at 4 s to 5 s is 1 s.
    EXPECT_EQ(head->GapBeforeFirstKey(Sec(-2)), Sec(2));
    EXPECT_EQ(head->GapBeforeFirstKey(Sec(2)), TimeValue(0));
    EXPECT_EQ(head->GapAfterLastKey(Sec(5)), Sec(1));
}

TEST(KeyCurveOperations, ComparisonsAndStatistics)
{
    CurvePtr curve = CurveOf({{0, 0.0f, kLinearKey}, {1, 1.0f, kUserKey, 1.0f}, {2, 2.0f}});
    CurvePtr copy = NewCurve();
    ASSERT_TRUE(copy->CopyKeysFrom(*curve, true));
    EXPECT_TRUE(curve->CurvesEqual(*copy));
    // Changing one tangent word is enough to make the curves compare unequal.
    copy->SetKeyAttrWord(1, 0, 1.5f);
    EXPECT_FALSE(curve->CurvesEqual(*copy));

    struct Case
    {
        const char* name;
        CurvePtr curve;
        AnimKeyCurve::KeyKindTally kinds;
        uint32_t interpolations;
        bool mixed;
        int regularity;
        bool flatAuto;
    };
    Case cases[] = {
        {"mixed", CurveOf({{0, 0.0f, kConstantKey}, {1, 1.0f, kLinearKey}, {2, 2.0f, kAutoKey},
                           {3, 0.0f, kAutoKey | KeyFlags::kBreak}, {4, 1.0f, kUserKey},
                           {5, 2.0f, kBreakKey}, {6, 0.0f, kTcbKey}}),
         {1, 1, 1, 1, 1, 1, 1}, 0xe, true, 0, true},
        {"regular auto", CurveOf({{0, 0.0f}, {0.5, 1.0f}, {1, 2.0f}}), {0, 0, 3, 0, 0, 0, 0},
         KeyFlags::kCubic, false, 2, true},
        {"irregular linear", CurveOf({{0, 0.0f, kLinearKey}, {0.5, 1.0f, kLinearKey},
                                      {2, 2.0f, kLinearKey}}),
         {0, 3, 0, 0, 0, 0, 0}, KeyFlags::kLinear, false, 1, false},
        {"user", CurveOf({{0, 0.0f, kUserKey}, {1, 1.0f, kUserKey}}), {0, 0, 0, 0, 2, 0, 0},
         KeyFlags::kCubic, false, 0, false},
    };
    for (Case& c : cases)
    {
        const AnimKeyCurve::KeyKindTally kinds = c.curve->KeyKindCounts();
        EXPECT_EQ(kinds.constant, c.kinds.constant) << c.name;
        EXPECT_EQ(kinds.linear, c.kinds.linear) << c.name;
        EXPECT_EQ(kinds.cubicAuto, c.kinds.cubicAuto) << c.name;
        EXPECT_EQ(kinds.cubicAutoBreak, c.kinds.cubicAutoBreak) << c.name;
        EXPECT_EQ(kinds.cubicUser, c.kinds.cubicUser) << c.name;
        EXPECT_EQ(kinds.cubicBreak, c.kinds.cubicBreak) << c.name;
        EXPECT_EQ(kinds.cubicTcb, c.kinds.cubicTcb) << c.name;
        uint32_t bits = 0;
        bool mixed = false;
        ASSERT_TRUE(c.curve->InterpolationUnion(bits, &mixed, nullptr)) << c.name;
        EXPECT_EQ(bits, c.interpolations) << c.name;
        EXPECT_EQ(mixed, c.mixed) << c.name;
        TimeValue firstTime;
        TimeValue firstInterval;
        EXPECT_EQ(c.curve->StepRegularity(&firstTime, &firstInterval), c.regularity) << c.name;
        EXPECT_EQ(c.curve->HasFlatAutoKey(), c.flatAuto) << c.name;
        EXPECT_TRUE(c.curve->StorageConsistent()) << c.name;
    }

    // Gaps of 0.5 s and 1.5 s give an average of 1 s, a minimum of 0.5 s and a maximum of 1.5 s.
    const AnimKeyCurve::KeyIntervals intervals = cases[2].curve->KeyIntervalStats();
    EXPECT_EQ(intervals.average, Sec(1));
    EXPECT_EQ(intervals.minimum, Sec(0.5));
    EXPECT_EQ(intervals.maximum, Sec(1.5));
    // A curve with no keys reports an infinite average interval.
    EXPECT_EQ(NewCurve()->KeyIntervalStats().average, TimeValue::Infinite());

    KitStatus status;
    uint32_t bits = 0;
    // With no keys, the tangent-mode union fails with "No keys" and UnknownError.
    EXPECT_FALSE(NewCurve()->TangentModeUnion(bits, nullptr, &status));
    EXPECT_STREQ(status.MessageText(), "No keys");
    EXPECT_EQ(status.Code(), KitStatus::UnknownError);

    KitArray<int> found;
    // Among keys 1 to 6, only keys 1 and 4 have values between 0.5 and 1.5; both values are 1.
    ASSERT_TRUE(cases[0].curve->CollectKeysInValueRange(found, 1, 6, 0.5f, 1.5f));
    ASSERT_EQ(found.Count(), 2);
    EXPECT_EQ(found[0], 1);
    EXPECT_EQ(found[1], 4);
}

TEST(KeyCurveOperations, RawKeysReplaceTheCurve)
{
    AnimKeyData keys[3] = {MakeKey({0, 1.0f, kLinearKey}), MakeKey({1, 2.0f, kLinearKey}),
                           MakeKey({2, 3.0f})};
    CurvePtr curve = CurveOf({{5, 5.0f}});
    // The three given keys replace the curve's single key at 5 s.
    ASSERT_TRUE(curve->SetKeysRaw(keys, 3));
    ASSERT_EQ(curve->KeyCount(), 3);
    // Identical linear keys 0 and 1 end up sharing one attribute record.
    EXPECT_EQ(curve->KeyAttrOf(0), curve->KeyAttrOf(1));
    EXPECT_EQ(curve->KeyValue(2), 3.0f);
    // A null key array is refused.
    EXPECT_FALSE(curve->SetKeysRaw(nullptr, 2));
    EXPECT_TRUE(curve->StorageConsistent());
}
