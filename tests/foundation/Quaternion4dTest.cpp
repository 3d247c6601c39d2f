#include "foundation/Quaternion4d.h"
#include "foundation/AffineMatrix.h"

#include "foundation/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kit;

namespace
{

AffineMatrix MatrixOf(const Quaternion4d& q)
{
    AffineMatrix m;
    m.SetRotationQuaternion(q);
    return m;
}

} // namespace

TEST(Quaternion4d, AxisAngleWorkedValues)
{
    const Quaternion4d q(Vec4d(0, 0, 1), 90);
    EXPECT_DOUBLE_EQ(0.7071067811865475, q.z);
    EXPECT_DOUBLE_EQ(0.7071067811865476, q.w);
    EXPECT_EQ(0.0, q.x);
    EXPECT_EQ(0.0, q.y);
    ExpectNear3({0, 1, 0}, MatrixOf(q).TransformPoint({1, 0, 0}), 1e-15);

    // A longer axis changes the angle: the value is normalised after the sine is applied.
    const Quaternion4d longer(Vec4d(0, 0, 2), 90);
    EXPECT_DOUBLE_EQ(0.8944271909999159, longer.z);
    EXPECT_DOUBLE_EQ(0.447213595499958, longer.w);
    EXPECT_EQ(Quaternion4d(), Quaternion4d(Vec4d(0, 0, 0), 90));
}

TEST(Quaternion4d, ArithmeticAndInverse)
{
    const Quaternion4d plus = Quaternion4d(1, 2, 3, 4) + 1.0;
    EXPECT_EQ(0, plus.CompareWithin({1, 2, 3, 5}, 0.0));

    Quaternion4d two(0, 0, 0, 2);
    two.Inverted();
    EXPECT_EQ(0, two.CompareWithin({0, 0, 0, 0.5}, 1e-300));
    Quaternion4d zero(0, 0, 0, 0);
    zero.Inverted();
    EXPECT_EQ(0, zero.CompareWithin({0, 0, 0, 0}, 0.0));
    Quaternion4d unit(0.6, 0, 0, 0.8);
    unit.Inverted();
    EXPECT_EQ(0, unit.CompareWithin({-0.6, -0.0, -0.0, 0.8}, 0.0));

    const Quaternion4d a(Vec4d(1, 2, 3), 40);
    const Quaternion4d b(Vec4d(-1, 0, 2), 75);
    EXPECT_EQ(a, (a * b) / b);
    EXPECT_EQ(Quaternion4d(), a / a);
    EXPECT_EQ(a * b, a.Multiply(b));
    Quaternion4d c = a;
    c *= b;
    EXPECT_EQ(a * b, c);
    EXPECT_NEAR(1.0, (a * b).Norm(), 1e-15);
    EXPECT_TRUE(Quaternion4d(0, 0, 0, 1) != Quaternion4d(0, 0, 2e-6, 1));
    EXPECT_TRUE(Quaternion4d(0, 0, 0, 1) == Quaternion4d(0, 0, 5e-7, 1));
}

TEST(Quaternion4d, ProductMatchesMatrixProduct)
{
    RandomAngles rnd(13);
    for (int n = 0; n < 200; ++n)
    {
        const Quaternion4d a(Vec4d(rnd(-1, 1), rnd(-1, 1), rnd(-1, 1)), rnd(-180, 180));
        const Quaternion4d b(Vec4d(rnd(-1, 1), rnd(-1, 1), rnd(-1, 1)), rnd(-180, 180));
        EXPECT_EQ(0, MatrixOf(a * b).CompareWithin(MatrixOf(a) * MatrixOf(b), 1e-14));
        // Back through the matrix: the same rotation, up to the sign of the quaternion.
        Quaternion4d back = MatrixOf(a).ExtractQuaternion();
        if (back.Dot4(a) < 0)
        {
            back = -back;
        }
        ExpectNearQ(a, back, 1e-14);
    }
}

