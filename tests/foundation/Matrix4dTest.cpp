/*
 * Checks the general 4x4 matrix: inversion of projective, singular and near-singular matrices, the
 * full product and its order, projective transforms with the divide by w, the view builders,
 * decomposition into translation, rotation, shear, scale and mirror sign, and equality. Most
 * tolerances are zero or near rounding, so each expected value is one the arithmetic reaches
 * almost exactly.
 */
#include "foundation/Matrix4d.h"

#include "foundation/MathExpect.h"

#include <gtest/gtest.h>

using namespace kit;

namespace
{

Matrix4d Perspective()
{
    // The last diagonal entry is 0, so this matrix is not affine and takes the general inverse.
    const double e[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0};
    return Matrix4d(e);
}

Matrix4d Scaling(double s)
{
    return Matrix4d(Vec4d(), Vec4d(), Vec4d(s, s, s));
}

} // namespace

TEST(Matrix4d, InverseOfProjectiveAndSingularMatrices)
{
    const Matrix4d p = Perspective();
    EXPECT_EQ(0, (p * p.Inverted()).CompareWithin(Matrix4d::Identity, 1e-15));
    EXPECT_EQ(0, (p.Inverted() * p).CompareWithin(Matrix4d::Identity, 1e-15));

    Matrix4d zeroRow(Vec4d(1, 2, 3), Vec4d(10, 20, 30), Vec4d(2, 2, 2));
    zeroRow.SetRow(1, Vec4d(0, 0, 0, 0));
    // A zero row makes the matrix singular, and the inverse then comes back as exactly the
    // identity; a zero column below does the same.
    EXPECT_EQ(0, zeroRow.Inverted().CompareWithin(Matrix4d::Identity, 0.0));
    Matrix4d zeroColumn = Perspective();
    zeroColumn.SetColumn(3, Vec4d(0, 0, 0, 0));
    EXPECT_EQ(0, zeroColumn.Inverted().CompareWithin(Matrix4d::Identity, 0.0));
}

TEST(Matrix4d, OnlyAnExactZeroPivotIsSingular)
{
    // The affine inverse refuses a determinant of 1e-18; the general one does not.
    const Matrix4d tiny = Scaling(1e-6);
    // The general inverse of a 1e-6 scale is a 1e6 scale, determinant 1e-18 notwithstanding.
    EXPECT_EQ(0, tiny.Inverted().CompareWithin(Scaling(1e6), 1e-9));
    const AffineMatrix affine(tiny.Data());
    // The affine inverse returns the identity here, as it does for any matrix it refuses.
    EXPECT_EQ(0, affine.Inverted().CompareWithin(AffineMatrix::Identity, 0.0));

    RandomAngles rnd(31);
    for (int n = 0; n < 200; ++n)
    {
        double e[16];
        for (double& v : e)
        {
            v = rnd(-2, 2);
        }
        const Matrix4d m(e);
        EXPECT_EQ(0, (m * m.Inverted()).CompareWithin(Matrix4d::Identity, 1e-9)) << n;
    }
}

TEST(Matrix4d, FullProductAppliesRightOperandFirst)
{
    const Matrix4d a(Vec4d(1, 2, 3), Vec4d(), Vec4d::Ones);
    const Matrix4d b = Perspective();
    // Both orders keep rows 0 and 1 as identity and differ in rows 2 and 3, so those rows tell the
    // orders apart.
    const Matrix4d ab = a * b;
    ExpectNear4({1, 2, 4, 1}, ab.Row(2), 0);
    ExpectNear4({0, 0, -1, 0}, ab.Row(3), 0);
    const Matrix4d ba = b * a;
    ExpectNear4({0, 0, 1, 1}, ba.Row(2), 0);
    ExpectNear4({1, 2, 2, 3}, ba.Row(3), 0);
    for (const Matrix4d* m : {&ab, &ba})
    {
        ExpectNear4({1, 0, 0, 0}, m->Row(0), 0);
        ExpectNear4({0, 1, 0, 0}, m->Row(1), 0);
    }
    Matrix4d inPlace = a;
    inPlace *= b;
    EXPECT_EQ(0, inPlace.CompareWithin(ab, 0.0));

    // On affine matrices it agrees with the affine product.
    const AffineMatrix x(Vec4d(1, 2, 3), Vec4d(10, 20, 30), Vec4d(1, 2, 3));
    const AffineMatrix y(Vec4d(-4, 5, 6), Vec4d(-30, 60, 5), Vec4d(2, 1, 0.5));
    // == allows a small per-element tolerance, unlike CompareWithin with 0, so this compares the
    // two products up to rounding.
    EXPECT_TRUE(Matrix4d(x) * Matrix4d(y) == x * y);
}

