/*
 * Exercises an animation key record made by MakeDefault and released by DestroyRecord, through its
 * time, value, flag groups and six data words. Words 0 and 1 hold raw floats. Words 2 to 5 are
 * read and written through a 16-bit store scaled by 9999: the weights at 2 and 3 are clamped and
 * the velocities at 4 and 5 saturate. After SetTimeValueTcb, words 0 to 2 read back as raw floats
 * while word 5 stays 16-bit. Setters such as SetInterpolationBits and SetTimeAndValue reset other
 * groups as they go, so each test checks the state left after a sequence of calls.
 */
#include "objects/AnimKeyRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace kit;

namespace
{
// Lets unique_ptr hand records back through DestroyRecord, so what MakeDefault allocated is
// released even when an assertion ends a test early.
struct RecordDeleter
{
    void operator()(AnimKeyRecord* record) const { AnimKeyRecord::DestroyRecord(record); }
};
using RecordPtr = std::unique_ptr<AnimKeyRecord, RecordDeleter>;

RecordPtr MakeRecord()
{
    return RecordPtr(AnimKeyRecord::MakeDefault());
}
} // namespace

TEST(AnimKeyRecord, Defaults)
{
    RecordPtr key = MakeRecord();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->Time().Ticks(), 0);
    EXPECT_EQ(key->Value(), 0.0f);
    // The default flags combine interpolation bits 8 with tangent bits 0x2100 as read with true;
    // read with false, the tangent group lacks the 0x2000 bit.
    EXPECT_EQ(key->Flags(), 0x2108u);
    EXPECT_EQ(key->InterpolationBits(), 8u);
    EXPECT_EQ(key->TangentBits(true), 0x2100u);
    EXPECT_EQ(key->TangentBits(false), 0x100u);
    EXPECT_EQ(key->DataWord(0), 0.0f);
    EXPECT_EQ(key->DataWord(1), 0.0f);
    // Both default weights store 3333, which reads back as 3333/9999, about a third.
    EXPECT_FLOAT_EQ(key->DataWord(2), 3333.0f / 9999.0f);
    EXPECT_FLOAT_EQ(key->DataWord(3), 3333.0f / 9999.0f);
    EXPECT_EQ(key->DataWord(4), 0.0f);
    EXPECT_EQ(key->DataWord(5), 0.0f);
    // Checks that a null record is accepted.
    AnimKeyRecord::DestroyRecord(nullptr);
}

TEST(AnimKeyRecord, DataWordEncodings)
{
    // Each case writes value to word index and expects value*9999, truncated toward zero and then
    // bounded: 1.5 gives 14998.5, capped at 0.99*9999 = 9899; 7.0 gives 69993, past the int16
    // range, so 32767; NaN stores 0.
    struct Case
    {
        int index;
        float value;
        int16_t stored;
    } cases[] = {
        {2, 1.5f, 9899},                                      // weights are capped at 0.99
        {3, 0.0f, 1},                                         // and floored at 0.00010001
        {2, 0.5f, 4999},                                      // truncated toward zero
        {4, 2.0f, 19998},                   // velocities are not clamped
        {5, -1.0f, -9999}, {4, 7.0f, 32767}, // beyond 16 bits they saturate, as the curves store
        {5, -1e30f, -32768}, {4, std::nanf(""), 0},
    };
    RecordPtr key = MakeRecord();
    for (const Case& c : cases)
    {
        key->SetDataWord(c.index, c.value);
        EXPECT_EQ(key->Data().ShortAt(c.index), c.stored) << c.index << " " << c.value;
        // Reading back divides the stored short by 9999, so the part lost by truncation does not
        // return.
        EXPECT_FLOAT_EQ(key->DataWord(c.index), c.stored / 9999.0f);
    }
    // Words 0 and 1 keep the exact float, with no scaling or clamping.
    key->SetDataWord(0, -2.5f);
    key->SetDataWord(1, 4.25f);
    EXPECT_EQ(key->DataWord(0), -2.5f);
    EXPECT_EQ(key->DataWord(1), 4.25f);
}

