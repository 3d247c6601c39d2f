/*
 * Builds a DistanceValue either from a magnitude and a unit spelling or from a magnitude and a
 * ready UnitScale, and converts its magnitude into another unit. The spelling constructor compares
 * the name against a fixed table without regard to ASCII case and makes the unit from the matching
 * factor. A null or unmatched name leaves the default unit untouched.
 */
#include "objects/DistanceValue.h"

namespace kit
{

namespace
{

struct UnitSpelling
{
    const char* name;
    // Centimetres per unit, the centimetre being 1.0: 2.54 for the inch and 100000 for the
    // kilometre. It is given to UnitScale::FromFactors as the first factor, with 1.0 as the
    // second.
    double scaleFactor;
};

// Tried in this order, without regard to ASCII case.
constexpr UnitSpelling kUnitSpellings[] = {
    {"mm", 0.1},
    {"millimeter", 0.1},
    {"millimetre", 0.1},
    {"millimeters", 0.1},
    {"millimetres", 0.1},
    {"cm", 1.0},
    {"centimeter", 1.0},
    {"centimetre", 1.0},
    {"centimeters", 1.0},
    {"centimetres", 1.0},
    {"dm", 10.0},
    {"decimeter", 10.0},
    {"decimetre", 10.0},
    {"decimeters", 10.0},
    {"decimetres", 10.0},
    {"m", 100.0},
    {"meter", 100.0},
    {"metre", 100.0},
    {"meters", 100.0},
    {"metres", 100.0},
    {"km", 100000.0},
    {"kilometer", 100000.0},
    {"kilometre", 100000.0},
    {"kilometers", 100000.0},
    {"kilometres", 100000.0},
    {"in", 2.54},
    {"inch", 2.54},
    {"\"", 2.54},
    {"inches", 2.54},
    {"ft", 30.48},
    {"foot", 30.48},
    {"'", 30.48},
    {"feet", 30.48},
    {"yd", 91.44},
    {"yard", 91.44},
    {"yards", 91.44},
    {"mi", 160934.4},
    {"mile", 160934.4},
    {"miles", 160934.4},
};

bool SameTextIgnoringAsciiCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        // Only A to Z are folded, so other bytes must match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; };
        // The loop stops at the first difference or at a shared terminator, so "M" matches "m" but
        // "mm" does not match "m".
        if (lower(*a) != lower(*b))
        {
            return false;
        }
        if (*a == '\0')
        {
            return true;
        }
    }
}

} // namespace

DistanceValue::DistanceValue(float magnitude, const char* unitName) : magnitude_(magnitude)
{
    if (unitName == nullptr)
    {
        return;
    }
    for (const UnitSpelling& spelling : kUnitSpellings)
    {
        if (SameTextIgnoringAsciiCase(unitName, spelling.name))
        {
            unit_ = UnitScale::FromFactors(spelling.scaleFactor, 1.0);
            return;
        }
    }
}

DistanceValue DistanceValue::FromParts(float magnitude, const UnitScale& unit)
{
    DistanceValue distance;
    distance.magnitude_ = magnitude;
    distance.unit_ = unit;
    return distance;
}

float DistanceValue::InUnit(const UnitScale& unit) const
{
    // The product is taken in double, so only the final result is rounded to float.
    return static_cast<float>(static_cast<double>(magnitude_) *
                              UnitScale::DivideGuarded(unit_, unit));
}

} // namespace kit