TEST(Quaternion4d, MatrixConversionEdgeCases)
{
    for (const Quaternion4d& q : {Quaternion4d(0, 0, 0, 0), Quaternion4d(0, 0, 0, 5)})
    {
        EXPECT_EQ(0, MatrixOf(q).CompareWithin(AffineMatrix::Identity, 0.0));
    }
    // A quaternion of any length gives a pure rotation.
    EXPECT_EQ(MatrixOf(Quaternion4d(0, 0, 1, 1)), MatrixOf(Quaternion4d(0, 0, 3, 3)));

    AffineMatrix flip;
    flip.Element(1, 1) = -1;
    flip.Element(2, 2) = -1;
    EXPECT_EQ(0, flip.ExtractQuaternion().CompareWithin({1, 0, 0, 0}, 0.0));

    // SetRotationQuaternion keeps translation and fourth column.
    AffineMatrix m(Vec4d(1, 2, 3), Vec4d(), Vec4d::Ones);
    m.SetRotationQuaternion(Quaternion4d(Vec4d(0, 0, 1), 90));
    ExpectNear3({1, 2, 3}, m.Translation(), 0);
}

TEST(Quaternion4d, SphericalBlend)
{
    const Quaternion4d q(Vec4d(1, 1, 0), 70);
    const Quaternion4d ident;
    const Quaternion4d flip(0, 0, 0, -1);
    for (double t : {0.0, 0.25, 0.5, 1.0})
    {
        EXPECT_EQ(q, q.SphericalBlend(q, t));
        EXPECT_EQ(0, ident.SphericalBlend(flip, t).CompareWithin(flip, 0.0));
    }
    const Quaternion4d z90(Vec4d(0, 0, 1), 90);
    ExpectNearQ(Quaternion4d(Vec4d(0, 0, 1), 45), ident.SphericalBlend(z90, 0.5), 1e-15);
    // The negated target is the same rotation: the blend takes the shorter arc.
    ExpectNearQ(Quaternion4d(Vec4d(0, 0, 1), 22.5), ident.SphericalBlend(-z90, 0.25), 1e-15);

    // Opposite quaternions turn through a perpendicular one.
    const Quaternion4d x(1, 0, 0, 0);
    EXPECT_EQ(0, x.SphericalBlend(-x, 0.0).CompareWithin(x, 1e-15));
    ExpectNearQ({0, 1, 0, 0}, x.SphericalBlend(-x, 0.5), 1e-15);
    // All four components turn, so a unit quaternion with z and w apart stays one.
    const Quaternion4d p(0, 0, 0.6, 0.8);
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
        EXPECT_NEAR(p.SphericalBlend(-p, t).Norm(), 1.0, 1e-15) << t;
    ExpectNearQ(p, p.SphericalBlend(-p, 0.0), 1e-15);
    ExpectNearQ({0, 0, -0.8, 0.6}, p.SphericalBlend(-p, 0.5), 1e-15);

    const AffineMatrix a(Vec4d(1, 2, 3), Vec4d(0, 0, 10), Vec4d(2, 2, 2));
    const AffineMatrix b(Vec4d(), Vec4d(0, 0, 50), Vec4d::Ones);
    const AffineMatrix mid = a.BlendRotation(b, 0.5);
    ExpectNear3({0, 0, 30}, mid.EulerRotation(), 1e-9);
    ExpectNear3({0, 0, 0}, mid.Translation(), 0);
    ExpectNear3({1, 1, 1}, mid.Scaling(), 1e-15);
}

