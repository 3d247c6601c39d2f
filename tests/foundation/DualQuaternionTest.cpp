/*
 * Tests a dual quaternion whose real part holds a rotation and whose dual part holds the
 * translation folded in, checked against matrix transforms of the same rotation and shift. Points
 * are traced through rotation then translation, through inversion, through blends of weighted
 * copies renormalised by Unitize, and through composition by Product. The scalar and partwise
 * arithmetic acts on both four-component parts alike.
 */
#include "foundation/DualQuaternion.h"
#include "foundation/AffineMatrix.h"

#include "foundation/MathExpect.h"

#include <gtest/gtest.h>

using namespace kit;

TEST(DualQuaternion, TranslationOnly)
{
    const DualQuaternion dq(Quaternion4d(), Vec4d(1, 2, 3));
    // For an identity rotation the dual part is half the translation with a zero scalar: (1, 2, 3)
    // gives (0.5, 1, 1.5, 0), and Translation doubles it back with w set to 1.
    ExpectNearQ({0.5, 1, 1.5, 0}, dq.DualPart(), 0);
    ExpectNear4({1, 2, 3, 1}, dq.Translation(), 0);
    ExpectNear4({1, 2, 3, 1}, dq.TransformPoint(Vec4d(0, 0, 0)), 0);
}

TEST(DualQuaternion, RotatesThenTranslatesAndInverts)
{
    DualQuaternion dq(Quaternion4d(Vec4d(0, 0, 1), 90), Vec4d(1, 0, 0));
    // (1, 0, 0) turns 90 degrees about Z to (0, 1, 0), then the shift by (1, 0, 0) moves it to (1,
    // 1, 0); after Invert the same point maps back.
    ExpectNear4({1, 1, 0, 1}, dq.TransformPoint(Vec4d(1, 0, 0)), 1e-15);
    ExpectNear3({1, 0, 0}, dq.Translation(), 1e-15);
    dq.Invert();
    ExpectNear4({1, 0, 0, 1}, dq.TransformPoint(Vec4d(1, 1, 0)), 1e-15);
}

TEST(DualQuaternion, DefaultIsIdentityTransform)
{
    const DualQuaternion dq;
    ExpectNearQ({0, 0, 0, 1}, dq.RealPart(), 0);
    ExpectNearQ({0, 0, 0, 1}, dq.DualPart(), 0);
    ExpectNear4({0, 0, 0, 1}, dq.Translation(), 0);
    ExpectNear4({4, -5, 6, 1}, dq.TransformPoint(Vec4d(4, -5, 6)), 0);
}

TEST(DualQuaternion, UnitizeGuardsAZeroRealPart)
{
    DualQuaternion dq;
    dq.Assign8(0, 0, 0, 2, 4, 6, 8, 10);
    dq.Unitize();
    // The real part (0, 0, 0, 2) has length 2, so every component of both parts is divided by 2.
    EXPECT_EQ(DualQuaternion(Quaternion4d(0, 0, 0, 1), Quaternion4d(2, 3, 4, 5)), dq);

    DualQuaternion zero;
    zero.Assign8(0, 0, 0, 0, 1, 2, 3, 4);
    // A zero real part has no length to divide by; Unitize and Invert then leave both parts as
    // they were instead of dividing by zero.
    zero.Unitize();
    zero.Invert();
    ExpectNearQ({1, 2, 3, 4}, zero.DualPart(), 0);
    ExpectNearQ({0, 0, 0, 0}, zero.RealPart(), 0);
}

TEST(DualQuaternion, MatchesMatrixTransformAndBlends)
{
    RandomAngles rnd(37);
    for (int n = 0; n < 200; ++n)
    {
        const Vec4d r(rnd(-180, 180), rnd(-90, 90), rnd(-180, 180));
        const Vec4d t(rnd(-10, 10), rnd(-10, 10), rnd(-10, 10));
        const AffineMatrix m(t, r, Vec4d::Ones);
        DualQuaternion dq(m.QuaternionRotation(), t);
        // Blending a transform with itself and renormalising gives it back.
        DualQuaternion blend = dq * 0.3;
        blend += dq * 0.7;
        blend.Unitize();
        const Vec4d p(rnd(-5, 5), rnd(-5, 5), rnd(-5, 5));
        ExpectNear3(m.TransformPoint(p), blend.TransformPoint(p), 1e-12);

        // The dual product composes: other applies first.
        const DualQuaternion shift(Quaternion4d(), Vec4d(1, 0, 0));
        ExpectNear3(m.TransformPoint(p + Vec4d(1, 0, 0)), dq.Product(shift).TransformPoint(p),
                    1e-12);

        DualQuaternion inverse = dq;
        inverse.Invert();
        ExpectNear3(p, inverse.TransformPoint(dq.TransformPoint(p)), 1e-12);
        DualQuaternion conjugate = dq;
        conjugate.ConjugateBoth();
        conjugate.ConjugateDual();
        // For a unit dual quaternion the inverse equals conjugating both parts and then the dual
        // part alone, and the test compares them exactly.
        EXPECT_EQ(inverse, conjugate);
    }
}

TEST(DualQuaternion, Arithmetic)
{
    DualQuaternion a;
    a.Assign8(1, 2, 3, 4, 5, 6, 7, 8);
    const DualQuaternion plus = a + 1.0;
    // Adding a scalar changes only the last, scalar component of each part: 4 becomes 5 and 8
    // becomes 9.
    ExpectNearQ({1, 2, 3, 5}, plus.RealPart(), 0);
    ExpectNearQ({5, 6, 7, 9}, plus.DualPart(), 0);
    const DualQuaternion half = a / 2.0;
    ExpectNearQ({2.5, 3, 3.5, 4}, half.DualPart(), 0);
    EXPECT_EQ(a, -(-a));
    EXPECT_EQ(a * 2.0, a + a);
    const double e[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(a, DualQuaternion(e));

    const Quaternion4d q(Vec4d(1, 0, 0), 30);
    const DualQuaternion b(q, q);
    // The partwise product multiplies real part by real part and dual part by dual part, with no
    // cross terms, and the partwise quotient undoes it.
    const DualQuaternion prod = a.PartwiseProduct(b);
    EXPECT_EQ(a.RealPart() * q, prod.RealPart());
    EXPECT_EQ(a.DualPart() * q, prod.DualPart());
    EXPECT_EQ(a, prod.PartwiseQuotient(b));
    DualQuaternion inPlace = a;
    // The in-place form returns the object itself, so calls can be chained.
    EXPECT_EQ(&inPlace.PartwiseProductInPlace(b), &inPlace);
    ExpectNearQ(prod.RealPart(), inPlace.RealPart(), 0);
    ExpectNearQ(prod.DualPart(), inPlace.DualPart(), 0);
    inPlace.PartwiseQuotientInPlace(b);
    EXPECT_EQ(a, inPlace);

    DualQuaternion c = a;
    c.ConjugateQuaternion();
    // ConjugateQuaternion negates the vector components of both parts and keeps their scalars.
    ExpectNearQ({-1, -2, -3, 4}, c.RealPart(), 0);
    ExpectNearQ({-5, -6, -7, 8}, c.DualPart(), 0);
}
