/*
 * Tests an affine 4x4 matrix built from a translation, Euler angles in degrees and a per-axis
 * scale. It covers how points are mapped, which operand of a product acts first, inversion near a
 * zero determinant, and decomposing a matrix back into its parts, mirrored ones included. It also
 * covers Euler extraction around gimbal lock, scalar arithmetic, comparison and element access.
 * The three helpers below build matrices with just one part set. One test changes the gimbal
 * threshold, which outlives it, and sets it back before it ends.
 */
#include "foundation/AffineMatrix.h"

#include "foundation/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kit;

namespace
{

// Zero angles and unit scale leave only the translation.
AffineMatrix Translation(double x, double y, double z)
{
    return AffineMatrix(Vec4d(x, y, z), Vec4d(), Vec4d::Ones);
}

// No translation and no rotation, so the basis is just the diagonal of scales.
AffineMatrix Scaling(double x, double y, double z)
{
    return AffineMatrix(Vec4d(), Vec4d(), Vec4d(x, y, z));
}

// Angles are in degrees, as in the quarter-turn cases below.
AffineMatrix Rotation(double x, double y, double z)
{
    return AffineMatrix(Vec4d(), Vec4d(x, y, z), Vec4d::Ones);
}

} // namespace

TEST(AffineMatrix, TrsMapsPoints)
{
    struct Case
    {
        Vec4d t, r, s, point, expected;
    };
    const Case cases[] = {
        {{}, {0, 0, 90}, Vec4d::Ones, {1, 0, 0}, {0, 1, 0}},
        {{}, {90, 0, 0}, Vec4d::Ones, {0, 1, 0}, {0, 0, 1}},
        {{}, {0, 90, 0}, Vec4d::Ones, {0, 0, 1}, {1, 0, 0}},
        // Scaled first, rotated next, translated last.
        {{1, 2, 3}, {0, 0, 90}, {2, 2, 2}, {1, 0, 0}, {1, 4, 3}},
        // X turns first, then Y, then Z: (1, 0, 0) stays under X, goes to -Z under Y.
        {{}, {90, 90, 0}, Vec4d::Ones, {1, 0, 0}, {0, 0, -1}},
        {{}, {90, 0, 90}, Vec4d::Ones, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        const AffineMatrix m(c.t, c.r, c.s);
        // A w of 5 goes in and must come out unchanged, so TransformPoint neither divides by w nor
        // overwrites it.
        const Vec4d p = m.TransformPoint(Vec4d(c.point.x, c.point.y, c.point.z, 5));
        // Traced for the fourth case: (1, 0, 0) is scaled to (2, 0, 0), turned 90 about Z to (0,
        // 2, 0), then moved by (1, 2, 3) to (1, 4, 3).
        ExpectNear3(c.expected, p, 1e-12);
        EXPECT_EQ(5.0, p.w);
        EXPECT_EQ(m, AffineMatrix().FromTRS(c.t, c.r, c.s));
    }
}

TEST(AffineMatrix, ProductAppliesRightOperandFirst)
{
    const Vec4d p(1, 0, 0);
    // Right operand first: scaled to 2 then moved to 3; in the reverse order it is moved to 2 then
    // scaled to 4.
    ExpectNear3({3, 0, 0}, (Translation(1, 0, 0) * Scaling(2, 2, 2)).TransformPoint(p), 0);
    ExpectNear3({4, 0, 0}, (Scaling(2, 2, 2) * Translation(1, 0, 0)).TransformPoint(p), 0);

    const AffineMatrix a = Rotation(0, 0, 90);
    const AffineMatrix b = Rotation(90, 0, 0);
    // b turns (0, 1, 0) about X to (0, 0, 1), which a's Z turn leaves alone; b * a first turns it
    // to (-1, 0, 0), which X leaves alone.
    ExpectNear3({0, 0, 1}, (a * b).TransformPoint({0, 1, 0}), 1e-15);
    ExpectNear3({-1, 0, 0}, (b * a).TransformPoint({0, 1, 0}), 1e-15);

    RandomAngles rnd(7);
    for (int n = 0; n < 100; ++n)
    {
        // m1 has a negative Y scale, so mirrored matrices are multiplied too.
        const AffineMatrix m1({rnd(-9, 9), rnd(-9, 9), rnd(-9, 9)},
                              {rnd(-180, 180), rnd(-90, 90), rnd(-180, 180)},
                              {rnd(0.1, 3), rnd(-3, -0.1), rnd(0.1, 3)});
        const AffineMatrix m2({rnd(-9, 9), rnd(-9, 9), rnd(-9, 9)},
                              {rnd(-180, 180), rnd(-90, 90), rnd(-180, 180)},
                              {rnd(0.1, 3), rnd(0.1, 3), rnd(0.1, 3)});
        const Vec4d q(rnd(-5, 5), rnd(-5, 5), rnd(-5, 5));
        ExpectNear3(m1.TransformPoint(m2.TransformPoint(q)), (m1 * m2).TransformPoint(q), 1e-12);
        AffineMatrix inPlace = m1;
        inPlace *= m2;
        // The in-place product must match operator* exactly, at zero tolerance.
        EXPECT_EQ(0, inPlace.CompareWithin(m1 * m2, 0.0));
    }
}

TEST(AffineMatrix, InPlaceProductKeepsFourthColumn)
{
    AffineMatrix a = Translation(1, 2, 3);
    a.Element(0, 3) = 0.5;
    a.Element(3, 3) = 2.0;
    // The 3x3 part is multiplied, so (0, 0) becomes 1 * 2, while the fourth column set by hand
    // survives.
    a *= Scaling(2, 2, 2);
    EXPECT_EQ(0.5, a.Element(0, 3));
    EXPECT_EQ(2.0, a.Element(3, 3));
    EXPECT_EQ(2.0, a.Element(0, 0));
    // The fourth column is ignored on input and reset by the product.
    const AffineMatrix p = Translation(1, 2, 3) * a;
    EXPECT_EQ(0.0, p.Element(0, 3));
    EXPECT_EQ(1.0, p.Element(3, 3));
}

TEST(AffineMatrix, InverseRefusesNearSingularDeterminants)
{
    // Determinants 0 and 1e-18 are within 2^-52 of 0: the identity comes back.
    const AffineMatrix singular[] = {Scaling(0, 1, 1), Scaling(1e-6, 1e-6, 1e-6),
                                     Translation(4, 5, 6) * Scaling(1e-6, 1e-6, 1e-6)};
    // Adding a translation leaves the 3x3 determinant at 1e-18, and the identity returned carries
    // no translation either.
    for (const AffineMatrix& m : singular)
    {
        EXPECT_EQ(0, m.Inverted().CompareWithin(AffineMatrix::Identity, 0.0));
    }
    // 1e-5 per axis gives 1e-15, above the threshold.
    const AffineMatrix small = Scaling(1e-5, 1e-5, 1e-5).Inverted();
    // 1 / 1e-5 gives 1e5 on the diagonal.
    EXPECT_NEAR(1e5, small.Element(0, 0), 1e-6);

    RandomAngles rnd(11);
    for (int n = 0; n < 100; ++n)
    {
        const AffineMatrix m({rnd(-9, 9), rnd(-9, 9), rnd(-9, 9)},
                             {rnd(-180, 180), rnd(-90, 90), rnd(-180, 180)},
                             {rnd(0.2, 3), rnd(-3, -0.2), rnd(0.2, 3)});
        // Checked in both orders, with a negative Y scale included.
        EXPECT_TRUE((m * m.Inverted()).IsIdentityWithin(1e-12));
        EXPECT_TRUE((m.Inverted() * m).IsIdentityWithin(1e-12));
    }
}

TEST(AffineMatrix, MirroredMatrixDecomposesAndRecomposes)
{
    const AffineMatrix m = Scaling(-1, 1, 1);
    EXPECT_FALSE(m.HasPositiveBasis());
    // The sign moves onto every axis: scale (-1, -1, -1) times a half turn about X, which is
    // diag(1, -1, -1), gives back diag(-1, 1, 1).
    EXPECT_EQ(0, m.Scaling().CompareWithin({-1, -1, -1}, 0.0));
    const Vec4d e = m.EulerRotation();
    // The normalised rows carry -0.0, so atan2 gives -180, not 180.
    EXPECT_EQ(-180.0, e.x);
    EXPECT_EQ(0.0, e.y);
    EXPECT_EQ(0.0, e.z);
    EXPECT_EQ(0.0, e.w);

    AffineMatrix r = m;
    r.ReplaceTranslation(Vec4d(0, 0, 0));
    EXPECT_TRUE(r == m);

    EXPECT_TRUE(AffineMatrix().HasPositiveBasis());
    // A zero-scale axis gives a zero determinant, which still counts as a positive basis.
    EXPECT_TRUE(Scaling(0, 1, 1).HasPositiveBasis());
}

TEST(AffineMatrix, TrsDecompositionRoundTrip)
{
    RandomAngles rnd(3);
    for (int n = 0; n < 200; ++n)
    {
        const Vec4d t(rnd(-50, 50), rnd(-50, 50), rnd(-50, 50));
        const Vec4d r(rnd(-179, 179), rnd(-89, 89), rnd(-179, 179));
        const double sign = n % 2 ? -1.0 : 1.0;
        // Odd rounds make all three scales negative; the round trip then holds, though the parts
        // extracted differ from the inputs, as in the mirrored test.
        const Vec4d s(sign * rnd(0.1, 5), sign * rnd(0.1, 5), sign * rnd(0.1, 5));
        const AffineMatrix m(t, r, s);
        const AffineMatrix back(m.Translation(), m.EulerRotation(), m.Scaling());
        EXPECT_EQ(0, m.CompareWithin(back, 1e-11)) << n;
        // Translation comes back with w 0.
        EXPECT_EQ(0.0, m.Translation().w);
        if (sign > 0)
        {
            ExpectNear3(r, m.EulerRotation(), 1e-9);
            ExpectNear3(s, m.Scaling(), 1e-12);
        }

        AffineMatrix replaced = m;
        // Replacing the scale must leave the translation bit for bit.
        replaced.ReplaceScaling(Vec4d(1, 2, 3));
        ExpectNear3({1, 2, 3}, replaced.Scaling(), 1e-12);
        ExpectNear3(t, replaced.Translation(), 0);
        replaced.ReplaceEulerRotation(Vec4d(10, 20, 30));
        ExpectNear3({10, 20, 30}, replaced.EulerRotation(), 1e-9);
    }
}

TEST(AffineMatrix, EulerRoundTripAwayFromGimbalLock)
{
    RandomAngles rnd(5);
    for (int n = 0; n < 1000; ++n)
    {
        // The ranges stay off ±180 and ±90, where extraction wraps or folds Z into X.
        const Vec4d e(rnd(-179.9, 179.9), rnd(-89.9, 89.9), rnd(-179.9, 179.9));
        AffineMatrix m;
        m.SetRotationEulerXYZ(e);
        ExpectNear3(e, m.ExtractEulerXYZ(), 1e-9);
    }
}

// Quarter turns are exact; other angles agree with the library's sine and cosine of the
// radians to rounding, whole turns apart included; NaN stays NaN.
TEST(AffineMatrix, EulerRotationSinesAndCosines)
{
    AffineMatrix m;
    m.SetRotationEulerXYZ({90, -180, 270});
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_TRUE(std::fabs(m.Element(i, j)) == 0.0 || std::fabs(m.Element(i, j)) == 1.0)
                << i << "," << j << ": " << m.Element(i, j);

    constexpr double kDegToRad = 0.017453292519943295;
    // Steps of 3/8 degree keep a + 3600 exact.
    for (double a = -400.0; a <= 400.0; a += 0.375)
    {
        // The same angle turned ten more times must give bit-identical elements, so whole turns
        // are dropped without rounding.
        m.SetRotationEulerXYZ({0, a, 0});
        EXPECT_NEAR(m.Element(0, 2), -std::sin(a * kDegToRad), 1e-15) << a;
        EXPECT_NEAR(m.Element(0, 0), std::cos(a * kDegToRad), 1e-15) << a;
        AffineMatrix turned;
        turned.SetRotationEulerXYZ({0, a + 3600.0, 0});
        EXPECT_EQ(turned.Element(0, 2), m.Element(0, 2)) << a;
        EXPECT_EQ(turned.Element(0, 0), m.Element(0, 0)) << a;
    }
    // NaN carries through, and a huge angle still gives a cosine within [-1, 1].
    m.SetRotationEulerXYZ({0, std::nan(""), 0});
    EXPECT_TRUE(std::isnan(m.Element(0, 0)));
    m.SetRotationEulerXYZ({0, 1e300, 0});
    EXPECT_LE(std::fabs(m.Element(0, 0)), 1.0);
}

TEST(AffineMatrix, GimbalLockFoldsZIntoX)
{
    struct Case
    {
        Vec4d in, expected;
    };
    // At Y = 90 only X - Z matters (10 - 30 = -20); at Y = -90 only X + Z does (10 + 30 = 40).
    const Case cases[] = {
        {{10, 90, 30}, {-20, 90, 0}},
        {{10, -90, 30}, {40, -90, 0}},
        {{0, 90, 45}, {-45, 90, 0}},
    };
    for (const Case& c : cases)
    {
        AffineMatrix m;
        m.SetRotationEulerXYZ(c.in);
        const Vec4d e = m.ExtractEulerXYZ();
        ExpectNear3(c.expected, e, 1e-9);
        // The folded angle is reported in X, with Z exactly 0.
        EXPECT_EQ(0.0, e.z);
    }
}

TEST(AffineMatrix, GimbalThresholdIsAdjustable)
{
    EXPECT_EQ(1.9073486328125e-06, EulerGimbalThreshold());
    AffineMatrix m;
    m.SetRotationEulerXYZ({10, 89.9, 30});
    ExpectNear3({10, 89.9, 30}, m.ExtractEulerXYZ(), 1e-9);
    SetEulerGimbalThreshold(0.01);
    // With the threshold raised, 89.9 counts as locked: 10 - 30 folds into X as -20. The tolerance
    // is 1e-4 because Y is not exactly 90.
    const Vec4d locked = m.ExtractEulerXYZ();
    EXPECT_EQ(0.0, locked.z);
    ExpectNear3({-20, 89.9, 0}, locked, 1e-4);
    SetEulerGimbalThreshold(1.9073486328125e-06);
}

TEST(AffineMatrix, ScalarProductDropsTranslation)
{
    const AffineMatrix m(Vec4d(5, 5, 5), Vec4d(0, 0, 90), Vec4d(1, 2, 3));
    // Multiplying by a scalar zeroes the translation and keeps (3, 3) at 1; row 1 has norm 2 and
    // becomes 4.
    const AffineMatrix twice = m * 2.0;
    EXPECT_EQ(0, twice.Translation().CompareWithin(Vec4d(), 0.0));
    EXPECT_EQ(1.0, twice.Element(3, 3));
    EXPECT_NEAR(4.0, twice.Row(1).Norm3(), 1e-15);

    AffineMatrix inPlace = m;
    // Division in place keeps the translation; row 2's norm of 3 becomes 1.5.
    inPlace /= 2.0;
    ExpectNear3({5, 5, 5}, inPlace.Translation(), 0);
    EXPECT_NEAR(1.5, inPlace.Row(2).Norm3(), 1e-15);

    // Negation touches every element, the translation row and corner included.
    const AffineMatrix neg = -m;
    EXPECT_EQ(-1.0, neg.Element(3, 3));
    EXPECT_EQ(-5.0, neg.Element(3, 0));
}

TEST(AffineMatrix, ComparisonAndAccess)
{
    AffineMatrix a;
    AffineMatrix b;
    b.Element(1, 2) = -0.0;
    a.Element(1, 2) = 0.0;
    // Zero tolerance tells -0.0 from 0.0; 1e-6 does not.
    EXPECT_NE(0, a.CompareWithin(b, 0.0));
    EXPECT_EQ(0, a.CompareWithin(b, 1e-6));
    b.Element(2, 1) = 2e-6;
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(b.IsIdentityWithin(1e-6));
    EXPECT_TRUE(b.IsIdentityWithin(1e-5));

    AffineMatrix m(Vec4d(1, 2, 3), Vec4d(), Vec4d(4, 5, 6));
    // Column 1 takes the Y scale 5 and the translation's Y, 2, as its fourth element.
    ExpectNear4({0, 5, 0, 2}, m.Column(1), 0);
    m.SetTRow(Vec4d(7, 8, 9, 42));
    // SetTRow ignores the 42 and keeps w at 1.
    ExpectNear4({7, 8, 9, 1}, m.Row(3), 0);
    m.ScaleRows(Vec4d(2, 3, 4));
    // Each row is scaled by its factor: 4 * 2, 5 * 3, 6 * 4.
    ExpectNear3({8, 15, 24}, m.Scaling(), 0);
    const AffineMatrix t = m.Transposed();
    // Transposing moves the translation X from (3, 0) to (0, 3).
    EXPECT_EQ(7.0, t.Element(0, 3));
    EXPECT_EQ(0.0, t.Element(3, 0));
    EXPECT_EQ(8.0 * 15.0 * 24.0, m.Determinant3x3());
    EXPECT_EQ(0, AffineMatrix(m.Data()).CompareWithin(m, 0.0));
}

TEST(AffineMatrix, RotateAndScaleVector)
{
    const AffineMatrix m(Vec4d(1, 2, 3), Vec4d(0, 0, 90), Vec4d(2, 2, 2));
    // A 45 degree turn about Z added to the matrix's 90 gives 135; the vector is scaled by 2 on
    // each axis.
    ExpectNear3({0, 0, 135}, m.RotateEuler(Vec4d(0, 0, 45)), 1e-9);
    ExpectNear3({2, 4, 6}, m.ScaleVector(Vec4d(1, 2, 3)), 1e-12);
}