TEST(Quaternion4d, SphericXyzAngleForm)
{
    Quaternion4d q;
    q.FromEulerXYZ({90, 0, 0});
    EXPECT_DOUBLE_EQ(0.7071067811865475, q.x);
    EXPECT_DOUBLE_EQ(0.7071067811865476, q.w);
    EXPECT_EQ(0.0, q.y);
    EXPECT_EQ(0.0, q.z);

    // Both y and z non-zero: not an Euler order.
    q.FromEulerXYZ({0, 90, 90});
    EXPECT_DOUBLE_EQ(0.0, q.x);
    EXPECT_DOUBLE_EQ(0.6324555320336758, q.y);
    EXPECT_DOUBLE_EQ(0.6324555320336758, q.z);
    EXPECT_DOUBLE_EQ(0.44721359549995804, q.w);
    ExpectNear3({0, 90, 90}, q.ToEulerXYZ(), 1e-12);

    // One angle alone is the plain rotation about its axis.
    q.FromEulerXYZ({0, 0, 30});
    ExpectNearQ(Quaternion4d(Vec4d(0, 0, 1), 30), q, 1e-15);

    // The inverse swaps an exact step for 1 when the product of the two swing terms is below
    // single-precision 1e-6, which costs up to about 1e-4 degrees near the axes.
    RandomAngles rnd(17);
    for (int n = 0; n < 1000; ++n)
    {
        const Vec4d v(rnd(-170, 170), rnd(-170, 170), rnd(-170, 170));
        q.FromEulerXYZ(v);
        const Vec4d back = q.ToEulerXYZ();
        ExpectNear3(v, back, 1e-4);
        EXPECT_EQ(0.0, back.w);

        // Away from the axes the inverse is exact to rounding.
        const Vec4d w(rnd(-170, 170), rnd(10, 170) * (n % 2 ? 1 : -1), rnd(10, 170));
        q.FromEulerXYZ(w);
        ExpectNear3(w, q.ToEulerXYZ(), 1e-9);
    }
}

TEST(Quaternion4d, RotationBetweenDirections)
{
    struct Case
    {
        Vec4d origin, b, c, expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 90}},
        {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {180, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}},
        {{1, 1, 1}, {1, 1, 2}, {1, 2, 1}, {-90, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Vec4d out(7, 7, 7, 7);
        EXPECT_TRUE(EulerBetweenDirections(c.origin, c.b, c.c, out));
        ExpectNear3(c.expected, out, 1e-9);
        EXPECT_EQ(7.0, out.w);
    }

    const Quaternion4d q = QuaternionBetweenVectors({1, 0, 0}, {0, 2, 0});
    EXPECT_EQ(0, q.CompareWithin({0, 0, 2, 2}, 0.0));
    ExpectNear3({0, 0, 90}, EulerFromQuaternion(q), 1e-12);
    EXPECT_EQ(0.0, EulerFromQuaternion(q).w);
}

TEST(Quaternion4d, AffineQuaternionMembers)
{
    const Vec4d t(1, 2, 3);
    const Vec4d s(2, 3, 4);
    const Quaternion4d q(Vec4d(1, 2, 2), 60);
    AffineMatrix direct;
    direct.InitTQS(t, q, s);
    AffineMatrix viaEuler;
    viaEuler.FromTQS(t, q, s);
    EXPECT_EQ(0, direct.CompareWithin(viaEuler, 1e-12));
    ExpectNear3(t, direct.Translation(), 0);
    ExpectNear3(s, direct.Scaling(), 1e-12);
    ExpectNearQ(q, direct.QuaternionRotation(), 1e-12);

    AffineMatrix replaced(t, Vec4d(5, 6, 7), s);
    replaced.ReplaceQuaternionRotation(q);
    EXPECT_EQ(0, replaced.CompareWithin(direct, 1e-12));

    // The argument's rotation applies first: X turns (0, 1, 0) to (0, 0, 1), which Z keeps.
    const Quaternion4d z90(Vec4d(0, 0, 1), 90);
    const Quaternion4d x90(Vec4d(1, 0, 0), 90);
    const AffineMatrix rz = MatrixOf(z90);
    ExpectNear3({0, 0, 1}, MatrixOf(rz.RotateQuaternion(x90)).TransformPoint({0, 1, 0}), 1e-15);
    const AffineMatrix rx = MatrixOf(x90);
    ExpectNear3({-1, 0, 0}, MatrixOf(rx.RotateQuaternion(z90)).TransformPoint({0, 1, 0}), 1e-15);
}
