#pragma once
// Clamps used by the setters of engine components. A NaN argument ends up at the lower
// bound, so a stored value is always inside its range.

namespace Urho3D
{

inline float AtLeast(float value, float min)
{
    return value > min ? value : min;
}

inline float ClampTo(float value, float min, float max)
{
    return value > min ? (value < max ? value : max) : min;
}

} // namespace Urho3D
