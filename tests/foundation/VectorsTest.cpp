/*
 * Unit tests that pin down how the vector and color types compare, combine and clean up values.
 * Vec4d equality looks only at x, y and z within one millionth, while its arithmetic carries w
 * along. Vec2d compares exactly, and Color4d clamps to [0, 1] only when it is constructed or
 * assigned.
 */
#include "foundation/Color4d.h"
#include "foundation/Vec2d.h"
#include "foundation/Vec4d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kit;

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(Vec4d, EqualityAllowsOneMillionthAndIgnoresW)
{
    // The z values differ by 5e-7, inside the tolerance, so these are equal although w is 9
    // against -4; the 2e-6 gap below is outside it.
    EXPECT_TRUE(Vec4d(1, 2, 3, 9) == Vec4d(1, 2, 3.0000005, -4));
    EXPECT_FALSE(Vec4d(1, 2, 3, 9) == Vec4d(1, 2, 3.000002, 9));
    EXPECT_TRUE(Vec4d(1, 2, 3, 9) != Vec4d(1, 2, 3.000002, 9));
}

TEST(Vec4d, CompareWithinZeroThresholdComparesBytes)
{
    // With a zero threshold, 0.0 and -0.0 differ, so the comparison is by bits; any positive
    // threshold makes them equal, and w is ignored either way.
    EXPECT_NE(0, Vec4d(0.0, 1, 2).CompareWithin(Vec4d(-0.0, 1, 2), 0.0));
    EXPECT_EQ(0, Vec4d(0.0, 1, 2).CompareWithin(Vec4d(-0.0, 1, 2), 1e-6));
    EXPECT_EQ(0, Vec4d(1, 2, 3, 5).CompareWithin(Vec4d(1, 2, 3, 7), 0.0));
}

TEST(Vec4d, CrossDotNormAndFromTuples)
{
    // Cross3 of the x and y axes gives the z axis and sets w to 1.
    const Vec4d c = Vec4d(1, 0, 0, 0).Cross3(Vec4d(0, 1, 0, 0));
    EXPECT_EQ(0.0, c.x);
    EXPECT_EQ(0.0, c.y);
    EXPECT_EQ(1.0, c.z);
    EXPECT_EQ(1.0, c.w);
    // The dot product is 4 + 10 + 18 = 32, with both w values of 100 left out; Norm3 and
    // DistanceTo also use only x, y and z, here a 3-4-5 triangle.
    EXPECT_EQ(32.0, Vec4d(1, 2, 3, 100).Dot3(Vec4d(4, 5, 6, 100)));
    EXPECT_EQ(5.0, Vec4d(3, 0, 4, 7).Norm3());
    EXPECT_EQ(5.0, Vec4d(1, 1, 1, 0).DistanceTo(Vec4d(4, 1, 5, 9)));

    // Building from, or assigning, a double3 sets w to 1 and replaces the earlier 7.
    EXPECT_EQ(1.0, Vec4d(double3{{1, 2, 3}}).w);
    EXPECT_EQ(4.0, Vec4d(double4{{1, 2, 3, 4}}).w);
    Vec4d v(7, 7, 7, 7);
    v = double3{{1, 2, 3}};
    EXPECT_EQ(1.0, v.w);

    // Scalar addition and componentwise multiplication reach w: 4 + 1 = 5 and 4 * 2 = 8.
    const Vec4d sum = Vec4d(1, 2, 3, 4) + 1.0;
    EXPECT_EQ(5.0, sum.w);
    EXPECT_EQ(8.0, (Vec4d(1, 2, 3, 4) * Vec4d(2, 2, 2, 2)).w);
}

TEST(Vec4d, UnitizeLeavesZeroVectorAndW)
{
    Vec4d zero(0, 0, 0, 7);
    // A zero vector returns length 0 and keeps its components and w.
    EXPECT_EQ(0.0, zero.Unitize3());
    EXPECT_EQ(0, zero.CompareWithin(Vec4d(0, 0, 0), 0.0));
    EXPECT_EQ(7.0, zero.w);

    Vec4d v(3, 0, 4, 2);
    EXPECT_EQ(5.0, v.Unitize3());
    EXPECT_EQ(Vec4d(0.6, 0, 0.8), v);
    EXPECT_EQ(2.0, v.w);
}

