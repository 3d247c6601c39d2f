/*
 * Writes the per-axis enable bits and the bounds of a limit, and clamps a vector against them.
 */
#include "scene/TransformLimit.h"

namespace kit
{

void TransformLimit::WriteMinEnabled(bool x, bool y, bool z)
{
    WriteMinEnabledAxis(0, x);
    WriteMinEnabledAxis(1, y);
    WriteMinEnabledAxis(2, z);
}

void TransformLimit::WriteMaxEnabled(bool x, bool y, bool z)
{
    WriteMaxEnabledAxis(0, x);
    WriteMaxEnabledAxis(1, y);
    WriteMaxEnabledAxis(2, z);
}

// Copies x, y and z only and leaves the enable bits alone, so a written bound takes effect only
// once its axis is enabled.
void TransformLimit::WriteMin(const Vec4d& bound)
{
    for (int axis = 0; axis < 3; ++axis)
        min_[axis] = bound[axis];
}

void TransformLimit::WriteMax(const Vec4d& bound)
{
    for (int axis = 0; axis < 3; ++axis)
        max_[axis] = bound[axis];
}

// With min 5, max 3 and a value of 4, the minimum first gives 5 and the maximum then gives 3.
Vec4d TransformLimit::Clamp(const Vec4d& value) const
{
    Vec4d result = value;
    if (!AnyMinMaxEnabled())
        return result;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (MinEnabled(axis) && min_[axis] > result[axis])
            result[axis] = min_[axis];
        if (MaxEnabled(axis) && result[axis] > max_[axis])
            result[axis] = max_[axis];
    }
    return result;
}

} // namespace kit
