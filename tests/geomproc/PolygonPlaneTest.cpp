#include "geomproc/PolygonPlane.h"

#include <gtest/gtest.h>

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
    const Vec4d line[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    EXPECT_EQ(NewellNormal(line, 4).x, 0.0);
    EXPECT_EQ(ProjectionCase(NewellNormal(line, 4)), 2); // no direction qualifies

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

TEST(PolygonPlane, DominantAxisTies)
{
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
