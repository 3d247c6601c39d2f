#pragma once

#include "foundation/KitString.h"
#include "foundation/UnitScale.h"

namespace kit
{

// A length with its unit, the value of "Distance" properties: a float magnitude and a
// UnitScale held by value. The default is 0 centimetres.
class DistanceValue
{
public:
    DistanceValue() = default;
    // The unit by name, any ASCII case ("mm", "millimetre", "inches", the double quote, "ft",
    // the apostrophe ...); an unknown or null name gives the centimetre.
    DistanceValue(float magnitude, const char* unitName);

    static DistanceValue MakeZero() { return DistanceValue(); }
    static DistanceValue FromParts(float magnitude, const UnitScale& unit);

    float Magnitude() const { return magnitude_; }
    UnitScale UnitOf() const { return unit_; }
    // The unit's short name ("cm", "in" ...) or "custom unit".
    KitString UnitText() const { return unit_.NameOf(true); }

    // The magnitude expressed in another unit (computed in double, returned as float).
    float InUnit(const UnitScale& unit) const;
    float InInches() const { return InUnit(UnitScale::Inch()); }

    // Equal magnitudes (a NaN never equals) and units equal within 1e-6.
    bool operator==(const DistanceValue& other) const
    {
        return magnitude_ == other.magnitude_ && unit_.Equals(other.unit_);
    }
    bool operator!=(const DistanceValue& other) const { return !(*this == other); }

private:
    float magnitude_ = 0.0f;
    UnitScale unit_;
};

static_assert(sizeof(DistanceValue) == 24);

} // namespace kit
