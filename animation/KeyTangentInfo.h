// One side of a key as the tangent queries give it and the tangent setters take it: slope in value
// units per second, weight and velocity as fractions, auto bias, and the two switches.
#pragma once

#include "animation/KeyAttr.h"

namespace kit
{

struct KeyTangentInfo
{
    float slope = 0.0f;
    float weight = kDefaultWeight;
    float velocity = 0.0f;
    float bias = 0.0f;
    bool weighted = false;
    bool hasVelocity = false;
};

} // namespace kit
