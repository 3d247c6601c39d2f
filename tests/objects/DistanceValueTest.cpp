/*
 * Tests how a distance built from a magnitude and a unit name picks its unit. Full and short names
 * match in any case, quote marks stand for inches and feet, and unknown, empty, padded or null
 * names fall back to centimetres with scale 1. Scale factors are centimetres per unit, so 1 ft
 * converts to 30.48 / 2.54 = 12 inches.
 */
#include "objects/DistanceValue.h"

#include <gtest/gtest.h>

namespace kit
{
namespace
{

TEST(DistanceValue, UnitNames)
{
    struct Case
    {
        const char* name;
        double scaleFactor;
        const char* shortName;
    };
    const Case cases[] = {
        {"mm", 0.1, "mm"},         {"Millimetres", 0.1, "mm"},
        {"CM", 1.0, "cm"},         {"centimeter", 1.0, "cm"},
        {"decimetre", 10.0, "dm"}, {"m", 100.0, "m"},
        {"METERS", 100.0, "m"},    {"kilometres", 100000.0, "km"},
        {"in", 2.54, "in"},        {"\"", 2.54, "in"},
        {"InChEs", 2.54, "in"},    {"'", 30.48, "ft"},
        {"feet", 30.48, "ft"},     {"yards", 91.44, "yd"},
        {"Mi", 160934.4, "mi"},    {"parsec", 1.0, "cm"},
        {"", 1.0, "cm"},           {"inch ", 1.0, "cm"},
    };
    for (const Case& c : cases)
    {
        const DistanceValue distance(5.0f, c.name);
        EXPECT_EQ(distance.Magnitude(), 5.0f);
        EXPECT_EQ(distance.UnitOf().ScaleFactorOf(), c.scaleFactor) << c.name;
        EXPECT_STREQ(distance.UnitText(), c.shortName) << c.name;
    }
    EXPECT_EQ(DistanceValue(1.0f, nullptr).UnitOf().ScaleFactorOf(), 1.0);
}

TEST(DistanceValue, Conversions)
{
    EXPECT_FLOAT_EQ(DistanceValue(2.54f, "cm").InInches(), 1.0f);
    EXPECT_FLOAT_EQ(DistanceValue(1.0f, "ft").InInches(), 12.0f);
    // 1.5 km is 150000 cm; the expected 1500 is that divided by the target's first factor, 100.
    EXPECT_FLOAT_EQ(DistanceValue(1.5f, "km").InUnit(UnitScale::FromFactors(100.0, 1.0)), 1500.0f);
    EXPECT_EQ(DistanceValue::MakeZero(), DistanceValue(0.0f, "cm"));
    // These are the same length yet compare unequal, so equality compares magnitude and unit as
    // given, not converted lengths.
    EXPECT_NE(DistanceValue(1.0f, "m"), DistanceValue(100.0f, "cm"));
}

} // namespace
} // namespace kit
