#include "engine/Quaternion.h"

#include <cmath>

namespace Urho3D
{

Quaternion Quaternion::FromEulerAngles(float x, float y, float z)
{
    const float halfDegToRad = 3.14159265358979323846264338327950288f / 180.0f * 0.5f;
    x *= halfDegToRad;
    y *= halfDegToRad;
    z *= halfDegToRad;
    const float sinX = std::sin(x), cosX = std::cos(x);
    const float sinY = std::sin(y), cosY = std::cos(y);
    const float sinZ = std::sin(z), cosZ = std::cos(z);
    return Quaternion(
        cosY * cosX * cosZ + sinY * sinX * sinZ, cosY * sinX * cosZ + sinY * cosX * sinZ,
        sinY * cosX * cosZ - cosY * sinX * sinZ, cosY * cosX * sinZ - sinY * sinX * cosZ);
}

} // namespace Urho3D
