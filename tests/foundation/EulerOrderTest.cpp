/*
 * Tests the rotation-order tables and the matrix methods that set and read Euler angles in any of
 * those orders. Ordered starts each matrix with translation and scale already set, so the tests
 * can show that the ordered setter replaces all of it. The tests then compare ordered angles with
 * products of single-axis quaternions, send angles through matrix and quaternion and back, check
 * both gimbal-lock poses, and convert angles from one order to another.
 */
#include "foundation/EulerOrder.h"
#include "foundation/AffineMatrix.h"
#include "foundation/Quaternion4d.h"

#include "foundation/MathExpect.h"

#include <gtest/gtest.h>

using namespace kit;

namespace
{

AffineMatrix Ordered(const Vec4d& angles, int32_t order)
{
    // Translation, rotation and scale all start non-trivial, so any part the ordered setter failed
    // to overwrite would show in the checks.
    AffineMatrix m(Vec4d(1, 2, 3), Vec4d(4, 5, 6), Vec4d(7, 8, 9));
    m.SetRotationEulerOrdered(angles, order);
    return m;
}

// Unit axes indexed by the axis numbers 0, 1 and 2 that RotationOrderAxes holds.
const Vec4d kAxis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

} // namespace

TEST(EulerOrder, Tables)
{
    for (int32_t order = 0; order < RotationOrderCount; ++order)
    {
        const int* axes = RotationOrderAxes[order];
        // A sum of 3 is what the axis numbers 0, 1 and 2 give when each appears once.
        EXPECT_EQ(3, axes[0] + axes[1] + axes[2]);
        // Each code packs the first axis times 4 plus the parity times 2; for ZYX, first axis 2
        // and parity 1 give 10.
        EXPECT_EQ(axes[0] * 4 + RotationOrderParity(order) * 2, RotationOrderCodes[order]);
        // Even orders run the axes as the cycle X, Y, Z.
        EXPECT_EQ(RotationOrderParity(order) == 0, axes[1] == (axes[0] + 1) % 3);
    }
    EXPECT_EQ(1, RotationOrderParity(EulerZYX));
    EXPECT_EQ(0, RotationOrderParity(EulerZXY));
}

TEST(EulerOrder, OrderedRotationTurnsFirstAxisFirst)
{
    // In ZYX order the first angle turns about Z, so 90 degrees takes X to Y.
    ExpectNear3({0, 1, 0}, Ordered({90, 0, 0}, EulerZYX).TransformPoint({1, 0, 0}), 1e-15);
    // Out-of-range orders act as order 0: the first angle turns about X.
    ExpectNear3({0, 0, 1}, Ordered({90, 0, 0}, 7).TransformPoint({0, 1, 0}), 1e-15);
    ExpectNear3({0, 0, 1}, Ordered({90, 0, 0}, -1).TransformPoint({0, 1, 0}), 1e-15);

    // The whole matrix is replaced: no translation, no scale remains.
    const AffineMatrix m = Ordered({10, 20, 30}, EulerYXZ);
    ExpectNear3({0, 0, 0}, m.Translation(), 0);
    ExpectNear3({1, 1, 1}, m.Scaling(), 1e-15);

    AffineMatrix xyz;
    xyz.SetRotationEulerXYZ({10, 20, 30});
    EXPECT_EQ(0, Ordered({10, 20, 30}, EulerXYZ).CompareWithin(xyz, 0.0));
}

TEST(EulerOrder, GimbalLockResultsForEvenAndOddOrders)
{
    for (int32_t order = 0; order < RotationOrderCount; ++order)
    {
        // At a middle angle of 90 degrees the first and third turns share an axis, so only their
        // sum or difference can be recovered. 30 and 10 come back as 40 for odd orders and 20 for
        // even ones, all in the first angle, with the third set to 0.
        const Vec4d expected = RotationOrderParity(order) ? Vec4d(40, 90, 0) : Vec4d(20, 90, 0);
        const Vec4d e = Ordered({30, 90, 10}, order).GetRotationEulerOrdered(order);
        ExpectNear3(expected, e, 1e-9, "order");
        EXPECT_EQ(0.0, e.z) << order;

        // At -90 degrees the signs swap: odd orders give 30 - 10 = 20 and even orders 30 + 10 =
        // 40.
        const Vec4d down = RotationOrderParity(order) ? Vec4d(20, -90, 0) : Vec4d(40, -90, 0);
        ExpectNear3(down, Ordered({30, -90, 10}, order).GetRotationEulerOrdered(order), 1e-9);
    }
}

// Euler -> matrix -> Euler, and Euler -> quaternion -> matrix, for every order: the ordered
// matrix must equal the product of the three axis rotations, first axis applied first.
TEST(EulerOrder, RandomRoundTrips)
{
    RandomAngles rnd(23);
    for (int32_t order = 0; order < RotationOrderCount; ++order)
    {
        const int* axes = RotationOrderAxes[order];
        for (int n = 0; n < 500; ++n)
        {
            // The ranges stop short of ±180 and ±90, so the angles read back are the ones set,
            // away from wrap-around and gimbal lock.
            const Vec4d angles(rnd(-179.9, 179.9), rnd(-89.9, 89.9), rnd(-179.9, 179.9));
            const AffineMatrix m = Ordered(angles, order);
            ExpectNear3(angles, m.GetRotationEulerOrdered(order), 1e-9, "matrix");

            // The rightmost factor applies first, so the first axis's turn sits rightmost.
            const Quaternion4d q = Quaternion4d(kAxis[axes[2]], angles.z) *
                                   Quaternion4d(kAxis[axes[1]], angles.y) *
                                   Quaternion4d(kAxis[axes[0]], angles.x);
            AffineMatrix fromQ;
            fromQ.SetRotationQuaternion(q);
            EXPECT_EQ(0, fromQ.CompareWithin(m, 1e-14)) << order << " " << n;

            AffineMatrix back;
            back.SetRotationQuaternion(m.ExtractQuaternion());
            ExpectNear3(angles, back.GetRotationEulerOrdered(order), 1e-9, "quaternion");
        }
    }
}

TEST(EulerOrder, ConversionBetweenOrdersKeepsTheRotation)
{
    RandomAngles rnd(29);
    for (int n = 0; n < 200; ++n)
    {
        const Vec4d angles(rnd(-170, 170), rnd(-80, 80), rnd(-170, 170));
        // The from-order changes with every step and the to-order only once per full cycle of
        // orders, which mixes pairs of orders.
        const int32_t from = n % RotationOrderCount;
        const int32_t to = (n / RotationOrderCount) % RotationOrderCount;
        const AffineMatrix m = Ordered(angles, from);
        const Vec4d converted = m.GetRotationEulerOrdered(to);
        // Angles in the new order need not equal the old ones; only the rotation they build must
        // match, within 1e-12.
        EXPECT_EQ(0, Ordered(converted, to).CompareWithin(m, 1e-12));
    }
}