TEST(Matrix4d, ProjectiveTransformDividesByW)
{
    Matrix4d m;
    m.SetColumn(3, Vec4d(0, 0, 1, 0));
    // The w before the divide is the input z, 4, so (1, 2, 4) over 4 gives (0.25, 0.5, 1) and the
    // returned w is 1.
    ExpectNear4({0.25, 0.5, 1, 1}, m.TransformProjective(Vec4d(1, 2, 4, 99)), 0);

    const Matrix4d affine(Vec4d(1, 2, 3), Vec4d(0, 0, 90), Vec4d(2, 2, 2));
    // Scale 2 takes (1, 0, 0) to (2, 0, 0), the 90 degree turn about z to (0, 2, 0), and the
    // translation to (1, 4, 3).
    ExpectNear4({1, 4, 3, 1}, affine.TransformProjective(Vec4d(1, 0, 0)), 1e-15);
}

TEST(Matrix4d, ViewMatrices)
{
    const Vec4d eye(0, 0, 5);
    const Vec4d target(0, 0, 0);
    const Vec4d up(0, 1, 0);
    Matrix4d view;
    view.FromEyeTargetUp(eye, target, up);
    // An eye on +Z looking at the origin with +Y up needs no rotation: the view is a translation
    // by -5 along z.
    EXPECT_EQ(view, Matrix4d(Vec4d(0, 0, -5), Vec4d(), Vec4d::Ones));
    ExpectNear3({0, 0, -5}, view.TransformProjective(target), 0);

    Matrix4d alongZ;
    alongZ.FromEyeTargetUpAlongZ(eye, target, up);
    // The along-Z form flips the view: the target lands at +5 and +X maps to -X.
    ExpectNear3({0, 0, 5}, alongZ.TransformProjective(target), 0);
    ExpectNear3({-1, 0, 5}, alongZ.TransformProjective(Vec4d(1, 0, 0)), 0);

    Matrix4d direction;
    direction.FromEyeDirectionUp(eye, target - eye, up);
    // Giving the direction target minus eye instead of the target builds the same view.
    EXPECT_EQ(0, direction.CompareWithin(view, 1e-15));

    // Any eye: the eye maps to the origin and points along the axis to +Z.
    Matrix4d general;
    general.FromEyeAxisUp(Vec4d(1, 2, 3), Vec4d(1, 1, 0), Vec4d(0, 0, 1));
    ExpectNear3({0, 0, 0}, general.TransformProjective(Vec4d(1, 2, 3)), 1e-15);
    // A step of length 2 along the normalised axis (1, 1, 0)/sqrt(2) ends 2 units along +Z.
    ExpectNear3({0, 0, 2},
                general.TransformProjective(Vec4d(1 + std::sqrt(2.0), 2 + std::sqrt(2.0), 3)),
                1e-14);
    // One unit along the up vector +Z maps to +Y.
    ExpectNear3({0, 1, 0}, general.TransformProjective(Vec4d(1, 2, 4)), 1e-15);
}

