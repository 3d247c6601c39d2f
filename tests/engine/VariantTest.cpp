/*
 * Checks how Variant turns numbers into ints and bools, and how numbers are turned into text. One
 * test feeds floats and doubles beyond the int range, infinities and NaN through GetInt, GetUInt
 * and GetBool, and expects them to clamp to INT_MIN or INT_MAX, with NaN giving 0. The others
 * compare FloatToText with snprintf "%g" over chosen and generated values, and check IntToText and
 * UIntToText at their limits.
 */
#include "engine/Variant.h"
#include "engine/StringUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

using namespace Urho3D;

TEST(Variant, FloatsOutsideTheIntRangeSaturate)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Each case pairs a float or double Variant with the int it must give. For example, 2.9f
    // truncates toward zero to 2, and -3e9f clamps to INT_MIN.
    const struct
    {
        Variant value;
        int expected;
    } cases[] = {
        {Variant(2.9f), 2},          {Variant(-2.9f), -2},
        {Variant(3e9f), INT_MAX},    {Variant(-3e9f), INT_MIN},
        {Variant(inf), INT_MAX},     {Variant(-inf), INT_MIN},
        {Variant(std::nanf("")), 0}, {Variant(1e300), INT_MAX},
        {Variant(-1e300), INT_MIN},  {Variant(2147483647.0), INT_MAX},
        {Variant(std::nan("")), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value.ToString());
        EXPECT_EQ(c.value.GetInt(), c.expected);
        // GetUInt must give the same bits as the int. So INT_MIN reads as 2147483648u, and -2
        // reads as 4294967294u.
        EXPECT_EQ(c.value.GetUInt(), static_cast<unsigned>(c.expected));
        EXPECT_EQ(c.value.GetBool(), c.expected != 0);
    }
}

// Values are written as C's "%g" (floats), "%d" and "%u" write them: six significant digits,
// ties to even, the exponent from 1e-05 down and from 1e+06 up, and the words for infinities
// and NaN.
// Every kind of value: integers and short decimals near the limits of six digits, values
// printf rounds, and a spread of bit patterns.
TEST(Variant, FloatTextIsPrintfsOverManyValues)
{
    std::vector<float> values = {0.5f,      0.03125f,  -81.25f,  999999.0f, 999999.5f,
                                 123456.5f, 999999.9f, 0.0625f,  -0.0625f,  1e-4f,
                                 65536.5f,  4096.125f, 1.00001f, 0.999999f, 1e6f - 0.0625f};
    // Three scales for each of the 40001 steps. i/32 gives exact binary fractions, and i*0.001f
    // gives inexact decimals. i*49.999f reaches ±999980, just below 1e6, where "%g" switches to
    // exponent form.
    for (int i = -20000; i <= 20000; ++i)
    {
        values.push_back(static_cast<float>(i) / 32.0f);
        values.push_back(static_cast<float>(i) * 0.001f);
        values.push_back(static_cast<float>(i) * 49.999f);
    }
    // i * 85899 climbs to 4294950000, just under 2^32, so the 50000 patterns are spaced across
    // every sign and exponent. Denormals and NaN patterns are among them.
    for (std::uint32_t i = 0; i < 50000; ++i)
    {
        const std::uint32_t bits = i * 85899u;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
    }
    for (const float value : values)
    {
        char printed[32];
        std::snprintf(printed, sizeof printed, "%g", double(value));
        // ASSERT stops at the first mismatch, so 170018 values cannot flood the output.
        ASSERT_EQ(FloatToText(value), printed) << value;
    }
}

TEST(Variant, NumbersAreWrittenAsPrintfWritesThem)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float value;
        const char* expected;
    } floats[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {0.1f, "0.1"},
        {-2.5f, "-2.5"},
        {1e-5f, "1e-05"},
        {0.0001f, "0.0001"},
        {100000.0f, "100000"},
        {1e6f, "1e+06"},
        {12345.25f, "12345.2"},
        {12345.75f, "12345.8"},
        {1234565.0f, "1.23456e+06"},
        {123456789.0f, "1.23457e+08"},
        {std::numeric_limits<float>::max(), "3.40282e+38"},
        {std::numeric_limits<float>::denorm_min(), "1.4013e-45"},
        {inf, "inf"},
        {-inf, "-inf"},
        {nan, "nan"},
    };
    // Each float is checked twice. The written text pins the exact output, and the live snprintf
    // result catches a C library whose "%g" differs; its text is streamed with the first check.
    for (const auto& c : floats)
    {
        char printed[32];
        std::snprintf(printed, sizeof printed, "%g", double(c.value));
        EXPECT_EQ(FloatToText(c.value), c.expected) << printed;
        EXPECT_EQ(FloatToText(c.value), printed);
    }
    // A Vector3 Variant joins its components with single spaces, each written as FloatToText
    // writes it, so 1e7 becomes "1e+07".
    EXPECT_EQ(Variant(Vector3(1.5f, -0.25f, 1e7f)).ToString(), "1.5 -0.25 1e+07");
    EXPECT_EQ(IntToText(INT_MIN), "-2147483648");
    EXPECT_EQ(IntToText(0), "0");
    EXPECT_EQ(UIntToText(UINT_MAX), "4294967295");
}
