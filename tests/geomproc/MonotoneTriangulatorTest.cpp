#include "geomproc/MonotoneTriangulator.h"

#include "geomproc/PolygonCoverage.h"
#include "geomproc/PolygonShapes.h"
#include "geomproc/ReducedOutline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace kit;

namespace
{

using geomproc_test::Comb;
using geomproc_test::kTurn;
using geomproc_test::Points;
using geomproc_test::RegularStar;
using geomproc_test::Star;
using geomproc_test::TwiceArea;

// Checks the sweep's triangles of a polygon that neither crosses nor touches itself: n - 2 of
// them, each counter-clockwise or flat, adding up to the polygon's area; for small polygons
// also that they cover every point inside.
testing::AssertionResult TilesPolygon(const Points& points)
{
    MonotoneTriangulator sweep;
    DescribedArrayOf<int32_t> triangles;
    if (!sweep.Triangulate(points, triangles))
        return testing::AssertionFailure() << "gave up";
    const size_t n = points.size();
    if (size_t(triangles.Count()) != 3 * (n - 2))
        return testing::AssertionFailure() << triangles.Count() / 3 << " triangles";
    double area = 0.0;
    for (int32_t t = 0; t < triangles.Count(); t += 3)
    {
        const double twice = geomproc_test::Orientation(points[size_t(triangles[t])],
                                                        points[size_t(triangles[t + 1])],
                                                        points[size_t(triangles[t + 2])]);
        if (twice < 0.0)
            return testing::AssertionFailure() << "triangle " << t / 3 << " runs clockwise";
        area += twice;
    }
    const double expected = TwiceArea(points);
    if (std::fabs(area - expected) > 1e-9 * std::fabs(expected))
        return testing::AssertionFailure() << "area " << area << " for " << expected;
    if (n > 200)
        return testing::AssertionSuccess();
    std::vector<Vec4d> polygon, corners;
    for (const Vec2d& point : points)
        polygon.push_back(Vec4d(point.x, point.y, 0.0));
    for (const int32_t corner : triangles)
        corners.push_back(polygon[size_t(corner)]);
    return geomproc_test::CoversPolygon(polygon, corners);
}

// Checks the sweep's triangles of a polygon that touches itself without crossing, its corners
// that bound no area dropped first: they tile it (TilesByArea).
testing::AssertionResult TilesTouchingPolygon(const Points& points)
{
    ReducedOutline outline;
    MonotoneTriangulator sweep;
    DescribedArrayOf<int32_t> triangles;
    if (!outline.Reduce(points, 0.0) || !sweep.Triangulate(outline.Points(), triangles))
        return testing::AssertionFailure() << "gave up";
    std::vector<int32_t> corners;
    for (const int32_t corner : triangles)
        corners.push_back(outline.CornerOf(corner));
    return geomproc_test::TilesByArea(points, corners);
}

// The points turned by a multiple of 90 degrees.
Points Turned(Points points, int32_t quarters)
{
    for (int32_t q = 0; q < quarters; ++q)
        for (Vec2d& point : points)
            point = Vec2d(-point.y, point.x);
    return points;
}

// The shapes of real files whose outline touches itself, of n corners or so.
std::vector<std::pair<std::string, Points>> TouchingShapes(int32_t n)
{
    using namespace geomproc_test;
    const int32_t teeth = n / 4;
    const Points comb = Comb(teeth);
    const Vec2d gap = comb[CombGapBottom(teeth / 2)];
    std::vector<std::pair<std::string, Points>> shapes = {
        {"tip listed twice", WithCornerTwice(comb, CombTip(teeth / 2))},
        {"gap bottom listed twice", WithCornerTwice(comb, CombGapBottom(teeth / 2))},
        {"lower right corner listed twice", WithCornerTwice(comb, 1)},
        {"first corner listed again last", WithCornerTwice(comb, 0)},
        // Out of a gap's bottom and back: into the gap, along the tooth's side on into the
        // base, back up the tooth's side.
        {"spike into a gap", WithSpike(comb, CombGapBottom(teeth / 2), gap + Vec2d(-0.5, 30))},
        {"spike along a side", WithSpike(comb, CombGapBottom(teeth / 2), gap + Vec2d(0, -0.5))},
        {"spike back along a side", WithSpike(comb, CombGapBottom(teeth / 2), gap + Vec2d(0, 20))},
        {"spike into a tooth", WithSpike(comb, 0, Vec2d(0.5, 30))},
        {"two combs meeting at a corner", TwoCombsMeeting(teeth / 2)},
        {"petals round a hub", Petals(std::max(n / 3, 3))},
    };
    for (int32_t quarters = 0; quarters < 4; ++quarters)
        shapes.push_back({"holed strip turned by " + std::to_string(90 * quarters) + " degrees",
                          Turned(HoledStrip(std::max((n - 4) / 7, 1)), quarters)});
    return shapes;
}

} // namespace