TEST(AnimKeyRecord, TcbKeysKeepFloatsInTheirWords)
{
    RecordPtr key = MakeRecord();
    // The break set here is cleared by the TCB setter, as IsBroken shows below.
    key->SetBreak(true);
    key->SetTimeValueTcb(TimeValue(77), 3.0f, 0.25f, -0.5f, 1.5f);
    // Only the low 16 bits are compared, so whatever the TCB setter leaves in higher flag groups
    // is not checked.
    EXPECT_EQ(key->Flags() & 0xffffu, 0x208u);
    EXPECT_FALSE(key->IsBroken());
    EXPECT_EQ(key->DataWord(0), 0.25f);
    EXPECT_EQ(key->DataWord(1), -0.5f);
    EXPECT_EQ(key->DataWord(2), 1.5f);
    key->SetDataWord(2, 12.75f); // no clamp in TCB mode
    EXPECT_EQ(key->DataWord(2), 12.75f);
    // Velocities stay 16-bit values, so no index reaches past the four words.
    key->SetDataWord(5, 0.5f);
    EXPECT_EQ(key->Data().ShortAt(5), 4999);
    EXPECT_FLOAT_EQ(key->DataWord(5), 4999 / 9999.0f);
}

TEST(AnimKeyRecord, InterpolationChangesResetWeightsOnlyWhenBecomingCubic)
{
    RecordPtr key = MakeRecord();
    key->SetInterpolationBits(4);
    key->SetDataWord(2, 0.5f);
    key->SetDataWord(4, 0.25f);
    key->SetWeightBits(0x3000000, 0x3000000);
    key->SetVelocityBits(0x10000000, 0xffffffff);
    // Moving from interpolation 4 to 8 restores weight word 2 to 3333, zeroes velocity word 4 and
    // clears the weight and velocity bits.
    key->SetInterpolationBits(8);
    EXPECT_EQ(key->Data().ShortAt(2), 3333);
    EXPECT_EQ(key->Data().ShortAt(4), 0);
    EXPECT_EQ(key->WeightBits(), 0u);
    EXPECT_EQ(key->VelocityBits(), 0u);

    // Already cubic: only the interpolation bits change.
    key->SetDataWord(2, 0.5f);
    key->SetWeightBits(0x1000000, 0x1000000);
    // The interpolation is already 8, so the weight 4999 and the weight bits 0x1000000 set just
    // before both stay.
    key->SetInterpolationBits(8);
    EXPECT_EQ(key->Data().ShortAt(2), 4999);
    EXPECT_EQ(key->WeightBits(), 0x1000000u);
}

TEST(AnimKeyRecord, SetTimeAndValueMakesAFlatAutoKey)
{
    RecordPtr key = MakeRecord();
    key->SetTangentBits(0xc00);
    key->SetDataWord(0, 3.0f);
    key->SetDataWord(3, 0.75f);
    key->SetWeightBits(0x2000000, 0x2000000);
    key->SetVelocityBits(0x20000000, 0x20000000);
    key->SetVisibilityBits(0x300000);
    // Resets tangent bits to 0x2100, word 0 to 0, weight word 3 to 3333, and clears the weight and
    // visibility bits, yet velocity bits 0x20000000 survive; 46186158000 ticks exceeds 2^32, so
    // time must hold more than 32 bits.
    key->SetTimeAndValue(TimeValue(46186158000), 2.5f);
    EXPECT_EQ(key->Time().Ticks(), 46186158000);
    EXPECT_EQ(key->Value(), 2.5f);
    EXPECT_FALSE(key->IsBroken());
    EXPECT_EQ(key->TangentBits(true), 0x2100u);
    EXPECT_EQ(key->DataWord(0), 0.0f);
    EXPECT_EQ(key->Data().ShortAt(3), 3333);
    EXPECT_EQ(key->WeightBits(), 0u);
    EXPECT_EQ(key->VelocityBits(), 0x20000000u);
    EXPECT_EQ(key->VisibilityBits(), 0u);
}

