// The time curve of a weighted key segment, shared by its evaluation and its subdivision.
#pragma once

namespace kit
{

// X(a) - target, where X(a) = T(1 - a) for the Bezier T with control points 0, p (the right
// weight), 1 - q (the left weight) and 1: the time curve read from its end.
inline float WeightedTimeOffset(float a, float target, float p, float q)
{
    const float s = 1.0f - a;
    return s * s * s + 3.0f * (1.0f - q) * a * s * s + 3.0f * p * a * a * s - target;
}

} // namespace kit
