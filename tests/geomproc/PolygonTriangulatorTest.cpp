#include "geomproc/PolygonTriangulator.h"
#include "geomproc/QuadTriangulator.h"

#include "geomproc/PolygonShapes.h"
#include "support/FailingHeap.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace kit;
using kit_test::FailingHeap;

namespace
{

using Points = std::vector<Vec2d>;
using Triangles = std::vector<std::vector<int32_t>>;

struct Loops
{
    std::vector<int32_t> indices;
    std::vector<int32_t> lengths;
};

// The single loop 0, 1, ..., n - 1, 0.
Loops PolygonLoop(size_t n)
{
    Loops loops;
    for (size_t i = 0; i < n; ++i)
        loops.indices.push_back(int32_t(i));
    loops.indices.push_back(0);
    loops.lengths.push_back(int32_t(n + 1));
    return loops;
}

Triangles Split(const DescribedArrayOf<int32_t>& output)
{
    Triangles triangles;
    for (int32_t i = 0; i + 2 < output.Count(); i += 3)
        triangles.push_back({output[i], output[i + 1], output[i + 2]});
    return triangles;
}

struct Result
{
    bool ok;
    Triangles triangles;
    bool operator==(const Result& other) const = default;
};

Result Triangulate(PolygonTriangulator& triangulator, const Points& points, const Loops& loops)
{
    DescribedArrayOf<int32_t> output;
    const bool ok = triangulator.Triangulate2D(points, int32_t(points.size()), loops.indices,
                                               loops.lengths, output);
    return {ok, Split(output)};
}

Result Triangulate(const Points& points, const Loops& loops)
{
    PolygonTriangulator triangulator;
    return Triangulate(triangulator, points, loops);
}

Result Triangulate(const Points& points)
{
    return Triangulate(points, PolygonLoop(points.size()));
}

// Random polygons of the kinds meshes hold and some they should not: star-shaped ones, ones
// on a small integer grid (exact ties), regular ones (co-circular corners), self-crossing
// ones and clockwise ones.
Points RandomPolygon(std::mt19937_64& random)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int32_t sizes[] = {4, 5, 6, 7, 8, 11, 16};
    const int32_t n = sizes[random() % 7];
    const int32_t kind = int32_t(random() % 5);
    std::vector<double> angles;
    for (int32_t i = 0; i < n; ++i)
        angles.push_back(kind == 2 ? 6.283185307179586 * i / n : unit(random) * 6.283185307179586);
    std::sort(angles.begin(), angles.end());
    if (kind == 4)
        std::reverse(angles.begin(), angles.end());
    Points points;
    for (int32_t i = 0; i < n; ++i)
    {
        const double radius = kind == 2 ? 2.0 : 0.3 + unit(random);
        Vec2d point(radius * std::cos(angles[size_t(i)]), radius * std::sin(angles[size_t(i)]));
        if (kind == 1)
            point = Vec2d(std::round(point.x * 3.0), std::round(point.y * 3.0));
        if (kind == 3)
            point = Vec2d(unit(random), unit(random));
        points.push_back(point);
    }
    return points;
}

// Quads as meshes give them, and the other kinds the replay must decline or match: kinds 4 to 7
// are degenerate or nearly so, or at the far ends of the number range.
Points RandomQuad(std::mt19937_64& random, int32_t kind)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Points points(4);
    switch (kind)
    {
    case 0: // convex, counter-clockwise, any shape, size and place
    {
        double angles[4];
        for (double& angle : angles)
            angle = unit(random) * 6.283185307179586;
        std::sort(angles, angles + 4);
        const double sx = 0.01 + 10.0 * unit(random), sy = 0.01 + 10.0 * unit(random);
        const double turn = unit(random) * 6.3;
        const Vec2d origin(200.0 * unit(random) - 100.0, 200.0 * unit(random) - 100.0);
        for (int32_t i = 0; i < 4; ++i)
        {
            const double x = std::cos(angles[i]) * sx, y = std::sin(angles[i]) * sy;
            points[size_t(i)] = origin + Vec2d(x * std::cos(turn) - y * std::sin(turn),
                                               x * std::sin(turn) + y * std::cos(turn));
        }
        break;
    }
    case 1: // rectangles and near-rectangles, co-circular or nearly
    {
        const double w = 1.0 + 3.0 * unit(random), h = 1.0 + 3.0 * unit(random);
        const double e = random() % 2 ? 1e-9 : 0.0;
        points = {{0, 0}, {w, e * unit(random)}, {w + e * unit(random), h}, {e * unit(random), h}};
        break;
    }
    case 2: // anything
        for (Vec2d& point : points)
            point = Vec2d(unit(random), unit(random));
        break;
    case 3: // a small integer grid
        for (Vec2d& point : points)
            point = Vec2d(double(random() % 4), double(random() % 4));
        break;
    case 4: // along a line, off it by around the collinearity tolerance
    {
        const Vec2d start(unit(random), unit(random));
        const Vec2d direction(std::cos(unit(random) * 6.3), std::sin(unit(random) * 6.3));
        const double off = std::pow(10.0, -14.0 + 5.0 * unit(random));
        for (Vec2d& point : points)
            point = start + direction * (4.0 * unit(random)) +
                    Vec2d(-direction.y, direction.x) * (off * (unit(random) - 0.5));
        break;
    }
    case 5: // a convex quad with one corner repeated
        points = RandomQuad(random, 0);
        points[size_t(random() % 4)] = points[size_t(random() % 4)];
        break;
    default: // a convex quad scaled far down or up, or thinned nearly to a segment
    {
        points = RandomQuad(random, 0);
        const double scale = std::pow(10.0, -150.0 + 300.0 * unit(random));
        const double thin = random() % 2 ? 1.0 : std::pow(10.0, -16.0 * unit(random));
        for (Vec2d& point : points)
            point = Vec2d(point.x * scale, point.y * scale * thin);
        break;
    }
    }
    return points;
}

} // namespace

