/*
 * Checks UnitScale: how a centimeter factor and a multiplier pick a named unit or fall back to
 * "custom unit", the order of the named-unit table, tolerant equality, and the division helpers,
 * which return plus or minus 2^-52 instead of a near-zero ratio.
 */
#include "foundation/UnitScale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kit
{
namespace
{

TEST(UnitScale, NamesAndLabels)
{
    struct Case
    {
        double factor;
        double multiplier;
        const char* name;
        const char* abbreviation;
        const char* label;
    };
    // The factor is centimeters per unit. 100.0000005 still reads as meters, while 100.00001 or a
    // multiplier of 2 falls back to the custom unit.
    const Case cases[] = {
        {0.1, 1.0, "millimeter", "mm", "Millimeters"},
        {1.0, 1.0, "centimeter", "cm", "Centimeters"},
        {10.0, 1.0, "decimeter", "dm", "Decimeters"},
        {100.0, 1.0, "meter", "m", "Meters"},
        {100000.0, 1.0, "kilometer", "km", "Kilometers"},
        {2.54, 1.0, "inch", "in", "Inches"},
        {30.48, 1.0, "foot", "ft", "Feet"},
        {91.44, 1.0, "yard", "yd", "Yards"},
        {160934.4, 1.0, "mile", "mi", "Miles"},
        {100.0000005, 1.0, "meter", "m", "Meters"},
        {100.00001, 1.0, "custom unit", "custom unit", "Custom unit"},
        {2.54, 2.0, "custom unit", "custom unit", "Custom unit"},
    };
    for (const Case& c : cases)
    {
        const UnitScale unit = UnitScale::FromFactors(c.factor, c.multiplier);
        EXPECT_STREQ(unit.NameOf(false), c.name) << c.factor;
        EXPECT_STREQ(unit.NameOf(true), c.abbreviation) << c.factor;
        EXPECT_STREQ(unit.DisplayLabel(), c.label) << c.factor;
    }
}

TEST(UnitScale, NamedUnitTableOrder)
{
    const char* labels[] = {"Millimeters", "Centimeters", "Decimeters", "Meters", "Kilometers",
                            "Inches",      "Feet",        "Yards",      "Miles"};
    const auto& table = UnitScale::NamedUnitTable();
    // Nine named units, each with multiplier 1, with the metric units first and then the imperial
    // ones.
    ASSERT_EQ(table.size(), 9u);
    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_STREQ(table[i].DisplayLabel(), labels[i]);
        EXPECT_EQ(table[i].MultiplierOf(), 1.0);
    }
}

TEST(UnitScale, EqualityAndGuardedDivision)
{
    const UnitScale metre = UnitScale::FromFactors(100.0, 1.0);
    const UnitScale centimetre;
    EXPECT_TRUE(metre.Equals(UnitScale::FromFactors(100.000001, 1.0)));
    EXPECT_TRUE(metre.Differs(UnitScale::FromFactors(100.0, 1.00001)));
    // DivideGuarded divides the first scale by the second, and DivideGuardedReverse divides the
    // other way round.
    EXPECT_EQ(UnitScale::DivideGuarded(metre, centimetre), 100.0);
    EXPECT_EQ(UnitScale::DivideGuardedReverse(metre, centimetre), 0.01);
    // A zero factor gives -2^-52 and a factor of 1e-17 gives +2^-52 in place of the ratio.
    EXPECT_EQ(UnitScale::DivideGuarded(UnitScale::FromFactors(0.0, 1.0), centimetre),
              -std::ldexp(1.0, -52));
    EXPECT_EQ(UnitScale::DivideGuarded(UnitScale::FromFactors(1e-17, 1.0), centimetre),
              std::ldexp(1.0, -52));
}

} // namespace
} // namespace kit
