/*
 * Tests the polygon-plane helpers: the Newell normal of a corner list, the projection case a
 * normal picks and the 2D point each case gives, the fallback to a best-fit plane when the normal
 * cancels, how ties between axes resolve, and the zig-zag cut of n corners into triangles.
 */
#include "geomproc/PolygonPlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kit;
using namespace kit::PolygonPlane;

TEST(PolygonPlane, NormalPicksTheProjection)
{
    const Vec4d square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Vec4d normal = NewellNormal(square, 4);
    EXPECT_EQ(normal.z, 1.0);
    EXPECT_EQ(ProjectionCase(normal), 0);
    const Vec4d clockwise[4] = {square[0], square[3], square[2], square[1]};
    EXPECT_EQ(NewellNormal(clockwise, 4).z, -1.0);
    EXPECT_EQ(ProjectionCase(NewellNormal(clockwise, 4)), 1);
    // Collinear corners give a zero normal, whose dominant axis counts as Y (see the ties below),
    // so the case is 2.
    const Vec4d line[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    EXPECT_EQ(NewellNormal(line, 4).x, 0.0);
    EXPECT_EQ(ProjectionCase(NewellNormal(line, 4)), 2); // no direction qualifies

    // Each case drops the dominant coordinate and keeps the other two, the dominant component's
    // sign deciding whether one is negated: for (0.6, 0.8, 0) y dominates and (1, 2, 3) becomes
    // (-1, 3).
    const struct
    {
        Vec4d normal;
        int32_t projection;
        Vec2d projected; // of the point (1, 2, 3)
    } cases[] = {
        {{0, 0, 1}, 0, {1, 2}},      {{0, 0, -1}, 1, {1, -2}}, {{0.6, 0.8, 0}, 2, {-1, 3}},
        {{0, -0.8, 0.6}, 3, {1, 3}}, {{1, 0, 0}, 4, {2, 3}},   {{-0.8, 0.6, 0}, 5, {-2, 3}},
    };
    for (const auto& test : cases)
    {
        EXPECT_EQ(ProjectionCase(test.normal), test.projection);
        const Vec2d projected = Project({1, 2, 3}, test.projection);
        EXPECT_EQ(projected.x, test.projected.x) << test.projection;
        EXPECT_EQ(projected.y, test.projected.y) << test.projection;
    }
}

// Lobes of equal area leave a Newell normal of zero or rounding noise: the plane that fits the
// corners best gives the projection, its normal's dominant component taken as positive.
TEST(PolygonPlane, NormalLostInRoundingTakesTheBestFitPlane)
{
    // Sixteen half-step samples of a figure-eight in the plane 0.8 (y - 10) = 0.6 (z - 10); its
    // two lobes cancel in the Newell sum, and the offset of 10 leaves rounding noise.
    std::vector<Vec4d> eight;
    for (int32_t i = 0; i < 16; ++i)
    {
        const double t = 6.283185307179586 * (i + 0.5) / 16;
        const double u = std::sin(t), v = std::sin(t) * std::cos(t);
        eight.push_back(Vec4d(10 + u, 10 + 0.6 * v, 10 + 0.8 * v));
    }
    const struct
    {
        const char* name;
        std::vector<Vec4d> corners;
        int32_t projection;
    } cases[] = {
        {"bow-tie in z = 0", {{-0.5, -2, 0}, {0.5, 2, 0}, {-0.5, 2, 0}, {0.5, -2, 0}}, 0},
        // Normal (0, 1, 1): Y and Z tie, Y wins.
        {"bow-tie in y = -z", {{-0.5, -2, 2}, {0.5, 2, -2}, {-0.5, 2, -2}, {0.5, -2, 2}}, 2},
        {"bow-tie in x = 1", {{1, -0.5, -2}, {1, 0.5, 2}, {1, -0.5, 2}, {1, 0.5, -2}}, 4},
        // Normal (0, 0.8, -0.6), the sums' noise pointing along x.
        {"figure-eight", eight, 2},
        {"corners on a line", {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}}, 2},
    };
    for (const auto& test : cases)
        EXPECT_EQ(ProjectionCaseOfCorners(test.corners.data(), int32_t(test.corners.size())),
                  test.projection)
            << test.name;
}

TEST(PolygonPlane, DominantAxisTies)
{
    // The cases fix how equal magnitudes resolve: X over Y, Y over Z, Z over X, and all three
    // equal or zero giving Y.
    const struct
    {
        Vec4d normal;
        Axis axis;
    } cases[] = {
        {{0.6, 0.6, 0.3}, kX},
        {{-0.6, 0.3, 0.6}, kZ},
        {{0.3, 0.6, -0.6}, kY},
        {{0.5, 0.5, 0.5}, kY},
        {{0, 0, 0}, kY},
        {{0.1, 0.9, 0.2}, kY},
        {{0.9, -0.1, 0.2}, kX},
        {{0, 0, -1}, kZ},
        // Within one unit in the last place counts as a tie.
        {{0.6, 0.6 + 1e-16, 0}, kX},
    };
    for (const auto& test : cases)
        EXPECT_EQ(DominantAxis(test.normal), test.axis)
            << test.normal.x << " " << test.normal.y << " " << test.normal.z;
}

TEST(PolygonPlane, ZigZag)
{
    // ZigZagTriangles writes 3 (n - 2) indices, which the buffer must hold, and works inward from
    // both ends: for 7 corners the last three triangles are (0, 3, 6), (3, 4, 6), (6, 4, 5).
    const auto cut = [](int32_t n)
    {
        std::vector<int32_t> triangles(size_t(3 * (n - 2)));
        ZigZagTriangles(n, triangles.data());
        return triangles;
    };
    EXPECT_EQ(cut(4), (std::vector<int32_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(cut(5), (std::vector<int32_t>{0, 1, 2, 2, 3, 0, 0, 3, 4}));
    EXPECT_EQ(cut(6), (std::vector<int32_t>{0, 1, 2, 2, 3, 0, 0, 3, 5, 3, 4, 5}));
    EXPECT_EQ(cut(7), (std::vector<int32_t>{0, 1, 2, 2, 3, 0, 0, 3, 6, 3, 4, 6, 6, 4, 5}));
}
