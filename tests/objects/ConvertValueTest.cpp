/*
 * Checks the type-conversion layer: which pairs of type codes `ConvertValue` accepts, what values
 * each accepted pair produces, and how `ValueToText` renders each type. `FillSample` puts a
 * non-zero value into a `LocalValue` of any code, and `ConversionTable` lists the destinations
 * each source may reach. The first test walks every source/destination pair against that table. It
 * also checks that a refused conversion leaves the destination bytes untouched. The remaining
 * tests use the `Convert` and `Text` helpers to pin down specific numeric, text and copy results.
 */
#include "objects/ConvertValue.h"

#include "foundation/AffineMatrix.h"
#include "foundation/DateTimeValue.h"
#include "foundation/DoubleTuples.h"
#include "foundation/HalfFloat.h"
#include "foundation/KitBlob.h"
#include "foundation/TimeValue.h"
#include "objects/DistanceValue.h"
#include "objects/LocalValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

namespace kit
{
namespace
{

namespace T = TypeCode;

// Every code of the table, -17 included.
const PropertyTypeCode kAllCodes[] = {-17, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                      12,  13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};

// A non-zero sample of each code.
void FillSample(LocalValue& value)
{
    // Each sample is non-zero so a conversion cannot pass just by leaving a zeroed destination
    // alone. Codes with no case keep whatever `LocalValue` constructed for them.
    switch (value.Code())
    {
    case T::Byte:
        value.As<int8_t>() = -5;
        break;
    case T::UByte:
        value.As<uint8_t>() = 200;
        break;
    case T::Short:
        value.As<int16_t>() = -300;
        break;
    case T::UShort:
        value.As<uint16_t>() = 60000;
        break;
    case T::UInteger:
        value.As<uint32_t>() = 3000000000u;
        break;
    case T::LongLong:
        value.As<int64_t>() = -(int64_t(1) << 40);
        break;
    case T::ULongLong:
        value.As<uint64_t>() = (uint64_t(1) << 63) + 7;
        break;
    case T::Half:
        value.As<HalfFloat>() = HalfFloat::FromFloat(1.5f);
        break;
    case T::Bool:
        // Bool is stored in one unsigned byte.
        value.As<uint8_t>() = 1;
        break;
    case T::Integer:
    // Enum and StringList share the 32-bit signed storage of Integer, so one sample serves all
    // three.
    case T::Enum:
    case T::StringList:
        value.As<int32_t>() = -70000;
        break;
    case T::Float:
        value.As<float>() = 2.5f;
        break;
    case T::Double:
        value.As<double>() = -7.25;
        break;
    case T::Double2:
        value.As<double2>() = {{1.0, 2.0}};
        break;
    case T::Double3:
        value.As<double3>() = {{1.0, 2.0, 3.0}};
        break;
    case T::Double4:
        value.As<double4>() = {{1.0, 2.0, 3.0, 4.0}};
        break;
    case T::Matrix:
        // Element i lands at row i / 4, column i % 4. For example, i = 6 writes 7 to row 1, column
        // 2, so all sixteen cells get 1 to 16.
        for (int i = 0; i < 16; ++i)
        {
            value.As<AffineMatrix>().Element(i / 4, i % 4) = i + 1;
        }
        break;
    case T::String:
        // Text in the day/month/year form that `TextForms` expects of a date, so a parse from this
        // string has a valid date to read.
        value.As<KitString>() = "31/12/2016 23:59:59.999";
        break;
    case T::Time:
        value.As<TimeValue>() = TimeValue(TimeValue::TicksPerSecond);
        break;
    case T::Reference:
        // Reference is stored as a 64-bit unsigned value.
        value.As<uint64_t>() = 0x1234;
        break;
    case T::Blob:
        value.As<KitBlob>().SetBytes("xyz", 3);
        break;
    case T::Distance:
        value.As<DistanceValue>() = DistanceValue(5.0f, "in");
        break;
    case T::DateTime:
        value.As<DateTimeValue>().Set(1, 2, 2003, 4, 5, 6, 7);
        break;
    default:
        break;
    }
}

// One line of the expected-conversion table. An empty `destinations` means the source converts to
// nothing, not even to its own code.
struct Row
{
    PropertyTypeCode source;
    std::vector<PropertyTypeCode> destinations;
};

// Which destinations each source converts to; every other pair fails.
const std::vector<Row>& ConversionTable()
{
    // Shared destination list for sources 1, 2, 10, 17 and -17.
    const std::vector<PropertyTypeCode> byteRow = {1, 2, 3, 4,  5,  10, 17, -17, 6,
                                                   7, 8, 9, 11, 12, 13, 14, 18,  21};
    // Shared destination list for sources 6 and 7.
    const std::vector<PropertyTypeCode> longRow = {5, 10, 17, -17, 6, 7, 8, 9, 12, 13, 14, 18, 21};
    // Built on the first call only, then returned by reference. It has one row per entry of
    // `kAllCodes`, which the size check in the first test relies on.
    static const std::vector<Row> table = {
        {1, byteRow},
        {2, byteRow},
        {3, {3, 4, 5, 10, 17, -17, 6, 7, 8, 9, 11, 12, 13, 14, 18, 21}},
        {4, {4, 5, 10, 17, -17, 6, 7, 8, 9, 11, 12, 13, 14, 18, 21}},
        {5, {5, 10, 17, -17, 6, 7, 8, 9, 11, 12, 13, 14, 18, 21}},
        {6, longRow},
        {7, longRow},
        {8, {8, 11, 12, 13, 14, 18, 21}},
        {9, {1, 2, 9, 3, 4, 5, 10, 17, -17, 6, 7, 8, 11, 12, 13, 14, 18, 21}},
        {10, byteRow},
        {17, byteRow},
        {-17, byteRow},
        {11, {1, 3, 10, 17, -17, 2, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 18, 21}},
        {12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17, -17, 11, 12, 13, 14, 18, 21}},
        {13, {12, 13, 18, 21}},
        {14, {12, 14, 15, 18, 21}},
        {15, {12, 14, 15, 18, 21}},
        {16, {12, 16, 18, 21}},
        {18, {1, 2, 3, 4, 5, 6, 7, 9, 10, 17, -17, 12, 18, 21, 23}},
        {19, {12, 18, 19, 21}},
        {20, {}},
        {21, {18, 21}},
        {22, {8, 11, 12, 18, 22}},
        {23, {18, 23}},
        {0, {}},
    };
    return table;
}

// Linear search; the lists hold at most eighteen codes.
bool Contains(const std::vector<PropertyTypeCode>& codes, PropertyTypeCode code)
{
    for (PropertyTypeCode c : codes)
    {
        if (c == code)
        {
            return true;
        }
    }
    return false;
}

TEST(ConvertValue, SuccessMatrixFollowsTheTable)
{
    // There are 25 rows, one for each of the 25 entries in `kAllCodes`, so a dropped row shows up
    // here instead of silently skipping a source.
    ASSERT_EQ(ConversionTable().size(), 25u);
    for (const Row& row : ConversionTable())
    {
        LocalValue source(row.source);
        FillSample(source);
        for (PropertyTypeCode destinationCode : kAllCodes)
        {
            // A zeroed, 8-aligned buffer large enough for any type stands in for the destination.
            // `ConstructValueAt` may decline a code, in which case the buffer stays zero.
            alignas(8) unsigned char buffer[kLargestValueSize] = {};
            const bool constructed = ConstructValueAt(destinationCode, buffer);
            // Snapshot of the destination before conversion, used to prove that a failed
            // conversion writes nothing.
            unsigned char before[kLargestValueSize];
            std::memcpy(before, buffer, sizeof buffer);

            const bool expected = Contains(row.destinations, destinationCode);
            const bool converted = ConvertValue(buffer, destinationCode, source.Data(), row.source);
            EXPECT_EQ(converted, expected) << row.source << " -> " << destinationCode;
            if (!converted)
            {
                EXPECT_EQ(std::memcmp(before, buffer, sizeof buffer), 0)
                    << row.source << " -> " << destinationCode << " touched the destination";
            }
            // Only values that were actually constructed are destroyed, so codes that
            // `ConstructValueAt` declined are left alone.
            if (constructed)
            {
                DestroyValueAt(destinationCode, buffer);
            }
        }
        // Codes outside the table convert nowhere, in either direction.
        for (PropertyTypeCode outside : {-1, 24, 99})
        {
            alignas(8) unsigned char buffer[kLargestValueSize] = {};
            EXPECT_FALSE(ConvertValue(buffer, outside, source.Data(), row.source));
            if (source.IsValid())
            {
                LocalValue destination(row.source);
                EXPECT_FALSE(ConvertValue(destination.Data(), row.source, buffer, outside));
            }
        }
    }
}

// `EXPECT_TRUE` does not abort the test. On a refused conversion, the caller gets whatever the
// freshly constructed destination held.
template <class D, class S>
D Convert(PropertyTypeCode destinationCode, const S& source, PropertyTypeCode sourceCode)
{
    LocalValue destination(destinationCode);
    EXPECT_TRUE(ConvertValue(destination.Data(), destinationCode, &source, sourceCode));
    return destination.As<D>();
}

// Renders a value as text, recording a failure if `ValueToText` refuses the code.
KitString Text(const void* value, PropertyTypeCode code)
{
    KitString text;
    EXPECT_TRUE(ValueToText(text, value, code));
    return text;
}

TEST(ConvertValue, IntegersKeepLowBitsAndExtendBySign)
{
    // Narrowing keeps the low bits. For example, 0x1234 becomes 0x34, and 200 becomes -56 (200 -
    // 256). Widening a signed source extends its sign, so -1 becomes all ones, while unsigned
    // sources are zero-extended.
    EXPECT_EQ(Convert<uint16_t>(T::UShort, int16_t(-2), T::Short), 0xFFFE);
    EXPECT_EQ(Convert<int8_t>(T::Byte, int32_t(0x1234), T::Integer), 0x34);
    EXPECT_EQ(Convert<int8_t>(T::Byte, int32_t(200), T::Integer), -56);
    EXPECT_EQ(Convert<uint16_t>(T::UShort, int8_t(-1), T::Byte), 0xFFFF);
    EXPECT_EQ(Convert<int16_t>(T::Short, uint8_t(255), T::UByte), 255);
    EXPECT_EQ(Convert<uint64_t>(T::ULongLong, int32_t(-1), T::Integer), UINT64_MAX);
    EXPECT_EQ(Convert<uint64_t>(T::ULongLong, uint32_t(0xFFFFFFFF), T::UInteger), 0xFFFFFFFFu);
    EXPECT_EQ(Convert<int32_t>(T::Integer, int64_t((int64_t(1) << 32) + 5), T::LongLong), 5);
    EXPECT_EQ(Convert<int32_t>(T::Integer, uint32_t(0x80000005u), T::UInteger),
              static_cast<int32_t>(0x80000005u));
    // `UINT64_MAX` rounds to the nearest double, 2^64.
    EXPECT_EQ(Convert<double>(T::Double, uint64_t(UINT64_MAX), T::ULongLong),
              18446744073709551616.0);
    EXPECT_EQ(Convert<double>(T::Double, int64_t(-1), T::LongLong), -1.0);
    EXPECT_EQ(Convert<float>(T::Float, uint32_t(3000000000u), T::UInteger), 3e9f);
    // Bool tests for non-zero rather than keeping low bits. 256 has a zero low byte yet gives 1.
    EXPECT_EQ(Convert<uint8_t>(T::Bool, int32_t(256), T::Integer), 1);
    EXPECT_EQ(Convert<HalfFloat>(T::Half, int32_t(2), T::Integer).Bits(), 0x4000);
    // Integers too large for half precision, like `UINT64_MAX`, give the same bit pattern that the
    // 1e6 double gives in the next test.
    EXPECT_EQ(Convert<HalfFloat>(T::Half, uint64_t(UINT64_MAX), T::ULongLong).Bits(), 0x7C00);

    // A scalar converted to a tuple fills every component with the same value.
    const double3 spread = Convert<double3>(T::Double3, int16_t(-3), T::Short);
    EXPECT_EQ(spread[0], -3.0);
    EXPECT_EQ(spread[2], -3.0);
}

TEST(ConvertValue, FloatingToIntegerTruncates)
{
    // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2. For narrow targets, only the
    // low bits then survive, so 300.0 gives 44 (300 - 256), -1.0 gives 255, and 200.0f as a signed
    // byte gives -56.
    EXPECT_EQ(Convert<int32_t>(T::Integer, 2.9, T::Double), 2);
    EXPECT_EQ(Convert<int32_t>(T::Integer, -2.9f, T::Float), -2);
    EXPECT_EQ(Convert<uint8_t>(T::UByte, 300.0, T::Double), 44);
    EXPECT_EQ(Convert<uint8_t>(T::UByte, -1.0, T::Double), 255);
    EXPECT_EQ(Convert<int8_t>(T::Byte, 200.0f, T::Float), -56);
    EXPECT_EQ(Convert<uint32_t>(T::UInteger, 3e9, T::Double), 3000000000u);
    // This value is above `INT64_MAX` yet converts exactly, so an unsigned 64-bit target is not
    // reached through a signed 64-bit step.
    EXPECT_EQ(Convert<uint64_t>(T::ULongLong, 9223372036854777856.0, T::Double),
              9223372036854777856ull);
    EXPECT_EQ(Convert<HalfFloat>(T::Half, 1e6, T::Double).Bits(), 0x7C00);
    // The double 0.1 rounds to the nearest float, which equals the literal 0.1f.
    EXPECT_EQ(Convert<float>(T::Float, 0.1, T::Double), 0.1f);
}

// Values from files may be anything; a NaN or a value beyond the integer's range must give a
// defined result instead of an undefined cast.
TEST(ConvertValue, FloatingToIntegerSaturates)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN gives 0 for every integer width. Out-of-range values clamp to the target's minimum or
    // maximum instead.
    EXPECT_EQ(Convert<int32_t>(T::Integer, nan, T::Double), 0);
    EXPECT_EQ(Convert<int32_t>(T::Integer, 1e20, T::Double), INT32_MAX);
    EXPECT_EQ(Convert<int32_t>(T::Enum, -1e20f, T::Float), INT32_MIN);
    // Cutting toward zero first keeps these just-inside values in range, so they do not clamp past
    // the limit.
    EXPECT_EQ(Convert<int32_t>(T::Integer, 2147483647.9, T::Double), INT32_MAX);
    EXPECT_EQ(Convert<int32_t>(T::Integer, -2147483648.9, T::Double), INT32_MIN);
    EXPECT_EQ(Convert<int64_t>(T::LongLong, inf, T::Double), INT64_MAX);
    EXPECT_EQ(Convert<int64_t>(T::LongLong, -1e300, T::Double), INT64_MIN);
    EXPECT_EQ(Convert<int64_t>(T::LongLong, nan, T::Double), 0);
    EXPECT_EQ(Convert<uint64_t>(T::ULongLong, 1e30, T::Double), UINT64_MAX);
    // Negative values, including -0.5, give 0 for unsigned 64-bit targets.
    EXPECT_EQ(Convert<uint64_t>(T::ULongLong, -5.0f, T::Float), 0u);
    EXPECT_EQ(Convert<uint64_t>(T::ULongLong, -0.5, T::Double), 0u);
    EXPECT_EQ(Convert<uint64_t>(T::ULongLong, nan, T::Double), 0u);
    EXPECT_EQ(Convert<uint32_t>(T::UInteger, 1e30, T::Double), 0xFFFFFFFFu);
    EXPECT_EQ(Convert<uint8_t>(T::UByte, nan, T::Double), 0);
    // A 16-bit target does not clamp to its own range. The expected -1 equals the all-ones low 16
    // bits of a saturated maximum.
    EXPECT_EQ(Convert<int16_t>(T::Short, 1e10f, T::Float), -1);
}