TEST(PolygonTriangulator, DegenerateInputGivesNoTriangle)
{
    const struct
    {
        const char* name;
        Points points;
        Result expected;
    } cases[] = {
        {"no point", {}, {true, {}}},
        {"two points", {{0, 0}, {1, 1}}, {true, {}}},
        {"two distinct points", {{0, 0}, {1, 0}, {0, 0}, {1, 0}}, {true, {}}},
        {"within 1e-12 of a line", {{0, 0}, {1, 1e-13}, {2, 0}, {3, -1e-13}, {1.5, 0}}, {true, {}}},
        // One point 2e-12 off the line: a triangulation is attempted, and fails.
        {"just off a line", {{0, 0}, {1, 0}, {2, 2e-12}, {3, 0}}, {false, {}}},
        // Three points are a triangle, whatever their shape.
        {"three collinear points", {{0, 0}, {1, 0}, {2, 0}}, {true, {{0, 1, 2}}}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Triangulate(test.points), test.expected) << test.name;
}

TEST(PolygonTriangulator, InsertionOrder)
{
    const auto order = [](int32_t start, int32_t count)
    {
        InsertionOrder insertion(start, count);
        std::vector<int32_t> indices;
        for (int32_t index = insertion.Next(); index >= 0; index = insertion.Next())
            indices.push_back(index);
        return indices;
    };
    EXPECT_EQ(order(12, 12), (std::vector<int32_t>{0, 5, 10, 1, 2, 3, 4, 6, 7, 8, 9, 11}));
    EXPECT_EQ(order(7, 12), (std::vector<int32_t>{7, 8, 9, 10, 11, 0, 5, 1, 2, 3, 4, 6}));
    EXPECT_EQ(order(0, 3), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(order(4, 4), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST(PolygonTriangulator, ExpectedTriangles)
{
    const struct
    {
        const char* name;
        Points points;
        Loops loops;
        Result expected;
    } cases[] = {
        {"convex",
         {{0, 0}, {2, 0}, {3, 1}, {2, 2.5}, {0, 2}, {-1, 1}},
         PolygonLoop(6),
         {true, {{3, 1, 2}, {0, 4, 5}, {1, 4, 0}, {4, 1, 3}}}},
        {"concave",
         {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}},
         PolygonLoop(6),
         {true, {{1, 3, 0}, {3, 1, 2}, {3, 4, 5}, {5, 0, 3}}}},
        {"notched pentagon",
         {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}},
         PolygonLoop(5),
         {true, {{3, 4, 0}, {0, 1, 3}, {1, 2, 3}}}},
        // A clockwise inner loop cuts a hole.
        {"holed",
         {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {2, 2}, {2, 4}, {4, 4}, {4, 2}},
         {{0, 1, 2, 3, 0, 4, 5, 6, 7, 4}, {5, 5}},
         {true,
          {{3, 0, 5},
           {2, 5, 6},
           {2, 3, 5},
           {5, 0, 4},
           {0, 1, 4},
           {1, 2, 6},
           {4, 1, 7},
           {1, 6, 7}}}},
        // Clockwise, the loop loses its inside.
        {"clockwise", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, PolygonLoop(4), {false, {}}},
        // An open loop forces its edges but deletes nothing: the notch is written too.
        {"open loop",
         {{0, 0}, {4, 0}, {4, 3}, {2, 1}, {0, 3}},
         {{0, 1, 2, 3, 4}, {5}},
         {true, {{2, 4, 3}, {3, 4, 0}, {0, 1, 3}, {1, 2, 3}}}},
        // The edge 0 -> 2 runs through point 1: it is skipped, and so are corners 0 and 2 in
        // the exterior removal.
        {"edge through a point",
         {{0, 0}, {2, 0}, {4, 0}, {4, 3}, {0, 3}},
         {{0, 2, 3, 4, 0}, {5}},
         {true, {{4, 1, 3}, {1, 4, 0}, {3, 1, 2}}}},
        // A two-entry loop forces one inner edge.
        {"two-entry loop",
         {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {1, 1}, {2, 2}},
         {{0, 1, 2, 3, 0, 4, 5}, {5, 2}},
         {true, {{5, 3, 4}, {1, 2, 5}, {1, 4, 0}, {2, 3, 5}, {3, 0, 4}, {4, 1, 5}}}},
        {"loop naming a missing point",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         {{0, 1, 7, 3, 0}, {5}},
         {false, {}}},
        {"loop longer than its entries",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         {{0, 1, 2, 3, 0}, {6}},
         {false, {}}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Triangulate(test.points, test.loops), test.expected) << test.name;
}

TEST(PolygonTriangulator, ReusedTriangulatorGivesTheFreshResult)
{
    std::mt19937_64 random(11);
    std::vector<Points> polygons;
    for (int32_t i = 0; i < 2000; ++i)
        polygons.push_back(RandomPolygon(random));
    // One triangulator takes the polygons forwards, another backwards; a few take a fresh one
    // (three 1 MiB pools each).
    std::vector<Result> forwards;
    PolygonTriangulator first;
    for (const Points& points : polygons)
        forwards.push_back(Triangulate(first, points, PolygonLoop(points.size())));
    PolygonTriangulator second;
    int32_t triangulated = 0;
    for (size_t i = polygons.size(); i-- > 0;)
    {
        const Points& points = polygons[i];
        ASSERT_EQ(Triangulate(second, points, PolygonLoop(points.size())), forwards[i]) << i;
        if (i % 40 == 0)
        {
            ASSERT_EQ(Triangulate(points), forwards[i]) << i;
        }
        // Only input points, never the super triangle's corners.
        for (const auto& triangle : forwards[i].triangles)
            for (const int32_t corner : triangle)
                ASSERT_TRUE(corner >= 0 && corner < int32_t(points.size()));
        triangulated += !forwards[i].triangles.empty();
    }
    EXPECT_GT(triangulated, 1500);
}

TEST(QuadTriangulator, ReplayGivesThePolygonTriangulatorsTriangles)
{
    std::mt19937_64 random(5);
    PolygonTriangulator triangulator;
    QuadTriangulator replay;
    int32_t replayed[8] = {};
    for (int32_t i = 0; i < 80000; ++i)
    {
        const int32_t kind = i % 8;
        const Points points = RandomQuad(random, kind);
        int32_t quad[6];
        const bool covered = replay.Triangulate(points.data(), quad);
        const Result full = Triangulate(triangulator, points, PolygonLoop(4));
        DescribedArrayOf<int32_t> output;
        const bool ok = triangulator.TriangulatePolygon(points, output);
        ASSERT_EQ((Result{ok, Split(output)}), full) << "quad " << i;
        if (covered)
        {
            ++replayed[kind];
            ASSERT_EQ(full,
                      (Result{true, {{quad[0], quad[1], quad[2]}, {quad[3], quad[4], quad[5]}}}))
                << "quad " << i;
        }
    }
    // Convex and rectangular quads are nearly always replayed.
    EXPECT_GT(replayed[0], 8000);
    EXPECT_EQ(replayed[1], 10000);
}

// Each side of a comb's base and teeth, forced in, crosses a good part of the triangulation:
// the work would grow as n^2. The run gives up within its budget instead, which grows as
// n log n: so do sawtooths, staircase wedges and regular stars in a tilted plane (squeezed in
// one direction) of a few thousand corners, which would take ten to a hundred times that. A
// wobbly outline or a regular star of as many corners stays well within it, and a comb of a
// hundred teeth within the least budget.
TEST(PolygonTriangulator, GivesUpWhereConstraintsWouldTakeQuadraticTime)
{
    const Points comb = geomproc_test::Comb(8000);
    Points wobbly;
    for (size_t i = 0; i < comb.size(); ++i)
    {
        const double angle = 6.283185307179586 * double(i) / double(comb.size());
        const double radius = 1.0 + 0.25 * std::sin(5.0 * angle) + 0.01 * std::sin(300.0 * angle);
        wobbly.push_back(Vec2d(radius * std::cos(angle), radius * std::sin(angle)));
    }
    Points squeezedStar = geomproc_test::RegularStar(2000, 0.3);
    for (Vec2d& point : squeezedStar)
        point.y *= std::sqrt(0.5);
    const struct
    {
        const char* name;
        Points points;
        bool triangulated;
    } cases[] = {
        {"comb of 8000 teeth", comb, false},
        {"comb of 500 teeth", geomproc_test::Comb(500), false},
        {"sawtooth of 1000 teeth", geomproc_test::Sawtooth(1000), false},
        {"staircase wedge of 2500 steps", geomproc_test::StaircaseWedge(2500), false},
        {"squeezed star of 2000 corners", squeezedStar, false},
        {"wobbly outline", wobbly, true},
        {"regular star of 2000 corners", geomproc_test::RegularStar(2000, 0.3), true},
        {"comb of 100 teeth", geomproc_test::Comb(100), true},
    };
    PolygonTriangulator triangulator;
    DescribedArrayOf<int32_t> triangles;
    for (const auto& test : cases)
    {
        EXPECT_EQ(triangulator.TriangulatePolygon(test.points, triangles), test.triangulated)
            << test.name;
        EXPECT_EQ(triangles.Count(), test.triangulated ? 3 * (int32_t(test.points.size()) - 2) : 0)
            << test.name;
    }
}

TEST(PolygonTriangulator, FailedAllocationsEndTheRunCleanly)
{
    const Points holed = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {2, 2}, {2, 4}, {4, 4}, {4, 2}};
    const Loops loops = {{0, 1, 2, 3, 0, 4, 5, 6, 7, 4}, {5, 5}};
    const Result expected = Triangulate(holed, loops);
    ASSERT_TRUE(expected.ok);
    bool refused = false, passed = false;
    for (long granted = 0; granted < 40 && !passed; ++granted)
    {
        PolygonTriangulator triangulator;
        Result result;
        {
            FailingHeap failing = FailingHeap::GrantFirst(granted);
            result = Triangulate(triangulator, holed, loops);
            refused = refused || failing.Refused();
            passed = !failing.Refused();
        }
        EXPECT_TRUE(result == expected || result == (Result{false, {}})) << granted;
        // The same triangulator works again once memory is there.
        EXPECT_EQ(Triangulate(triangulator, holed, loops), expected) << granted;
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(passed);
}

namespace
{

// A concave arc closed by two far corners (long flip chains), and a long edge with a shallow
// chain of corners just above it (a deep re-triangulation).
Points DeepLegalization()
{
    Points points;
    const int32_t n = 20000;
    for (int32_t i = 0; i < n; ++i)
    {
        const double x = -1.0 + 2.0 * i / (n - 1);
        points.push_back({x, 1.0 - x * x});
    }
    points.push_back({1, 2});
    points.push_back({-1, 2});
    return points;
}

Points DeepRetriangulation()
{
    const int32_t n = 4000;
    Points points = {{0, 0}, {double(n + 1), 0}};
    for (int32_t i = n; i >= 1; --i)
        points.push_back({double(i), 1e-3 * i});
    return points;
}

struct SmallStackRun
{
    Points points;
    bool ok = false;
    int32_t triangles = 0;
};

void* TriangulateOnThisStack(void* argument)
{
    auto* run = static_cast<SmallStackRun*>(argument);
    // Both polygons take far more steps than their size allows a run that may give up.
    PolygonTriangulator triangulator(256);
    DescribedArrayOf<int32_t> output;
    run->ok = triangulator.TriangulatePolygon(run->points, output);
    run->triangles = output.Count() / 3;
    return nullptr;
}

} // namespace

// Recursing per flip, or per face of the region a constraint crosses, would nest thousands of
// calls for these polygons, more than a 128 KiB stack holds.
TEST(PolygonTriangulatorDepth, LargePolygonsNeedNoDeepStack)
{
    for (Points (*make)() : {DeepLegalization, DeepRetriangulation})
    {
        SmallStackRun run{make()};
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, 128 * 1024);
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attributes, TriangulateOnThisStack, &run), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
        EXPECT_TRUE(run.ok);
        EXPECT_EQ(run.triangles, int32_t(run.points.size()) - 2);
    }
}
