/*
 * Names length units by matching them against a fixed list of nine units, and divides unit factors
 * with the numerator kept away from zero. Names and labels come from the first row whose unit
 * equals the given one within 1e-6 in both fields. Because each row is matched with a multiplier
 * of 1.0, a unit with any other multiplier gets the custom name.
 */
#include "foundation/UnitScale.h"

#include <cmath>

namespace kit
{

namespace
{

struct NamedUnit
{
    double scaleFactor;
    const char* name;
    const char* abbreviation;
    const char* label;
};

// Searched in this order: the first row within 1e-6 names the unit.
constexpr NamedUnit kNamedUnits[] = {
    {0.1, "millimeter", "mm", "Millimeters"}, {1.0, "centimeter", "cm", "Centimeters"},
    {100.0, "meter", "m", "Meters"},          {100000.0, "kilometer", "km", "Kilometers"},
    {2.54, "inch", "in", "Inches"},           {30.48, "foot", "ft", "Feet"},
    {91.44, "yard", "yd", "Yards"},           {160934.4, "mile", "mi", "Miles"},
    {10.0, "decimeter", "dm", "Decimeters"},
};

constexpr double kTolerance = 1e-6;

const NamedUnit* FindNamedUnit(const UnitScale& unit)
{
    for (const NamedUnit& row : kNamedUnits)
    {
        // Each row is compared as a unit with multiplier 1.0. For example, (2.54, 1.0) matches
        // inch, but (2.54, 2.0) matches no row.
        if (unit.Equals(UnitScale::FromFactors(row.scaleFactor, 1.0)))
        {
            return &row;
        }
    }
    return nullptr;
}

double Guarded(double value)
{
    constexpr double kEpsilon = 2.220446049250313e-16;
    if (std::fabs(value) <= kEpsilon)
    {
        // Zero and tiny negatives map to the negative bound: 0.0 becomes -2^-52, while 1e-20
        // becomes +2^-52.
        return value > 0.0 ? kEpsilon : -kEpsilon;
    }
    return value;
}

} // namespace

bool UnitScale::Equals(const UnitScale& other) const
{
    return std::fabs(scaleFactor_ - other.scaleFactor_) <= kTolerance &&
           std::fabs(multiplier_ - other.multiplier_) <= kTolerance;
}

KitString UnitScale::NameOf(bool abbreviated) const
{
    const NamedUnit* row = FindNamedUnit(*this);
    if (row == nullptr)
    {
        return KitString("custom unit");
    }
    return KitString(abbreviated ? row->abbreviation : row->name);
}

KitString UnitScale::DisplayLabel() const
{
    const NamedUnit* row = FindNamedUnit(*this);
    return KitString(row != nullptr ? row->label : "Custom unit");
}

double UnitScale::DivideGuarded(const UnitScale& a, const UnitScale& b)
{
    // Only a's factor is guarded. For example, a inch (2.54) over b centimetre (1.0) gives 2.54.
    return Guarded(a.scaleFactor_) / b.scaleFactor_;
}

double UnitScale::DivideGuardedReverse(const UnitScale& a, const UnitScale& b)
{
    return Guarded(b.scaleFactor_) / a.scaleFactor_;
}

const std::array<UnitScale, 9>& UnitScale::NamedUnitTable()
{
    // Decimetre is third here but last in the search rows, so the indices of the two tables do not
    // line up.
    static constexpr std::array<UnitScale, 9> kTable = {
        FromFactors(0.1, 1.0),   FromFactors(1.0, 1.0),      FromFactors(10.0, 1.0),
        FromFactors(100.0, 1.0), FromFactors(100000.0, 1.0), FromFactors(2.54, 1.0),
        FromFactors(30.48, 1.0), FromFactors(91.44, 1.0),    FromFactors(160934.4, 1.0),
    };
    return kTable;
}

} // namespace kit