TEST(ConvertValue, BoolFromFloating)
{
    // Any non-zero float counts as true, NaN included. Both zeros, positive and negative, are
    // false.
    EXPECT_EQ(Convert<uint8_t>(T::Bool, std::numeric_limits<float>::quiet_NaN(), T::Float), 1);
    EXPECT_EQ(Convert<uint8_t>(T::Bool, 0.0f, T::Float), 0);
    EXPECT_EQ(Convert<uint8_t>(T::Bool, -0.0f, T::Float), 0);
    EXPECT_EQ(Convert<uint8_t>(T::Bool, 0.25, T::Double), 1);
}

TEST(ConvertValue, TuplesAndMatrix)
{
    // Converting a shorter tuple into a longer one overwrites only the leading components. The
    // destination's fourth component keeps its 4.0.
    double4 four = {{1.0, 2.0, 3.0, 4.0}};
    const double3 three = {{7.0, 8.0, 9.0}};
    ASSERT_TRUE(ConvertValue(&four, T::Double4, &three, T::Double3));
    EXPECT_EQ(four[0], 7.0);
    EXPECT_EQ(four[2], 9.0);
    EXPECT_EQ(four[3], 4.0);

    EXPECT_EQ(Convert<double3>(T::Double3, four, T::Double4)[2], 9.0);
    // A tuple converted to a scalar yields its first component.
    EXPECT_EQ(Convert<double>(T::Double, four, T::Double4), 7.0);

    AffineMatrix matrix;
    matrix.Element(0, 0) = 1.5;
    // The cell at row 3, column 0 is set so the checks show it is ignored. Both the scalar and the
    // text use row 0 only.
    matrix.Element(3, 0) = 9.0;
    EXPECT_EQ(Convert<double>(T::Double, matrix, T::Matrix), 1.5);
    EXPECT_STREQ(Text(&matrix, T::Matrix), "1.500000,0.000000,0.000000,0.000000");
}

