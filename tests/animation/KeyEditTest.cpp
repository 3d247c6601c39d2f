/*
 * Exercises the editing calls of kit::AnimKeyCurve on small curves built with the keytest helpers.
 * It covers weight storage, per-key interpolation and tangent-mode changes, copy-on-write of a key
 * record shared by several keys, scaling, moving keys and control-value editing. Each test builds
 * fresh curves through CurveOf, applies edits and reads the result back through accessors such as
 * KeyAttrOf, KeyFlagsAt and the slope getters, so the expected numbers trace the curve's storage
 * rules.
 */
#include "KeyCurveTestKit.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kit;
using namespace keytest;

// Each case sets key 0's right weight and checks the stored short and whether the right slope word
// survives. The expected shorts match the weight times 9999, truncated and held between 1 and
// 9899. For example, 0.5 gives 4999.5, stored as 4999, and 0.005 gives 49.995, stored as 49. Both
// 1.5 and 1.0 land on 9899, and both 0 and -3 land on 1.
TEST(KeyEdit, WeightsAreClampedAndTruncated)
{
    struct Case
    {
        float weight;
        bool keepShape;
        int16_t stored;
    } cases[] = {
        {0.005f, false, 49}, {0.005f, true, 49},  {1.5f, false, 9899}, {1.0f, true, 9899},
        {0.0f, false, 1},    {-3.0f, true, 1},    {0.5f, false, 4999},
    };
    for (const Case& c : cases)
    {
        // Key 0 is a user key with right slope 2, so any rewrite of word 0 shows up as a changed
        // slope.
        CurvePtr curve = CurveOf({{0, 0.0f, kUserKey, 2.0f}, {1, 1.0f, kUserKey}});
        curve->SetRightWeight(0, c.weight, c.keepShape);
        // Setting a weight turns right weighting on even though the key was not weighted before.
        EXPECT_TRUE(curve->RightWeighted(0));
        EXPECT_EQ(curve->KeyAttrOf(0)->data.ShortAt(2), c.stored) << c.weight;
        // With keepShape, the tiny weights (at or below about 0.01) are expected to rewrite the
        // slope. Without keepShape, or with a larger weight, the slope word stays 2.
        if (c.keepShape && c.weight < 0.010001f)
            EXPECT_NE(curve->KeyAttrOf(0)->data.FloatAt(0), 2.0f);
        else
            EXPECT_EQ(curve->KeyAttrOf(0)->data.FloatAt(0), 2.0f);
    }
    // SetWholeKey applies time, value and every attribute at once. The out-of-range inputs check
    // that each field is clamped like the single setters: right weight 0.00001 becomes short 1,
    // next-left weight 7 becomes 9899, and velocity 9 becomes INT16_MAX.
    KeyAttrSettings settings;
    settings.interpolation = KeyFlags::kCubic;
    settings.tangentMode = KeyFlags::kUser;
    settings.weightedMode = KeyFlags::kWeightedMask;
    settings.rightWeight = 0.00001f;
    settings.nextLeftWeight = 7.0f;
    settings.rightVelocity = 9.0f;
    CurvePtr curve = CurveOf({{0, 0.0f}, {1, 1.0f}});
    // Key 0 moves from 0 s to 0.5 s, which is still before key 1, so its index stays 0.
    ASSERT_TRUE(curve->SetWholeKey(0, Sec(0.5), 3.0f, settings));
    EXPECT_EQ(curve->KeyTime(0), Sec(0.5));
    EXPECT_EQ(curve->KeyAttrOf(0)->data.ShortAt(2), 1);
    EXPECT_EQ(curve->KeyAttrOf(0)->data.ShortAt(3), 9899);
    EXPECT_EQ(curve->KeyAttrOf(0)->data.ShortAt(4), INT16_MAX);
    // The flags are exactly the requested interpolation, tangent mode and weighted bits; none of
    // the default key's other bits remain.
    EXPECT_EQ(curve->KeyFlagsAt(0), KeyFlags::kCubic | KeyFlags::kUser | KeyFlags::kWeightedMask);
}

