#pragma once
// Axis-aligned box given by its minimum and maximum corners, stored exactly as set (an
// "empty" box with min > max is kept as it is).

#include "engine/Vector3.h"

namespace Urho3D
{

struct BoundingBox
{
    Vector3 min_;
    Vector3 max_;

    BoundingBox() = default;
    BoundingBox(const Vector3& min, const Vector3& max) : min_(min), max_(max) {}
    BoundingBox(float min, float max) : min_(min, min, min), max_(max, max, max) {}
    bool operator==(const BoundingBox& rhs) const { return min_ == rhs.min_ && max_ == rhs.max_; }
};

} // namespace Urho3D