TEST(ConvertValue, TextForms)
{
    const int64_t longLong = (int64_t(1) << 32) + 5;
    const int64_t negative = -(int64_t(1) << 40);
    const uint64_t unsignedLong = UINT64_MAX;
    const uint32_t unsignedInt = (1u << 31) + 5;
    const int32_t integer = -42;
    const int8_t byte = -5;
    const uint16_t ushort = 65535;
    const uint8_t yes = 1, no = 0;
    const float single = 0.5f;
    const double number = -7.25;
    const HalfFloat half = HalfFloat::FromFloat(1.5f);
    const double2 two = {{1.0, -2.0}};
    const double4 four = {{1.0, 2.0, 3.0, 4.5}};
    const KitBlob blob = KitBlob::FromBytes("abc", 3);
    const DistanceValue distance(5.0f, "INCHES");
    const DistanceValue custom = DistanceValue::FromParts(2.0f, UnitScale::FromFactors(3.0, 1.0));
    DateTimeValue date;
    date.Set(31, 12, 2016, 23, 59, 59, 999);

    // 64-bit and unsigned integers keep their full value and their own signedness.
    EXPECT_STREQ(Text(&longLong, T::LongLong), "4294967301");
    EXPECT_STREQ(Text(&negative, T::LongLong), "-1099511627776");
    EXPECT_STREQ(Text(&unsignedLong, T::ULongLong), "18446744073709551615");
    EXPECT_STREQ(Text(&unsignedInt, T::UInteger), "2147483653");

    EXPECT_STREQ(Text(&integer, T::Integer), "-42");
    EXPECT_STREQ(Text(&integer, T::StringList), "-42");
    EXPECT_STREQ(Text(&byte, T::Byte), "-5");
    EXPECT_STREQ(Text(&ushort, T::UShort), "65535");
    EXPECT_STREQ(Text(&yes, T::Bool), "true");
    EXPECT_STREQ(Text(&no, T::Bool), "false");
    EXPECT_STREQ(Text(&single, T::Float), "0.500000");
    EXPECT_STREQ(Text(&number, T::Double), "-7.250000");
    EXPECT_STREQ(Text(&half, T::Half), "1.500000");
    EXPECT_STREQ(Text(&two, T::Double2), "1.000000,-2.000000");
    EXPECT_STREQ(Text(&four, T::Double4), "1.000000,2.000000,3.000000,4.500000");
    EXPECT_STREQ(Text(&blob, T::Blob), "<blob>");
    // The unit was given as "INCHES" but prints in the short form "in".
    EXPECT_STREQ(Text(&distance, T::Distance), "5.000000 in");
    EXPECT_STREQ(Text(&custom, T::Distance), "2.000000 custom unit");
    EXPECT_STREQ(Text(&date, T::DateTime), "31/12/2016 23:59:59.999");

    const double huge = 1e300;
    // Fixed notation with six decimals gives the 301 digits of the integer part, plus a point,
    // plus six digits, for 308 characters.
    EXPECT_EQ(Text(&huge, T::Double).Length(), 308u);

    const TimeValue time(TimeValue::TicksPerSecond * 3 / 2);
    char expected[128];
    // The expected text is whatever `TimeValue::WriteText` produces with these arguments, so the
    // two renderings must agree.
    time.WriteText(expected, sizeof expected, 5, TimeModeCurrent, TimeProtocolDefault);
    EXPECT_STREQ(Text(&time, T::Time), expected);
}