TEST(KeyEdit, InterpolationAndTangentModeOfOneKey)
{
    CurvePtr curve = CurveOf({{0, 0.0f, kLinearKey}, {1, 1.0f, kUserKey}, {2, 2.0f}});
    // Right weighting on key 1, with weight word 2 written as 0.5. That word is expected to read
    // back as short 4999, the same short SetRightWeight stores for 0.5.
    curve->SetWeightedMode(1, KeyFlags::kWeightedRight, KeyFlags::kWeightedRight);
    curve->SetKeyAttrWord(1, 2, 0.5f);
    // Cubic to cubic keeps the weights; linear to cubic resets them.
    ASSERT_TRUE(curve->SetInterpolation(1, KeyFlags::kCubic));
    EXPECT_EQ(curve->KeyAttrOf(1)->data.ShortAt(2), 4999);
    ASSERT_TRUE(curve->SetInterpolation(1, KeyFlags::kLinear));
    ASSERT_TRUE(curve->SetInterpolation(1, KeyFlags::kCubic));
    // After the stop at linear, the weight is back to kDefaultWeight and every weighted bit is
    // cleared.
    EXPECT_EQ(curve->KeyAttrOf(1)->data.ShortAt(2), KeyAttrData::kDefaultWeight);
    EXPECT_FALSE(curve->KeyAttrOf(1)->Has(KeyFlags::kWeightedMask));

    // With the last argument false, the tangent bits hold kAuto plus kTimeIndependent; with true,
    // they hold only kAuto.
    ASSERT_TRUE(curve->ChangeTangentMode(1, KeyFlags::kAuto, false));
    EXPECT_EQ(curve->KeyFlagsAt(1) & KeyFlags::kTangentMask, KeyFlags::kAuto | KeyFlags::kTimeIndependent);
    ASSERT_TRUE(curve->ChangeTangentMode(1, KeyFlags::kAuto, true));
    EXPECT_EQ(curve->KeyFlagsAt(1) & KeyFlags::kTangentMask, KeyFlags::kAuto);
    // Breaking an auto key gives the auto-break mode, not a user break.
    ASSERT_TRUE(curve->SetBreak(1, true));
    EXPECT_EQ(curve->KeyAttrOf(1)->Mode(), KeyFlags::kAutoBreak);
    // An all-ones mask is accepted and sets kConstantNext on key 0.
    ASSERT_TRUE(curve->SetConstantNext(0, 0xffffffffu));
    EXPECT_TRUE(curve->KeyAttrOf(0)->Has(KeyFlags::kConstantNext));
    ASSERT_TRUE(curve->SetTangentVisibility(2, KeyFlags::kShowLeft));
    EXPECT_EQ(curve->KeyFlagsAt(2) & KeyFlags::kShowMask, KeyFlags::kShowLeft);

    // SetKeyTCB moves key 2 to 3 s with value 5 and replaces its flags with exactly cubic TCB; the
    // second of the three trailing numbers lands in Word(1). Index 3 is past the last key, so that
    // call fails.
    ASSERT_TRUE(curve->SetKeyTCB(2, Sec(3), 5.0f, 0.5f, -0.25f, 0.125f));
    EXPECT_EQ(curve->KeyFlagsAt(2), kTcbKey);
    EXPECT_EQ(curve->KeyAttrOf(2)->Word(1), -0.25f);
    EXPECT_EQ(curve->KeyValue(2), 5.0f);
    EXPECT_FALSE(curve->SetKeyTCB(3, Sec(4), 1, 0, 0, 0));
}

TEST(KeyEdit, AnEditOfARecordThreeKeysShareMakesOneCopy)
{
    CurvePtr curve = CurveOf({{0, 0.0f}, {1, 1.0f}, {2, 2.0f}});
    // ShareAttrOverKeys returns how many keys now point at the one record; here all three do.
    ASSERT_EQ(curve->ShareAttrOverKeys(0, 3, kUserKey, DefaultKeyAttrData()), 3);
    const KeyAttr* shared = curve->KeyAttrOf(0);
    // Editing key 1 copies the record for that key alone. Keys 0 and 2 keep the same pointer, the
    // share count drops from 3 to 2, and the shared record's flags stay user.
    ASSERT_TRUE(curve->SetInterpolation(1, KeyFlags::kLinear));
    EXPECT_EQ(curve->KeyAttrOf(0), shared);
    EXPECT_EQ(curve->KeyAttrOf(2), shared);
    EXPECT_EQ(shared->shareCount, 2);
    EXPECT_EQ(shared->flags, kUserKey);
}

