/*
 * Tests a 16-bit IEEE 754 binary16 value. Conversion from float truncates instead of rounding,
 * conversion back to float is exact, and equality compares the raw bits rather than the numbers.
 */
#include "foundation/HalfFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kit
{
namespace
{

TEST(HalfFloat, FromFloatTruncatesIntoBinary16)
{
    struct Case
    {
        float value;
        uint16_t bits;
    };
    // Values past the largest finite half, 65504, stay finite until they reach 65536. Values below
    // the smallest subnormal, 2^-24, become zero and keep their sign.
    const Case cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {65535.0f, 0x7BFF}, // truncated, not rounded up to infinity
        {65536.0f, 0x7C00},
        {-1e30f, 0xFC00},
        {std::ldexp(1.0f, -15), 0x0200},
        {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.0f, -25), 0x0000},
        {-std::ldexp(1.0f, -25), 0x8000},
        {std::ldexp(1.0f, -14), 0x0400},        // smallest normal
        {1.0f + std::ldexp(1.0f, -11), 0x3C00}, // bit below the half's precision dropped
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {std::numeric_limits<float>::denorm_min(), 0x0000},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(HalfFloat::FromFloat(c.value).Bits(), c.bits) << c.value;
    }
    // A NaN keeps all 15 of its low bits set after conversion, so the mantissa is never zero and
    // the result cannot read as an infinity.
    EXPECT_EQ(HalfFloat::FromFloat(std::numeric_limits<float>::quiet_NaN()).Bits() & 0x7FFF,
              0x7FFF);
    // A negative float NaN with only its lowest payload bit set still becomes a half NaN, with
    // every bit set.
    EXPECT_EQ(HalfFloat::FromFloatBits(0xFF800001u).Bits(), 0xFFFF);
}

TEST(HalfFloat, ToFloatIsExact)
{
    EXPECT_EQ(HalfFloat::FromBits(0x0001).ToFloat(), std::ldexp(1.0f, -24));
    EXPECT_EQ(HalfFloat::FromBits(0x03FF).ToFloat(), std::ldexp(1023.0f, -24));
    EXPECT_EQ(HalfFloat::FromBits(0x3C00).ToFloat(), 1.0f);
    EXPECT_EQ(HalfFloat::FromBits(0xC000).ToFloat(), -2.0f);
    EXPECT_EQ(HalfFloat::FromBits(0x7BFF).ToFloat(), 65504.0f);
    EXPECT_EQ(HalfFloat::FromBits(0xFC00).ToFloat(), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(HalfFloat::FromBits(0x7C01).ToFloat()));
    EXPECT_TRUE(std::signbit(HalfFloat::FromBits(0x8000).ToFloat()));

    // Every finite half survives the round trip through float.
    for (uint32_t bits = 0; bits < 0x10000; ++bits)
    {
        // An all-ones exponent marks infinities and NaNs, which are left out of the round trip.
        if ((bits & 0x7C00) == 0x7C00)
        {
            continue;
        }
        const HalfFloat half = HalfFloat::FromBits(static_cast<uint16_t>(bits));
        ASSERT_EQ(HalfFloat::FromFloat(half.ToFloat()).Bits(), bits);
    }
}

TEST(HalfFloat, EqualityComparesBits)
{
    // Positive and negative zero have different bits, so they compare unequal although they are
    // equal as numbers, and a NaN compares equal to itself.
    EXPECT_NE(HalfFloat::FromBits(0x0000), HalfFloat::FromBits(0x8000));
    EXPECT_EQ(HalfFloat::FromBits(0x7E00), HalfFloat::FromBits(0x7E00));
    HalfFloat h = HalfFloat::FromBits(0x3C00);
    h.Zero();
    EXPECT_EQ(h.Bits(), 0);
}

} // namespace
} // namespace kit
