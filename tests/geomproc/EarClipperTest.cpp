#include "geomproc/EarClipper.h"

#include "geomproc/PolygonCoverage.h"
#include "geomproc/PolygonShapes.h"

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

// A star's ears run from its tips down to its inner corners, each across a few hundred grid
// cells for 40 000 corners (a test against every reflex corner would take n^2 / 2 visits). Past
// the budget the clipper gives up, before it clips an ear.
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

// The ears a polygon crossing itself blocks are clipped all the same where no other is left:
// the cut follows the outline, n - 2 triangles that overlap only where it crosses. A comb with
// one tooth twisted into a bow-tie is cut into about its area; a band crossing itself, which
// winds twice round the place its strands share, into exactly its area.
TEST(EarClipper, ClipsAlongTheOutlineOfPolygonsCrossingThemselves)
{
    const struct
    {
        const char* name;
        std::vector<Vec2d> points;
        double ratio; // the triangles' area, each counted as positive, against the polygon's
    } cases[] = {
        {"twisted tooth", geomproc_test::TwistedTooth(100, 50), 1.01},
        {"twisted tooth of a large comb", geomproc_test::TwistedTooth(5000, 2500), 1.001},
        {"band", geomproc_test::CrossingBand(2000), 1.0 + 1e-12},
        {"long band", geomproc_test::CrossingBand(20000), 1.0 + 1e-12},
    };
    for (const auto& test : cases)
    {
        EarClipper ears;
        DescribedArrayOf<int32_t> triangles;
        ASSERT_TRUE(ears.ClipAlongOutline(test.points, triangles)) << test.name;
        ASSERT_EQ(size_t(triangles.Count()), 3 * (test.points.size() - 2)) << test.name;
        double area = 0.0;
        for (int32_t t = 0; t < triangles.Count(); t += 3)
            area += std::fabs(geomproc_test::Orientation(test.points[size_t(triangles[t])],
                                                         test.points[size_t(triangles[t + 1])],
                                                         test.points[size_t(triangles[t + 2])]));
        EXPECT_LE(area / std::fabs(geomproc_test::TwiceArea(test.points)), test.ratio) << test.name;
    }
}