TEST(KeyEdit, ScalingTangentsAndValues)
{
    CurvePtr curve = CurveOf(
        {{0, 1.0f, kUserKey, 2.0f, 3.0f}, {1, 2.0f, kAutoKey, 4.0f, 5.0f}, {2, 3.0f, kUserKey}});
    // Scaling by 2 reaches the default value (1.5 to 3), every key value, and the user slope words
    // (2 and 3 become 4 and 6).
    curve->SetDefaultValue(1.5f);
    ASSERT_TRUE(curve->ScaleValuesAndSlopes(false, 2.0f));
    EXPECT_EQ(curve->DefaultValue(), 3.0f);
    EXPECT_EQ(curve->KeyValue(2), 6.0f);
    EXPECT_EQ(curve->KeyAttrOf(0)->Word(0), 4.0f);
    EXPECT_EQ(curve->KeyAttrOf(0)->Word(1), 6.0f);
    // An auto key keeps its right bias; its next-left word is a slope of the user key after it.
    EXPECT_EQ(curve->KeyAttrOf(1)->Word(0), 4.0f);
    EXPECT_EQ(curve->KeyAttrOf(1)->Word(1), 10.0f);

    // Key 2's left slope is stored in key 1's next-left word, now 10; scaling by 0.5 gives 5.
    curve->ScaleUserTangents(2, 0.5f);
    EXPECT_EQ(curve->LeftSlopeOfKey(2), 5.0f);

    curve->SelectAllKeys();
    // With every key selected, the selected-only form sets each value to 7.
    curve->SetAllValues(true, 7.0f);
    EXPECT_EQ(curve->KeyValue(1), 7.0f);
    CurvePtr empty = NewCurve();
    // With no keys, the value lands on the default value instead.
    empty->SetAllValues(false, 4.0f);
    EXPECT_EQ(empty->DefaultValue(), 4.0f);
}

TEST(KeyEdit, ChangingModesOfAllKeysKeepsTheShape)
{
    // These are default keys. Converting all of them to user mode must keep the curve within 1e-4
    // at 41 samples over 0 to 4 s, so the stored slopes must equal the ones the default rule
    // produced.
    CurvePtr curve = CurveOf({{0, 0.0f}, {1, 3.0f}, {2.5, -1.0f}, {4, 2.0f}});
    const std::vector<float> before = Samples(*curve, 0, 4, 40);
    ASSERT_TRUE(curve->SetTangentModeAll(false, KeyFlags::kUser));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(curve->KeyAttrOf(k)->Mode(), KeyFlags::kUser) << k;
    ExpectSameSamples(before, Samples(*curve, 0, 4, 40), 1e-4f);

    // Only the selected key changes.
    Select(*curve, 1);
    ASSERT_TRUE(curve->SetInterpolationAll(true, KeyFlags::kLinear));
    EXPECT_EQ(curve->KeyAttrOf(1)->Interpolation(), KeyFlags::kLinear);
    EXPECT_EQ(curve->KeyAttrOf(2)->Interpolation(), KeyFlags::kCubic);
}

TEST(KeyEdit, MovingKeysKeepsThemInOrderWithTheirTangents)
{
    // Break keys store their right and next-left slopes as words, so a move has to carry both
    // along.
    CurvePtr curve = CurveOf({{0, 0.0f, kBreakKey, 1.0f, 2.0f},
                              {1, 1.0f, kBreakKey, 3.0f, 4.0f},
                              {2, 2.0f, kBreakKey, 5.0f, 6.0f}});
    // Within the neighbours the key moves in place.
    EXPECT_EQ(curve->SetKeyTimeKeepingShape(1, Sec(1.5)), 1);
    EXPECT_EQ(curve->KeyTime(1), Sec(1.5));
    // Past a neighbour it is removed and added again, its right slope kept.
    EXPECT_EQ(curve->SetKeyTimeKeepingShape(0, Sec(3)), 2);
    ASSERT_EQ(curve->KeyCount(), 3);
    EXPECT_EQ(curve->KeyTime(2), Sec(3));
    EXPECT_EQ(curve->KeyValue(2), 0.0f);
    EXPECT_LT(curve->KeyTime(0), curve->KeyTime(1));
    // An index past the keys returns -1.
    EXPECT_EQ(curve->SetKeyTimeKeepingShape(7, Sec(3)), -1);

    // This offsets every key by 10 s and by 1. The first key is now the one moved to 1.5 s, so it
    // reads 11.5 s and value 1 + 1 = 2.
    ASSERT_TRUE(curve->OffsetKeys(false, Sec(10), 1.0f));
    EXPECT_EQ(curve->KeyTime(0), Sec(11.5));
    EXPECT_EQ(curve->KeyValue(0), 2.0f);

    // A selected key moved past a key that stays.
    CurvePtr selected = CurveOf({{0, 0.0f, kBreakKey, 1.0f, 2.0f}, {1, 1.0f, kBreakKey, 3.0f, 4.0f},
                                 {2, 2.0f, kBreakKey, 5.0f, 6.0f}});
    Select(*selected, 0);
    // Only key 0 moves, by 1.5 s and 0.5. It passes the key at 1 s and lands at index 1, between 1
    // s and 2 s, keeping its right slope of 1.
    ASSERT_TRUE(selected->OffsetKeys(true, Sec(1.5), 0.5f));
    ASSERT_EQ(selected->KeyCount(), 3);
    EXPECT_EQ(selected->KeyTime(1), Sec(1.5));
    EXPECT_EQ(selected->KeyValue(1), 0.5f);
    EXPECT_EQ(selected->RightSlopeOfKey(1), 1.0f);
    for (int k = 1; k < 3; ++k)
        EXPECT_LT(selected->KeyTime(k - 1), selected->KeyTime(k));

    CurvePtr empty = NewCurve();
    // With no keys, the value offset goes to the default value, which the test expects to read 2.
    ASSERT_TRUE(empty->OffsetKeys(false, Sec(1), 2.0f));
    EXPECT_EQ(empty->DefaultValue(), 2.0f);
}