TEST(AnimKeyRecord, WeightsThatKeepTheShape)
{
    struct Case
    {
        int index;
        double weight;
        int16_t stored;
        float slope; // the matching slope, starting at 10
    } cases[] = {
        {2, 0.5, 4999, 10.0f},
        {3, 2.0, 9899, 10.0f},
        {2, 0.005, 49, 10.0f * (0.005f * 9999.0f) / 49.0f},
        {3, 0.00001, 1, 10.0f * (0.00001f * 9999.0f)},
    };
    // Each case sets the slope word index-2 to 10 and then the weight: 0.005 asks 49.995 but
    // stores 49, so the slope becomes 10*49.995/49, about 10.2; 0.00001 stores the floor 1 for
    // 0.09999, making the slope about 1.0; 0.5 and the capped 2.0 leave it at 10.
    for (const Case& c : cases)
    {
        RecordPtr key = MakeRecord();
        key->SetDataWord(c.index - 2, 10.0f);
        key->SetWeightAdjusting(c.index, c.weight);
        EXPECT_EQ(key->Data().ShortAt(c.index), c.stored) << c.weight;
        EXPECT_FLOAT_EQ(key->DataWord(c.index - 2), c.slope) << c.weight;
    }
}

TEST(AnimKeyRecord, FlagGroups)
{
    RecordPtr key = MakeRecord();
    // Any value sets only 0x100, which lies inside the tangent group: clearing it drops
    // TangentBits(true) from 0x2100 to 0x2000.
    key->SetConstantBit(0xffffffff);
    EXPECT_EQ(key->ConstantBit(), 0x100u);
    key->SetConstantBit(0);
    EXPECT_EQ(key->ConstantBit(), 0u);
    EXPECT_EQ(key->TangentBits(true), 0x2000u);
    key->SetTangentBits(0xffffffff);
    // Setting every tangent bit leaves 0x7f00 beside interpolation 8.
    EXPECT_EQ(key->Flags(), 0x7f08u);
    key->SetWeightBits(0xffffffff, 0x1000000);
    EXPECT_EQ(key->WeightBits(), 0x1000000u);
    key->SetVisibilityBits(0x100000);
    EXPECT_EQ(key->VisibilityBits(), 0x100000u);
    // The groups add up in Flags: visibility 0x100000, weight 0x1000000, tangent 0x7f00 and
    // interpolation 8.
    EXPECT_EQ(key->Flags(), 0x1107f08u);
}

TEST(AnimKeyRecord, CopiesAreEqualAndIndependent)
{
    RecordPtr key = MakeRecord();
    key->SetTimeValueTcb(TimeValue(-5), 1.0f, 0.1f, 0.2f, 0.3f);
    // The copy is separate: changing its value below leaves the original at 1.0.
    RecordPtr copy(AnimKeyRecord::MakeCopy(key.get()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Time().Ticks(), -5);
    EXPECT_EQ(copy->Flags(), key->Flags());
    EXPECT_EQ(copy->DataWord(1), 0.2f);
    copy->SetValue(9.0f);
    EXPECT_EQ(key->Value(), 1.0f);
    EXPECT_EQ(AnimKeyRecord::MakeCopy(nullptr), nullptr);

    RecordPtr other = MakeRecord();
    // Assign carries time, value and the TCB tangent bits 0x200 across from the copy.
    other->Assign(*copy);
    EXPECT_EQ(other->Value(), 9.0f);
    EXPECT_EQ(other->Time().Ticks(), -5);
    EXPECT_EQ(other->TangentBits(false), 0x200u);
}
