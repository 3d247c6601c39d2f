/*
 * Tests the text readers for bool, the integer widths, double and half values. Every call these
 * tests check returns true whatever the text. Text that is not a number reads as its leading
 * number or as zero. Readers narrower than 32 bits keep the low bits of the 32-bit result.
 */
#include "objects/ValueTextParsers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kit
{
namespace
{

TEST(ValueTextParsers, WorkedCases)
{
    bool flag = true;
    // Only the exact lowercase text "true" sets the flag. Other case, "1", padding and the empty
    // text all give false, and the call still succeeds.
    for (const char* text : {"True", "TRUE", "1", "true ", " true", ""})
    {
        EXPECT_TRUE(ParseBoolText(flag, text));
        EXPECT_FALSE(flag) << text;
    }
    EXPECT_TRUE(ParseBoolText(flag, "true"));
    EXPECT_TRUE(flag);

    // Narrow readers wrap the value into their width: 300 is 256 + 44, so 44; 200 - 256 gives -56;
    // 70000 - 65536 gives 4464; -1 wraps to 65535.
    uint8_t ubyte = 0;
    EXPECT_TRUE(ParseUByteText(ubyte, "300"));
    EXPECT_EQ(ubyte, 44);
    int8_t byte = 0;
    EXPECT_TRUE(ParseByteText(byte, "200"));
    EXPECT_EQ(byte, -56);
    int16_t shortValue = 0;
    EXPECT_TRUE(ParseShortText(shortValue, "70000"));
    EXPECT_EQ(shortValue, 4464);
    uint16_t ushortValue = 0;
    EXPECT_TRUE(ParseUShortText(ushortValue, "-1"));
    EXPECT_EQ(ushortValue, 65535);

    // Reading stops at the first character that is not a digit, and spaces around the number are
    // skipped. Text with no digits, or a null pointer, yields 0.
    int32_t integer = -1;
    EXPECT_TRUE(ParseIntText(integer, "12abc"));
    EXPECT_EQ(integer, 12);
    EXPECT_TRUE(ParseIntText(integer, "abc"));
    EXPECT_EQ(integer, 0);
    EXPECT_TRUE(ParseIntText(integer, "  -17 "));
    EXPECT_EQ(integer, -17);
    EXPECT_TRUE(ParseIntText(integer, nullptr));
    EXPECT_EQ(integer, 0);

    double number = 0.0;
    // The exponent is applied, and reading stops at the trailing letter.
    EXPECT_TRUE(ParseDoubleText(number, "2.5e1x"));
    EXPECT_EQ(number, 25.0);
    HalfFloat half;
    EXPECT_TRUE(ParseHalfText(half, "1.5"));
    EXPECT_EQ(half.Bits(), 0x3E00);
    // 1e10 is beyond the largest finite half, so the reader stores the half infinity bit pattern
    // instead of failing.
    EXPECT_TRUE(ParseHalfText(half, "1e10"));
    EXPECT_EQ(half.Bits(), 0x7C00);
}

// Numbers too large for their reader saturate instead of overflowing; the narrow readers keep
// the low bits of the saturated 32-bit number.
TEST(ValueTextParsers, OverflowSaturates)
{
    int32_t integer = 0;
    ParseIntText(integer, "99999999999");
    EXPECT_EQ(integer, INT32_MAX);
    ParseIntText(integer, "-99999999999999999999999");
    EXPECT_EQ(integer, INT32_MIN);
    ParseIntText(integer, "2147483647");
    EXPECT_EQ(integer, INT32_MAX);

    uint8_t ubyte = 0;
    // 99999999999 saturates to INT32_MAX, whose low byte is 0xFF, so the reader gives 255.
    // INT32_MIN has zero low 16 bits, so the short reader gives 0.
    ParseUByteText(ubyte, "99999999999");
    EXPECT_EQ(ubyte, 255);
    int16_t shortValue = 0;
    ParseShortText(shortValue, "-99999999999");
    EXPECT_EQ(shortValue, 0);

    uint32_t uinteger = 0;
    ParseUIntText(uinteger, "4294967295");
    EXPECT_EQ(uinteger, 4294967295u);
    ParseUIntText(uinteger, "4294967296");
    EXPECT_EQ(uinteger, 4294967295u);
    ParseUIntText(uinteger, "99999999999999999999999");
    EXPECT_EQ(uinteger, 4294967295u);
    // -5 wraps to 2^32 - 5. A single sign is accepted, but a second minus stops the read before
    // any digit, giving 0.
    ParseUIntText(uinteger, "-5");
    EXPECT_EQ(uinteger, 4294967291u);
    ParseUIntText(uinteger, " +7");
    EXPECT_EQ(uinteger, 7u);
    ParseUIntText(uinteger, "--5");
    EXPECT_EQ(uinteger, 0u);

    int64_t longLong = 0;
    ParseInt64Text(longLong, "9223372036854775808");
    EXPECT_EQ(longLong, INT64_MAX);
    ParseInt64Text(longLong, "-9223372036854775809");
    EXPECT_EQ(longLong, INT64_MIN);
    uint64_t ulongLong = 0;
    ParseUInt64Text(ulongLong, "18446744073709551616");
    EXPECT_EQ(ulongLong, UINT64_MAX);
    ParseUInt64Text(ulongLong, "18446744073709551615");
    EXPECT_EQ(ulongLong, UINT64_MAX);

    double number = 0.0;
    ParseDoubleText(number, "1e400");
    EXPECT_TRUE(std::isinf(number));
}

} // namespace
} // namespace kit