TEST(MonotoneTriangulator, TilesPolygonsOfEveryShape)
{
    const struct
    {
        const char* name;
        Points points;
    } cases[] = {
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}},
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"comb", Comb(6, 50)},
        // Teeth pointing down and sideways: split and merge corners, level corners.
        {"comb upside down",
         []
         {
             Points points = Comb(5, 7);
             for (Vec2d& point : points)
                 point = Vec2d(-point.x, -point.y);
             return points;
         }()},
        {"comb on its side",
         []
         {
             Points points = Comb(5, 7);
             for (Vec2d& point : points)
                 point = Vec2d(-point.y, point.x);
             return points;
         }()},
        {"regular star", RegularStar(40, 0.3)},
        // Corners on one line, one level, and the outline passing straight through corners.
        {"rectangle with runs",
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}},
        {"staircase",
         {{0, 0}, {4, 0}, {4, 1}, {3, 1}, {3, 2}, {2, 2}, {2, 3}, {1, 3}, {1, 4}, {0, 4}}},
        {"W", {{0, 3}, {1, 0}, {2, 2}, {3, 0}, {4, 3}, {3, 3}, {3, 1}, {2, 3}, {1, 1}, {1, 3}}},
    };
    for (const auto& test : cases)
        EXPECT_TRUE(TilesPolygon(test.points)) << test.name;
}

// Stars of random angles and radii, with corners on a small grid (ties in both coordinates,
// corners on one line) or anywhere, at sizes up to those that once took quadratic time.
TEST(MonotoneTriangulator, TilesRandomPolygons)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int32_t round = 0; round < 400; ++round)
    {
        const int32_t n = round < 390 ? 4 + int32_t(random() % 40) : 20000;
        std::vector<double> angles, radii;
        for (int32_t i = 0; i < n; ++i)
        {
            angles.push_back(kTurn * (i + 0.9 * unit(random)) / n);
            radii.push_back(0.2 + 0.8 * unit(random));
        }
        Points points = Star(angles, radii);
        if (round % 2 && n < 100)
        {
            for (Vec2d& point : points)
                point = Vec2d(std::round(point.x * 4.0), std::round(point.y * 4.0));
            // Rounding may make sides meet: the polygon must stay one that does not touch
            // itself.
            points.erase(std::unique(points.begin(), points.end()), points.end());
            if (points.size() < 3 || geomproc_test::Tangled(points))
                continue;
        }
        EXPECT_TRUE(TilesPolygon(points)) << "round " << round;
    }
}

// Corners listed twice, spikes, parts meeting at a corner, a hub, holes joined to the outline
// by cuts there and back, a corner on a side: the outline touches itself without crossing.
TEST(MonotoneTriangulator, TilesPolygonsThatTouchThemselves)
{
    for (const int32_t n : {20, 100, 20000})
        for (const auto& [name, points] : TouchingShapes(n))
            EXPECT_TRUE(TilesTouchingPolygon(points))
                << name << ", " << points.size() << " corners";
    // Corners standing on a side: a notch from the top whose tip stands on the bottom, and a C
    // whose upper arm's tooth stands on its lower arm.
    EXPECT_TRUE(TilesTouchingPolygon({{0, 0}, {4, 0}, {4, 4}, {3, 4}, {2, 0}, {1, 4}, {0, 4}}));
    EXPECT_TRUE(TilesTouchingPolygon({{0, 0},
                                      {6, 0},
                                      {6, 1},
                                      {1, 1},
                                      {1, 3},
                                      {2.5, 3},
                                      {3, 1},
                                      {3.5, 3},
                                      {5, 3},
                                      {5, 4},
                                      {0, 4}}));
}

TEST(MonotoneTriangulator, LargeCombsAndStars)
{
    EXPECT_TRUE(TilesPolygon(Comb(25000, 50)));
    EXPECT_TRUE(TilesPolygon(RegularStar(100000, 0.3)));
}

// A polygon crossing itself gives no tiling: the sweep gives up or leaves clockwise triangles
// or too many, which the caller refuses. Nothing reads or writes out of bounds.
TEST(MonotoneTriangulator, PolygonsCrossingThemselvesGiveNoTiling)
{
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    MonotoneTriangulator sweep;
    DescribedArrayOf<int32_t> triangles;
    int32_t checked = 0;
    for (int32_t round = 0; round < 300; ++round)
    {
        Points points(size_t(5 + random() % 30));
        for (Vec2d& point : points)
            point = Vec2d(double(random() % 6),
                          unit(random) < 0.5 ? double(random() % 6) : 6.0 * unit(random));
        if (!geomproc_test::Tangled(points))
            continue;
        ++checked;
        if (!sweep.Triangulate(points, triangles) ||
            size_t(triangles.Count()) != 3 * (points.size() - 2))
            continue;
        bool clockwise = false;
        for (int32_t t = 0; t < triangles.Count() && !clockwise; t += 3)
            clockwise = geomproc_test::Orientation(points[size_t(triangles[t])],
                                                   points[size_t(triangles[t + 1])],
                                                   points[size_t(triangles[t + 2])]) < 0.0;
        // All counter-clockwise: then they cover the points the outline winds around.
        if (!clockwise)
        {
            std::vector<Vec4d> polygon, corners;
            for (const Vec2d& point : points)
                polygon.push_back(Vec4d(point.x, point.y, 0.0));
            for (const int32_t corner : triangles)
                corners.push_back(polygon[size_t(corner)]);
            EXPECT_TRUE(geomproc_test::CoversPolygon(polygon, corners)) << "round " << round;
        }
    }
    EXPECT_GT(checked, 200);
}
