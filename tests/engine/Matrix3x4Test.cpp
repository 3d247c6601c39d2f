#include "engine/Matrix3x4.h"
#include "engine/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Urho3D;

namespace
{

// The material's texture-coordinate transform: flip v, translate, scale, rotate, flip back.
Matrix3x4 UVTransform(float tu, float tv, float su, float sv, float rotation)
{
    Matrix3x4 flip;
    flip.m_[1][1] = -1.0f;
    flip.m_[1][3] = 1.0f;
    Matrix3x4 translate;
    translate.m_[0][3] = tu;
    translate.m_[1][3] = tv;
    Matrix3x4 scale;
    scale.m_[0][0] = su;
    scale.m_[1][1] = sv;
    Matrix3x4 rotate;
    rotate.SetRotation(Quaternion::FromEulerAngles(0.0f, 0.0f, rotation).RotationMatrix());
    return flip * translate * scale * rotate * flip;
}

TEST(Matrix3x4, TextureTransformRows)
{
    const struct
    {
        float tu, tv, su, sv, rotation;
        float u[4], v[4]; // row 0 and row 1
    } cases[] = {
        {0.5f, 0.25f, 2.0f, 2.0f, 0.0f, {2, 0, 0, 0.5f}, {0, 2, 0, -1.25f}},
        {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, {1, 0, 0, 0}, {0, 1, 0, 0}},
    };
    for (const auto& c : cases)
    {
        const Matrix3x4 m = UVTransform(c.tu, c.tv, c.su, c.sv, c.rotation);
        for (int column = 0; column < 4; ++column)
        {
            EXPECT_EQ(m.m_[0][column], c.u[column]) << column;
            EXPECT_EQ(m.m_[1][column], c.v[column]) << column;
        }
    }

    // A quarter turn: cos 45° and sin 45° of the half angle give the exact rotation terms.
    const Matrix3 r = Quaternion::FromEulerAngles(0.0f, 0.0f, 90.0f).RotationMatrix();
    EXPECT_NEAR(r.m_[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(r.m_[0][1], -1.0f, 1e-6f);
    EXPECT_NEAR(r.m_[1][0], 1.0f, 1e-6f);
    EXPECT_EQ(r.m_[2][2], 1.0f);
}

TEST(Matrix3x4, ProductAddsTermsPairwise)
{
    // Translation terms: (1e8 + 0) + (-1e8 + 1) is 0 in floats, left to right it would be 1.
    Matrix3x4 a;
    a.m_[0][2] = 1.0f;
    a.m_[0][3] = 1.0f;
    Matrix3x4 b;
    b.m_[0][3] = 1e8f;
    b.m_[2][3] = -1e8f;
    EXPECT_EQ((a * b).m_[0][3], 0.0f);

    // Rotation terms include the implicit zero of the last row: -0 sums become +0.
    Matrix3x4 ones;
    for (int column = 0; column < 4; ++column)
        ones.m_[0][column] = 1.0f;
    Matrix3x4 negativeZeros;
    for (int row = 0; row < 3; ++row)
        negativeZeros.m_[row][0] = -0.0f;
    const float product = (ones * negativeZeros).m_[0][0];
    EXPECT_EQ(product, 0.0f);
    EXPECT_FALSE(std::signbit(product));
}

} // namespace
