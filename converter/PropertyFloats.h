#pragma once
// The kit stores numbers as doubles; the engine takes floats, rounded where they are read.

#include "objects/PropertyRef.h"

inline float FloatOf(const kit::PropertyRef& property)
{
    return float(property.ValueAsDouble());
}