TEST(ConvertValue, FromText)
{
    // Parsing reads the leading number and ignores the trailing characters. An integer target cuts
    // 42.5 to 42.
    const KitString number("42.5xyz");
    EXPECT_EQ(Convert<double>(T::Double, number, T::String), 42.5);
    EXPECT_EQ(Convert<int32_t>(T::Enum, number, T::String), 42);
    // A parsed integer is narrowed like any other, so 300 becomes 44 in one byte.
    EXPECT_EQ(Convert<uint8_t>(T::UByte, KitString("300"), T::String), 44);
    EXPECT_EQ(Convert<uint8_t>(T::Bool, KitString("true"), T::String), 1);
    // Matching for true is case-sensitive: "TRUE" gives false.
    EXPECT_EQ(Convert<uint8_t>(T::Bool, KitString("TRUE"), T::String), 0);

    const KitBlob blob = Convert<KitBlob>(T::Blob, KitString("abc"), T::String);
    ASSERT_EQ(blob.Size(), 3);
    EXPECT_EQ(std::memcmp(blob.Data(), "abc", 3), 0);
    // An empty string gives an empty blob rather than a failure.
    EXPECT_EQ(Convert<KitBlob>(T::Blob, KitString(), T::String).Size(), 0);

    LocalValue date(T::DateTime);
    const KitString good("31/12/2016 23:59:59.999");
    const KitString bad("32/12/2016 00:00:00.000");
    EXPECT_TRUE(ConvertValue(date.Data(), T::DateTime, &good, T::String));
    // Day 32 is rejected, and the destination keeps the 31 written by the previous successful
    // conversion.
    EXPECT_FALSE(ConvertValue(date.Data(), T::DateTime, &bad, T::String));
    EXPECT_EQ(date.As<DateTimeValue>().Day(), 31);
}

