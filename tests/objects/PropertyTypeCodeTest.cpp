/*
 * Checks the type-code helpers directly, with no setup. The table test covers the byte size and
 * component count each code reports. Other tests cover creating and freeing values by code,
 * comparing two values under a code, and a LocalValue holding storage for a code.
 */
#include "objects/PropertyTypeCode.h"

#include "foundation/AffineMatrix.h"
#include "foundation/HalfFloat.h"
#include "foundation/KitBlob.h"
#include "foundation/KitString.h"
#include "objects/DistanceValue.h"
#include "objects/LocalValue.h"

#include <gtest/gtest.h>

#include <limits>

namespace kit
{
namespace
{

namespace T = TypeCode;

TEST(PropertyTypeCode, SizesAndComponents)
{
    struct Case
    {
        PropertyTypeCode code;
        int32_t size;
        int32_t components;
    };
    // Each row gives a code with its expected size and component count. Codes 18 to 23 report a
    // size but zero components. Codes 24, -1 and -18 report nothing, while -17 answers exactly as
    // 17 does.
    const Case cases[] = {
        {0, 0, 0},   {1, 1, 1},   {2, 1, 1},     {3, 2, 1},   {4, 2, 1},   {5, 4, 1},  {6, 8, 1},
        {7, 8, 1},   {8, 2, 1},   {9, 1, 1},     {10, 4, 1},  {11, 4, 1},  {12, 8, 1}, {13, 16, 2},
        {14, 24, 3}, {15, 32, 4}, {16, 128, 16}, {17, 4, 1},  {-17, 4, 1}, {18, 8, 0}, {19, 8, 0},
        {20, 8, 0},  {21, 24, 0}, {22, 24, 0},   {23, 10, 0}, {24, 0, 0},  {-1, 0, 0}, {-18, 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DataTypeSize(c.code), c.size) << c.code;
        EXPECT_EQ(DataTypeComponentCount(c.code), c.components) << c.code;
    }
}

TEST(PropertyTypeCode, NewAndFreeValues)
{
    auto* matrix = static_cast<AffineMatrix*>(NewValueOfType(T::Matrix));
    ASSERT_NE(matrix, nullptr);
    for (int i = 0; i < 16; ++i)
    {
        // The new matrix is expected all zero rather than identity, so each of the 16 elements is
        // read as row i / 4, column i % 4.
        EXPECT_EQ(matrix->Element(i / 4, i % 4), 0.0);
    }
    EXPECT_TRUE(FreeValueOfType(T::Matrix, matrix));

    auto* text = static_cast<KitString*>(NewValueOfType(T::String));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(*text, "");
    *text = "owned text, freed with the value";
    EXPECT_TRUE(FreeValueOfType(T::String, text));

    EXPECT_EQ(NewValueOfType(T::None), nullptr);
    EXPECT_EQ(NewValueOfType(42), nullptr);
    // Freeing null fails only for None and for an unknown code, while the string code reports
    // success for null.
    EXPECT_FALSE(FreeValueOfType(T::None, nullptr));
    EXPECT_FALSE(FreeValueOfType(42, nullptr));
    EXPECT_TRUE(FreeValueOfType(T::String, nullptr));
}

TEST(PropertyTypeCode, Equality)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares unequal to itself and float zero equals float minus zero. The two half zeros
    // differ only in the sign bit and still compare unequal.
    EXPECT_FALSE(ValuesEqual(&nan, &nan, T::Double));
    const float zero = 0.0f, minusZero = -0.0f;
    EXPECT_TRUE(ValuesEqual(&zero, &minusZero, T::Float));
    const HalfFloat halfZero, halfMinusZero = HalfFloat::FromBits(0x8000);
    EXPECT_FALSE(ValuesEqual(&halfZero, &halfMinusZero, T::Half));

    const double a[3] = {1.0, 2.0, 3.0}, b[3] = {1.0, 2.0, 3.5};
    EXPECT_TRUE(ValuesEqual(a, a, T::Double3));
    EXPECT_FALSE(ValuesEqual(a, b, T::Double3));
    // Double2 compares only the first two components, so arrays that differ in the third still
    // match.
    EXPECT_TRUE(ValuesEqual(a, b, T::Double2));

    const uint64_t reference = 5;
    // Reference and None compare unequal here even when both pointers are the same address.
    EXPECT_FALSE(ValuesEqual(&reference, &reference, T::Reference));
    EXPECT_FALSE(ValuesEqual(&reference, &reference, T::None));

    const KitBlob x = KitBlob::FromBytes("ab", 2), y = KitBlob::FromBytes("ab", 2);
    EXPECT_TRUE(ValuesEqual(&x, &y, T::Blob));
    const KitString s("ab"), t("ab"), u("aB");
    EXPECT_TRUE(ValuesEqual(&s, &t, T::String));
    EXPECT_FALSE(ValuesEqual(&s, &u, T::String));

    const DistanceValue d1 = DistanceValue::FromParts(1.0f, UnitScale::FromFactors(2.54, 1.0));
    const DistanceValue d2 = DistanceValue::FromParts(1.0f, UnitScale::FromFactors(2.5400005, 1.0));
    // Distances with unit factors 2.54 and 2.5400005 are expected to compare equal.
    EXPECT_TRUE(ValuesEqual(&d1, &d2, T::Distance));

    LocalValue m1(T::Matrix), m2(T::Matrix);
    EXPECT_TRUE(ValuesEqual(m1.Data(), m2.Data(), T::Matrix));
    // A difference of 1e-9 in a single element is enough to make the matrices differ.
    m2.As<AffineMatrix>().Element(3, 3) = 1e-9;
    EXPECT_FALSE(ValuesEqual(m1.Data(), m2.Data(), T::Matrix));
}

TEST(PropertyTypeCode, LocalValueHoldsAnyCode)
{
    LocalValue text(T::String);
    ASSERT_TRUE(text.IsValid());
    text.As<KitString>() = "released with the local value";
    LocalValue none(T::None);
    // None gives the local value no storage, so it reports invalid.
    EXPECT_FALSE(none.IsValid());
}

} // namespace
} // namespace kit
