/*
 * Converts Euler angles to a quaternion and a quaternion to a 3x3 rotation matrix, using plain
 * trigonometric formulas with no normalisation.
 */
#include "engine/Quaternion.h"

#include <cmath>

namespace Urho3D
{

Quaternion Quaternion::FromEulerAngles(float x, float y, float z)
{
    // Degrees to radians, halved because a quaternion holds half-angles: 90 degrees becomes pi/4.
    const float halfDegToRad = 3.14159265358979323846264338327950288f / 180.0f * 0.5f;
    x *= halfDegToRad;
    y *= halfDegToRad;
    z *= halfDegToRad;
    const float sinX = std::sin(x), cosX = std::cos(x);
    const float sinY = std::sin(y), cosY = std::cos(y);
    const float sinZ = std::sin(z), cosZ = std::cos(z);
    // In w, x, y, z order; for (0, 0, 90) only sinZ = cosZ = 0.7071 differ from 0 and 1, giving
    // (0.7071, 0, 0, 0.7071).
    return Quaternion(
        cosY * cosX * cosZ + sinY * sinX * sinZ, cosY * sinX * cosZ + sinY * cosX * sinZ,
        sinY * cosX * cosZ - cosY * sinX * sinZ, cosY * cosX * sinZ - sinY * sinX * cosZ);
}

Matrix3 Quaternion::RotationMatrix() const
{
    Matrix3 m;
    // For IDENTITY (1, 0, 0, 0) every product with x, y or z vanishes, so the diagonal is 1 and
    // all other entries are 0.
    m.m_[0][0] = 1.0f - 2.0f * y_ * y_ - 2.0f * z_ * z_;
    m.m_[0][1] = 2.0f * x_ * y_ - 2.0f * w_ * z_;
    m.m_[0][2] = 2.0f * x_ * z_ + 2.0f * w_ * y_;
    m.m_[1][0] = 2.0f * x_ * y_ + 2.0f * w_ * z_;
    m.m_[1][1] = 1.0f - 2.0f * x_ * x_ - 2.0f * z_ * z_;
    m.m_[1][2] = 2.0f * y_ * z_ - 2.0f * w_ * x_;
    m.m_[2][0] = 2.0f * x_ * z_ - 2.0f * w_ * y_;
    m.m_[2][1] = 2.0f * y_ * z_ + 2.0f * w_ * x_;
    m.m_[2][2] = 1.0f - 2.0f * x_ * x_ - 2.0f * y_ * y_;
    return m;
}

} // namespace Urho3D
