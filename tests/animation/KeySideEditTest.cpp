/*
 * Tests edits to one side of a key on an animation curve and checks the stored words directly. It
 * covers how attribute words are encoded and clamped, how slopes are stored on user, break and
 * auto keys, and how weights behave with and without keeping the shape. It also copies a whole
 * left tangent between curves. Each test builds a small curve with CurveOf and reads the stored
 * words back through KeyAttrOf, so it checks both the getters and the record layout.
 */
#include "KeyCurveTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kit;
using namespace keytest;

TEST(KeySideEdit, AttributeWordsAreEncodedClampedAndSaturated)
{
    // One write per case: the attribute column of key 0, the float passed to SetKeyAttrWord, and
    // the 16-bit word expected back. Columns 2 and 3 are scaled by 9999, so 2.0 becomes 19998, and
    // 0.005 becomes 49.995, which truncates to 49.
    struct Case
    {
        int column;
        float value;
        int16_t stored;
    } cases[] = {
        {2, 1.5f, 9899},      // weights are capped at 0.99
        {3, 0.0f, 1},         // and floored at 0.00010001
        {2, 0.005f, 49},      // truncated
        {3, NAN, 1},          // a weight that is not a number takes the floor
        {4, 2.0f, 19998},     // velocities are not clamped
        {5, 5.0f, 32767},     // but saturate instead of wrapping
        {4, -7.0f, -32768},
        {5, NAN, 0},
    };
    CurvePtr curve = CurveOf({{0, 0.0f, kUserKey}, {1, 1.0f, kUserKey}});
    for (const Case& c : cases)
    {
        // Each write in the table must succeed, so every column from 2 to 5 accepts any float,
        // including NaN, and only the stored word shows the clamping.
        ASSERT_TRUE(curve->SetKeyAttrWord(0, c.column, c.value));
        EXPECT_EQ(curve->KeyAttrOf(0)->data.ShortAt(c.column), c.stored)
            << c.column << " " << c.value;
    }
    // Column 1 is read back with FloatAt rather than ShortAt, and -2.5 returns exactly, so this
    // column holds a plain float rather than a scaled word.
    ASSERT_TRUE(curve->SetKeyAttrWord(0, 1, -2.5f));
    EXPECT_EQ(curve->KeyAttrOf(0)->data.FloatAt(1), -2.5f);
    // Column 6 lies past the record and key 2 lies past a two-key curve, so both writes are
    // refused.
    EXPECT_FALSE(curve->SetKeyAttrWord(0, 6, 1.0f));
    EXPECT_FALSE(curve->SetKeyAttrWord(2, 0, 1.0f));
}

TEST(KeySideEdit, AnUnchangedWordRecordsNothing)
{
    CurvePtr curve = CurveOf({{0, 0.0f, kUserKey}, {1, 1.0f, kUserKey}});
    const uint32_t counter = curve->ChangeCounter();
    // Writes that leave the stored word as it was still report success but must not raise
    // ChangeCounter. For column 0, -0.0 counts as the same as the stored zero.
    EXPECT_TRUE(curve->SetKeyAttrWord(0, 2, 0.33333334f)); // stores 3333, as before
    EXPECT_TRUE(curve->SetKeyAttrWord(0, 0, -0.0f));
    EXPECT_EQ(curve->ChangeCounter(), counter);
}

TEST(KeySideEdit, LeftSlopeOfAUserKeyWithoutBreakSetsItsRightSlopeToo)
{
    CurvePtr user = CurveOf({{0, 0.0f, kUserKey}, {1, 1.0f, kUserKey}, {2, 0.0f, kUserKey}});
    // A user key without a break mirrors a left-slope edit onto its right side. The break-key
    // curve below keeps the two sides apart, so its right slope stays 0.
    user->SetLeftSlope(1, 4.0f);
    EXPECT_EQ(user->LeftSlopeOfKey(1), 4.0f);
    EXPECT_EQ(user->RightSlopeOfKey(1), 4.0f);

    CurvePtr broken = CurveOf({{0, 0.0f, kBreakKey}, {1, 1.0f, kBreakKey}, {2, 0.0f, kBreakKey}});
    broken->SetLeftSlope(1, 4.0f);
    EXPECT_EQ(broken->LeftSlopeOfKey(1), 4.0f);
    EXPECT_EQ(broken->RightSlopeOfKey(1), 0.0f);

    // Outside the keys nothing happens.
    user->SetLeftSlope(0, 9.0f);
    user->SetLeftSlope(3, 9.0f);
    user->SetRightSlope(2, 9.0f);
    // Key 0's right slope is still 0, so the left-side edit on the first key did not spread to its
    // right side.
    EXPECT_EQ(user->RightSlopeOfKey(0), 0.0f);
}