TEST(Matrix4d, DecomposeTrsWithAndWithoutMirror)
{
    struct Case
    {
        Vec4d s, scale;
        double sign;
    };
    // A negative x scale comes back as positive scale (2, 3, 4) with sign -1.
    const Case cases[] = {
        {{2, 3, 4}, {2, 3, 4}, 1.0},
        {{-2, 3, 4}, {2, 3, 4}, -1.0},
    };
    for (const Case& c : cases)
    {
        const Matrix4d m(Vec4d(1, 2, 3), Vec4d(10, 20, 30), c.s);
        Vec4d t, e, shear, scale;
        double sign = 0.0;
        m.DecomposeEuler(t, e, shear, scale, sign);
        ExpectNear4({1, 2, 3, 1}, t, 0);
        ExpectNear3({0, 0, 0}, shear, 1e-15);
        ExpectNear3(c.scale, scale, 1e-14);
        EXPECT_EQ(c.sign, sign);
        // The mirror is carried by the sign, as by AffineMatrix::Scaling: the rotation and the
        // scale times the sign rebuild m.
        const Matrix4d rebuilt(t, e, c.scale * c.sign);
        EXPECT_EQ(0, rebuilt.CompareWithin(m, 1e-12));
        // With the mirror, the Euler angles are not checked against (10, 20, 30); only the rebuild
        // must match.
        if (c.sign > 0)
        {
            ExpectNear3({10, 20, 30}, e, 1e-12);
        }

        Quaternion4d q;
        m.DecomposeQuaternion(t, q, shear, scale, sign);
        AffineMatrix r;
        r.SetRotationEulerXYZ(e);
        // The quaternion decomposition gives the rotation the Euler one gave, compared through a
        // matrix built from e.
        ExpectNearQ(r.ExtractQuaternion(), q, 1e-14);
    }

    // Shear: row 1 leans along row 0.
    Matrix4d sheared;
    sheared.SetRow(1, Vec4d(0.5, 2, 0, 0));
    Vec4d t, e, shear, scale;
    double sign = 0.0;
    sheared.DecomposeEuler(t, e, shear, scale, sign);
    // Row 1 is (0.5, 2, 0): its part along row 0 is 0.5, which over the remaining length 2 gives
    // shear 0.25, and that length 2 is the y scale.
    ExpectNear3({0.25, 0, 0}, shear, 1e-15);
    ExpectNear3({1, 2, 1}, scale, 1e-15);
    ExpectNear3({0, 0, 0}, e, 1e-15);
    EXPECT_EQ(1.0, sign);

    // A degenerate 3x3 part leaves the sign as it was.
    sign = 7.0;
    Scaling(0).DecomposeEuler(t, e, shear, scale, sign);
    EXPECT_EQ(7.0, sign);
}

TEST(Matrix4d, EqualityAndElementAccess)
{
    const Matrix4d m(Vec4d(1, 2, 3), Vec4d(10, 20, 30), Vec4d(1, 2, 3));
    Matrix4d far = m;
    far.SetElement(2, 1, m.Element(2, 1) + 2e-6);
    Matrix4d near = m;
    near.SetElement(2, 1, m.Element(2, 1) + 5e-7);
    // == tolerates 5e-7 on one element but not 2e-6, while CompareWithin with 0 sees even the
    // smaller change.
    EXPECT_FALSE(m == far);
    EXPECT_TRUE(m != far);
    EXPECT_TRUE(m == near);
    EXPECT_NE(0, m.CompareWithin(near, 0.0));

    const AffineMatrix a(Vec4d(1, 2, 3), Vec4d(10, 20, 30), Vec4d(1, 2, 3));
    // Comparing with an AffineMatrix built from the same parts uses the same tolerance as between
    // two Matrix4d.
    EXPECT_TRUE(m == a);
    EXPECT_FALSE(far == a);
    EXPECT_TRUE(far != a);

    Matrix4d quat;
    quat.SetTQS(Vec4d(1, 2, 3), a.QuaternionRotation(), Vec4d(1, 2, 3));
    EXPECT_EQ(0, quat.CompareWithin(m, 1e-12));

    EXPECT_EQ(0, m.Transposed().Transposed().CompareWithin(m, 0.0));
    ExpectNear4(m.Column(2), m.Transposed().Row(2), 0);
    // Scale (1, 2, 3) gives a 3x3 determinant of 1 x 2 x 3 = 6; the rotation contributes 1.
    EXPECT_DOUBLE_EQ(6.0, m.Determinant3x3());
    EXPECT_EQ(0, (m + m).CompareWithin(m * 2.0, 0.0));
    EXPECT_EQ(0, (m - m).CompareWithin(m * 0.0, 1e-300));
    EXPECT_EQ(0, (-m).CompareWithin(m * -1.0, 0.0));
}
