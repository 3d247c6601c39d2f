#pragma once
// Rotation quaternion stored and constructed in the order w, x, y, z (also the order of its
// text and binary forms). Equality is exact per component; nothing is normalised.

#include "engine/Matrix3.h"

namespace Urho3D
{

struct Quaternion
{
    float w_ = 1.0f, x_ = 0.0f, y_ = 0.0f, z_ = 0.0f;

    Quaternion() = default;
    Quaternion(float w, float x, float y, float z) : w_(w), x_(x), y_(y), z_(z) {}

    // Rotation from Euler angles in degrees (about X, then Y, then Z), in single precision.
    static Quaternion FromEulerAngles(float x, float y, float z);
    // The rotation matrix of a unit quaternion (not normalised first).
    Matrix3 RotationMatrix() const;

    bool operator==(const Quaternion& rhs) const
    {
        return w_ == rhs.w_ && x_ == rhs.x_ && y_ == rhs.y_ && z_ == rhs.z_;
    }

    static const Quaternion IDENTITY;
};

inline const Quaternion Quaternion::IDENTITY{1.0f, 0.0f, 0.0f, 0.0f};

} // namespace Urho3D