TEST(ConvertValue, SameCodeCopies)
{
    KitBlob source = KitBlob::FromBytes("abc", 3);
    LocalValue blob(T::Blob);
    // Copying a blob shares its storage: both values point to the same bytes, and the reference
    // count reaches 2.
    ASSERT_TRUE(ConvertValue(blob.Data(), T::Blob, &source, T::Blob));
    EXPECT_EQ(blob.As<KitBlob>().Data(), source.Data());
    EXPECT_EQ(source.RefCount(), 2);

    const DistanceValue feet(2.0f, "ft");
    EXPECT_EQ(Convert<DistanceValue>(T::Distance, feet, T::Distance), feet);
    // A 2 ft distance becomes 24 as a float, and the half result 0x4E00 is that same 24 in half
    // precision.
    EXPECT_FLOAT_EQ(Convert<float>(T::Float, feet, T::Distance), 24.0f);
    EXPECT_EQ(Convert<HalfFloat>(T::Half, feet, T::Distance).Bits(), 0x4E00);

    KitString text("abc");
    // Converting a string onto itself must leave it intact.
    ASSERT_TRUE(ConvertValue(&text, T::String, &text, T::String));
    EXPECT_STREQ(text, "abc");

    const uint64_t reference = 7;
    uint64_t target = 0;
    // Reference to reference is refused even though the codes match, and the target stays 0.
    EXPECT_FALSE(ConvertValue(&target, T::Reference, &reference, T::Reference));
    EXPECT_EQ(target, 0u);

    // Two seconds of ticks convert to 2.0.
    EXPECT_EQ(Convert<double>(T::Double, TimeValue(TimeValue::TicksPerSecond * 2), T::Time), 2.0);
}

} // namespace
} // namespace kit
