#pragma once

#include "foundation/KitString.h"

#include <array>

namespace kit
{

// A unit of length: centimetres per unit plus a multiplier that a scene conversion applies
// as node scaling. The default is the centimetre (1.0, 1.0). Units compare equal when both
// fields lie within 1e-6 of each other.
class UnitScale
{
public:
    constexpr UnitScale() = default;
    static constexpr UnitScale FromFactors(double scaleFactor, double multiplier)
    {
        UnitScale unit;
        unit.scaleFactor_ = scaleFactor;
        unit.multiplier_ = multiplier;
        return unit;
    }

    double ScaleFactorOf() const { return scaleFactor_; }
    double MultiplierOf() const { return multiplier_; }

    bool Equals(const UnitScale& other) const;
    bool Differs(const UnitScale& other) const { return !Equals(other); }

    // "millimeter" ... "mile" ("mm" ... "mi" when abbreviated), else "custom unit".
    KitString NameOf(bool abbreviated) const;
    // "Millimeters" ... "Miles", else "Custom unit".
    KitString DisplayLabel() const;

    // How many b units make one a unit: a's factor over b's, with a's factor kept away from
    // zero (magnitudes up to 2^-52 become +2^-52, or -2^-52 for zero and below).
    static double DivideGuarded(const UnitScale& a, const UnitScale& b);
    // b's factor, guarded the same way, over a's.
    static double DivideGuardedReverse(const UnitScale& a, const UnitScale& b);

    // The nine named units in the order millimetre, centimetre, decimetre, metre, kilometre,
    // inch, foot, yard, mile.
    static const std::array<UnitScale, 9>& NamedUnitTable();
    static constexpr UnitScale Inch() { return FromFactors(2.54, 1.0); }

private:
    double scaleFactor_ = 1.0;
    double multiplier_ = 1.0;
};

} // namespace kit