TEST(KeyEdit, ControlValuesAndSlopeSteps)
{
    // Control values are the inner Bezier points, a third of the segment along each tangent. Key 0
    // at value 0 with slope 3 over 1 s gives 0 + 3 / 3 = 1. Key 1 at value 1 with left slope 0
    // (key 0's next-left word) also gives 1.
    CurvePtr curve = CurveOf({{0, 0.0f, kUserKey, 3.0f, 0.0f}, {1, 1.0f, kBreakKey, 1.0f, 0.0f},
                              {2, 0.0f, kConstantKey}});
    EXPECT_FLOAT_EQ(curve->RightControlValue(0), 1.0f);
    EXPECT_FLOAT_EQ(curve->LeftControlValue(1), 1.0f);
    // A constant key's right control and the first key's left control are both expected to be 0.
    EXPECT_EQ(curve->RightControlValue(2), 0.0f);
    EXPECT_EQ(curve->LeftControlValue(0), 0.0f);
    // This goes the other way. A right control of 2 on a 1 s segment gives slope (2 - 0) × 3 = 6,
    // and a left control of 0 at value 1 gives slope (1 - 0) × 3 = 3.
    curve->SetRightControlValue(0, 2.0f);
    EXPECT_FLOAT_EQ(curve->RightSlopeOfKey(0), 6.0f);
    curve->SetLeftControlValue(1, 0.0f);
    EXPECT_FLOAT_EQ(curve->LeftSlopeOfKey(1), 3.0f);
    // The additions act on the stored slopes: right becomes 1 + 0.5 = 1.5, and left becomes 3 + 1
    // = 4.
    curve->AddToRightSlope(1, 0.5f);
    EXPECT_FLOAT_EQ(curve->RightSlopeOfKey(1), 1.5f);
    curve->AddToLeftSlope(1, 1.0f);
    EXPECT_FLOAT_EQ(curve->LeftSlopeOfKey(1), 4.0f);
    // A user break key is not a flat auto key, but the middle auto key of a three-key ramp is.
    EXPECT_FALSE(curve->IsFlatAutoKey(1));
    CurvePtr flat = CurveOf({{0, 0.0f}, {1, 1.0f, kAutoKey}, {2, 2.0f}});
    EXPECT_TRUE(flat->IsFlatAutoKey(1));
}

TEST(KeyEdit, RightTangentsMoveLikeLeftOnes)
{
    // Source key 0 gets slope 2.5, weight 0.25 and velocity -0.5 on its right side, and the whole
    // tangent is then copied onto a plain break key.
    CurvePtr source = CurveOf({{0, 0.0f, kBreakKey, 2.5f}, {1, 1.0f, kBreakKey}});
    source->SetRightWeight(0, 0.25f, false);
    source->SetRightVelocity(0, -0.5f);
    const KeyTangentInfo right = source->RightTangentOfKey(0);
    CurvePtr target = CurveOf({{0, 0.0f, kBreakKey}, {1, 1.0f, kBreakKey}});
    target->SetRightTangent(0, right, true);
    const KeyTangentInfo copied = target->RightTangentOfKey(0);
    EXPECT_EQ(copied.slope, 2.5f);
    // Weight and velocity go through 16-bit storage, so they are compared within 1.5e-4, while the
    // slope must match exactly.
    EXPECT_NEAR(copied.weight, right.weight, 1.5e-4);
    EXPECT_NEAR(copied.velocity, right.velocity, 1.5e-4);
    EXPECT_TRUE(copied.weighted);
    EXPECT_TRUE(copied.hasVelocity);
}
