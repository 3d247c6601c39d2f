#pragma once
// Row-major 3 × 3 float matrix (m_[row][column]), identity by default; the rotation part of
// a Matrix3x4.

namespace Urho3D
{

struct Matrix3
{
    float m_[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
};

} // namespace Urho3D
