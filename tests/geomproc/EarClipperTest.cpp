#include "geomproc/EarClipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kit;

namespace
{

// A star of n corners, every other one reflex.
std::vector<Vec2d> Star(int32_t n)
{
    std::vector<Vec2d> points;
    for (int32_t i = 0; i < n; ++i)
    {
        const double angle = 6.283185307179586 * i / n;
        const double radius = i % 2 ? 0.3 : 1.0;
        points.push_back(Vec2d(radius * std::cos(angle), radius * std::sin(angle)));
    }
    return points;
}

} // namespace

TEST(EarClipper, ClipsAStar)
{
    EarClipper ears;
    DescribedArrayOf<int32_t> triangles;
    const std::vector<Vec2d> points = Star(200);
    ASSERT_TRUE(ears.Clip(points, triangles));
    EXPECT_FALSE(ears.OverBudget());
    EXPECT_EQ(triangles.Count(), 3 * 198);
}

// Every ear test visits the reflex corners: n^2 / 2 visits for a star. Past the budget the
// clipper gives up before it begins.
TEST(EarClipper, GivesUpWhereClippingWouldTakeQuadraticTime)
{
    EarClipper ears;
    DescribedArrayOf<int32_t> triangles;
    const std::vector<Vec2d> points = Star(40000);
    ASSERT_GT(int64_t(points.size()) * int64_t(points.size() / 2),
              EarClipper::WorkBudget(int32_t(points.size())));
    EXPECT_FALSE(ears.Clip(points, triangles));
    EXPECT_TRUE(ears.OverBudget());
}
