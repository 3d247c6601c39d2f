#pragma once
// Row-major 3 × 4 float matrix (m_[row][column]; column 3 is the translation), identity by
// default. Products treat both sides as 4 × 4 with an implicit last row (0, 0, 0, 1) and add
// the four terms of each element as (t0 + t1) + (t2 + t3), as the engine's SSE build does,
// so results agree with it to the last bit and in the sign of zero.

#include "engine/Matrix3.h"

namespace Urho3D
{

struct Matrix3x4
{
    float m_[3][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};

    Matrix3x4() = default;

    // Replaces the 3 × 3 part; the translation stays.
    void SetRotation(const Matrix3& rotation);
    Matrix3x4 operator*(const Matrix3x4& rhs) const;
    bool operator==(const Matrix3x4& rhs) const;
};

} // namespace Urho3D