TEST(KeySideEdit, SlopesOnAutoKeysAreStoredAsBiases)
{
    // The neighbour slopes of key 1 are (4-0)/1 = 4 on the left and (5-4)/2 = 0.5 on the right.
    // They are the inputs BiasForSlopeRight takes along with the wanted slope.
    CurvePtr curve = CurveOf({{0, 0.0f, kAutoKey}, {1, 4.0f, kAutoKey}, {3, 5.0f, kAutoKey}});
    curve->SetRightSlope(1, 2.5f);
    EXPECT_NEAR(curve->RightSlopeOfKey(1), 2.5f, 1e-5);
    // Neighbour slopes 4 and 0.5: the bias of 2.5 on the right side.
    float slope = 2.5f;
    EXPECT_FLOAT_EQ(curve->KeyAttrOf(1)->data.FloatAt(0),
                    float(AnimKeyCurve::BiasForSlopeRight(slope, 4.0, 0.5)));
    curve->SetLeftSlope(1, 3.0f);
    EXPECT_NEAR(curve->LeftSlopeOfKey(1), 3.0f, 1e-5);
    // Extreme biases in either direction on this key both give a slope of 4, one of the neighbour
    // slopes.
    curve->SetLeftAutoBias(1, 100.0f);
    EXPECT_FLOAT_EQ(curve->LeftSlopeOfKey(1), 4.0f);
    curve->SetRightAutoBias(1, -100.0f);
    EXPECT_FLOAT_EQ(curve->RightSlopeOfKey(1), 4.0f);
}

TEST(KeySideEdit, WeightsWithAndWithoutKeepingTheShape)
{
    for (bool keepShape : {true, false})
    {
        // Key 1's left weight and the slope on that side are held in key 0's record, in columns 3
        // and 1. That is why the checks below read key 0.
        CurvePtr curve = CurveOf({{0, 0.0f, kUserKey, 1.0f, 2.0f}, {1, 1.0f, kUserKey}});
        curve->SetLeftWeight(1, 0.005f, keepShape);
        EXPECT_TRUE(curve->LeftWeighted(1));
        EXPECT_EQ(curve->KeyAttrOf(0)->data.ShortAt(3), 49);
        const float slope = curve->KeyAttrOf(0)->data.FloatAt(1);
        // When keepShape is set, the slope is scaled by 49.995/49, the ratio of the requested
        // weight to the stored, truncated one, both in units of 1/9999. Without it, the slope
        // stays 2.
        if (keepShape)
            EXPECT_NEAR(slope, 2.0f * 49.995f / 49.0f, 1e-4);
        else
            EXPECT_EQ(slope, 2.0f);
        curve->SetLeftWeight(1, 1.5f, keepShape);
        EXPECT_EQ(curve->KeyAttrOf(0)->data.ShortAt(3), 9899);
    }
    // Linear and TCB sides take no weight.
    CurvePtr linear = CurveOf({{0, 0.0f, kLinearKey}, {1, 1.0f, kUserKey}});
    linear->SetLeftWeight(1, 0.5f, false);
    EXPECT_FALSE(linear->LeftWeighted(1));
}

TEST(KeySideEdit, ALeftTangentMovesFromOneCurveToAnother)
{
    CurvePtr source = CurveOf({{0, 0.0f, kBreakKey, 0.0f, 3.0f}, {1, 1.0f, kBreakKey}});
    source->SetLeftWeight(1, 0.25f, false);
    source->SetLeftVelocity(1, 0.5f);
    // Key 1's left tangent comes from key 0's right-side slope of 3, which is why a break key's
    // other side does not mix in.
    const KeyTangentInfo left = source->LeftTangentOfKey(1);
    EXPECT_EQ(left.slope, 3.0f);
    EXPECT_TRUE(left.weighted);
    EXPECT_TRUE(left.hasVelocity);

    CurvePtr target = CurveOf({{0, 0.0f, kBreakKey}, {1, 1.0f, kBreakKey}});
    target->SetLeftTangent(1, left, false);
    const KeyTangentInfo copied = target->LeftTangentOfKey(1);
    EXPECT_EQ(copied.slope, 3.0f);
    // Stored values are truncated, so a round trip may lose one unit of 1/9999.
    EXPECT_NEAR(copied.weight, left.weight, 1.5e-4);
    EXPECT_NEAR(copied.velocity, left.velocity, 1.5e-4);
    EXPECT_TRUE(copied.weighted);
    EXPECT_TRUE(copied.hasVelocity);

    // Clearing the weighted and velocity flags makes the getters return the default weight and a
    // velocity of 0, whatever words are stored.
    target->SetLeftWeighted(1, false);
    target->SetLeftHasVelocity(1, false);
    EXPECT_EQ(target->LeftWeightOfKey(1), kDefaultWeight);
    EXPECT_EQ(target->LeftVelocityOfKey(1), 0.0f);
}
