/*
 * Copies a rotation into the 3 × 3 part, multiplies two affine matrices, and compares two matrices
 * exactly.
 */
#include "engine/Matrix3x4.h"

namespace Urho3D
{

void Matrix3x4::SetRotation(const Matrix3& rotation)
{
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            m_[row][column] = rotation.m_[row][column];
    }
}

Matrix3x4 Matrix3x4::operator*(const Matrix3x4& rhs) const
{
    // Stands for rhs's implicit fourth row, so term t3 is m_[row][3] in the translation column and
    // 0 in the others.
    static const float lastRow[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Matrix3x4 result;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            const float t0 = m_[row][0] * rhs.m_[0][column];
            const float t1 = m_[row][1] * rhs.m_[1][column];
            const float t2 = m_[row][2] * rhs.m_[2][column];
            const float t3 = m_[row][3] * lastRow[column];
            // The grouping must stay fixed, because regrouping float additions changes the
            // rounding.
            result.m_[row][column] = (t0 + t1) + (t2 + t3);
        }
    }
    return result;
}

bool Matrix3x4::operator==(const Matrix3x4& rhs) const
{
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            // The test is exact: 0.0 equals -0.0, and a NaN element never matches.
            if (m_[row][column] != rhs.m_[row][column])
                return false;
        }
    }
    return true;
}

} // namespace Urho3D