TEST(Vec4d, ZeroNonFiniteAndIsZero)
{
    Vec4d v(kNaN, kInf, 5, kNaN);
    // Only x, y and z are cleaned; w keeps its NaN.
    v.ZeroNonFinite();
    EXPECT_EQ(0.0, v.x);
    EXPECT_EQ(0.0, v.y);
    EXPECT_EQ(5.0, v.z);
    EXPECT_TRUE(std::isnan(v.w));

    // IsZero(n) tests the first n components; a -0.0 in y fails n = 2, so it tests bits.
    EXPECT_TRUE(Vec4d(0, 0, 0, 1).IsZero(3));
    EXPECT_FALSE(Vec4d(0, 0, 0, 1).IsZero(4));
    EXPECT_FALSE(Vec4d(0, -0.0, 0, 0).IsZero(2));
    EXPECT_TRUE(Vec4d(0, -0.0, 0, 0).IsZero(1));
}

TEST(Vec4d, Constants)
{
    EXPECT_EQ(0, Vec4d::Ones.CompareWithin(Vec4d(1, 1, 1), 0.0));
    EXPECT_EQ(1.0, Vec4d::Ones.w);
    EXPECT_EQ(1.0, Vec4d::UnitW.w);
    EXPECT_TRUE(Vec4d::UnitW.IsZero(3));
    EXPECT_TRUE(Vec4d::Zero.IsZero(4));
    EXPECT_TRUE(Vec2d::Zero.IsZero(2));
    EXPECT_EQ(Vec2d(1, 1), Vec2d::Ones);
}

TEST(Vec2d, ExactEqualityAndUnguardedUnitize)
{
    EXPECT_TRUE(Vec2d(1, 2) != Vec2d(1, 2.0000001));
    EXPECT_FALSE(Vec2d(kNaN, 0) == Vec2d(kNaN, 0));

    Vec2d zero;
    // Unlike Unitize3, a zero Vec2d returns 0 but is left with NaN in both components.
    EXPECT_EQ(0.0, zero.Unitize());
    EXPECT_TRUE(std::isnan(zero.x));
    EXPECT_TRUE(std::isnan(zero.y));

    Vec2d v(3, 4);
    EXPECT_EQ(5.0, v.Unitize());
    EXPECT_EQ(Vec2d(0.6, 0.8), v);

    Vec2d n(kInf, 2);
    n.ZeroNonFinite();
    EXPECT_EQ(Vec2d(0, 2), n);
}

TEST(Color4d, ClampsOnTheWayIn)
{
    const Color4d c(1.5, -2, 0.5, 3);
    EXPECT_EQ(1.0, c.r);
    EXPECT_EQ(0.0, c.g);
    EXPECT_EQ(0.5, c.b);
    EXPECT_EQ(1.0, c.a);
    EXPECT_TRUE(c.IsInUnitRange());

    Color4d d(0.1, 0.2, 0.3, 0.4);
    // A double3 clamps r, g and b and keeps alpha 0.4; a double4 clamps alpha too, and the
    // constructor clamps alpha 7 to 1.
    d = double3{{2, -1, 0.25}};
    EXPECT_EQ(Color4d(1, 0, 0.25, 0.4), d);
    d = double4{{0.5, 0.5, 0.5, -3}};
    EXPECT_EQ(0.0, d.a);
    EXPECT_EQ(Color4d(0.2, 0.2, 0.2, 1), Color4d(double3{{0.2, 0.2, 0.2}}, 7));

    // Only the constructors and assignments clamp; a NaN passes and fails the range test.
    d[3] = 2.0;
    EXPECT_FALSE(d.IsInUnitRange());
    EXPECT_FALSE(Color4d(kNaN, 0, 0, 0).IsInUnitRange());
    // The 9e-7 gap is equal and the 2e-6 gap is not, the same tolerance as Vec4d.
    EXPECT_TRUE(Color4d(0.5, 0, 0, 0) == Color4d(0.5000009, 0, 0, 0));
    EXPECT_TRUE(Color4d(0.5, 0, 0, 0) != Color4d(0.500002, 0, 0, 0));
}
