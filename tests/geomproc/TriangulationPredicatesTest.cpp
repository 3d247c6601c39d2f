/*
 * Checks the geometric predicates the triangulator relies on. These are the side of a point
 * against a directed segment, the classification of a point against a triangle, the in-circle
 * sign, segment intersection with a tolerance, line and vector helpers, box clip codes and
 * interval overlap. Each test feeds hand-built cases with known answers, plus one randomized run
 * that probes rounding near collinearity.
 */
#include "geomproc/TriangulationPredicates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace kit;

namespace
{
// Reversing a segment swaps left (1) and right (2) while leaving collinear (0) alone: 3 - 1 = 2
// and 3 - 2 = 1.
int32_t Mirror(int32_t side)
{
    return side == 0 ? 0 : 3 - side;
}
} // namespace

TEST(TriangulationPredicates, SideOfSegmentIsTheSameExpressionBothWays)
{
    // As these three cases show, a point left of (0,0)->(1,0) gives 1, a point to the right gives
    // 2, and a point on the line, even beyond the segment's end, gives 0.
    EXPECT_EQ(SideOfSegment({0, 1}, {0, 0}, {1, 0}), 1);
    EXPECT_EQ(SideOfSegment({0, -1}, {0, 0}, {1, 0}), 2);
    EXPECT_EQ(SideOfSegment({2, 0}, {0, 0}, {1, 0}), 0);
    // Nearly collinear points, where evaluating from the other end would round differently.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    int32_t collinear = 0;
    for (int32_t i = 0; i < 20000; ++i)
    {
        // Each x spans 1e3 while each y stays within 1, giving long, shallow segments, and t in
        // [-3, 3] places points before, on and beyond them. Odd i lie on the line up to rounding,
        // while even i are lifted by 1e-13.
        const Vec2d p(unit(random) * 1e3, unit(random));
        const Vec2d q(unit(random) * 1e3, unit(random));
        const double t = unit(random) * 3.0;
        const Vec2d point = p + (q - p) * t + Vec2d(0.0, i % 2 ? 0.0 : 1e-13);
        const int32_t forward = SideOfSegment(point, p, q);
        // The reversed query must give exactly the mirrored side, which holds only if both orders
        // evaluate the same expression.
        EXPECT_EQ(SideOfSegment(point, q, p), Mirror(forward));
        collinear += forward == 0;
    }
    // At least one sample must land exactly on the line, so the 0 result is exercised.
    EXPECT_GT(collinear, 0);
}

TEST(TriangulationPredicates, PointInTriangle)
{
    // `a`, `b`, `c` run counterclockwise. In these cases 1 means inside or on the boundary, and 2,
    // 3 and 4 mean outside edge ab, bc and ca respectively.
    const Vec2d a(0, 0), b(4, 0), c(0, 4);
    const struct
    {
        Vec2d point;
        int32_t expected;
    } cases[] = {
        {{1, 1}, 1},  {{2, 0}, 1}, {{2, 2}, 1},  {{0, 2}, 1}, // inside, on each edge
        {{0, 0}, 1},  {{4, 0}, 1},                            // corners
        {{1, -1}, 2}, {{3, 3}, 3}, {{-1, 1}, 4},              // outside each edge
        {{5, -1}, 2},                                         // beyond a corner: first edge
    };
    for (const auto& test : cases)
        EXPECT_EQ(ClassifyPointInTriangle(test.point, a, b, c, true), test.expected)
            << test.point.x << ", " << test.point.y;
    // Clockwise triangles count outside on the left.
    EXPECT_EQ(ClassifyPointInTriangle({1, 1}, a, c, b, false), 1);
    // With the order `a`, `c`, `b`, the third edge is b->a along y = 0, so (1,-1) falls outside it
    // and gives 4.
    EXPECT_EQ(ClassifyPointInTriangle({1, -1}, a, c, b, false), 4);
    // A zero-area triangle: on its line -1, beside it outside.
    EXPECT_EQ(ClassifyPointInTriangle({1, 1}, {0, 0}, {2, 2}, {3, 3}, true), -1);
    // A collinear triangle gives -1 for any point on its line, even past its ends, as with (5,5).
    EXPECT_EQ(ClassifyPointInTriangle({5, 5}, {0, 0}, {2, 2}, {3, 3}, true), -1);
    EXPECT_NE(ClassifyPointInTriangle({1, 0}, {0, 0}, {2, 2}, {3, 3}, true), -1);
}

TEST(TriangulationPredicates, InCircle)
{
    // `a`, `b` and `t` lie counterclockwise on the unit circle. The value is positive inside the
    // circle (origin), negative outside (2,2), and exactly zero on it (0,-1), as it is for the
    // four corners of a square.
    const Vec2d a(1, 0), b(0, 1), t(-1, 0);
    EXPECT_GT(InCircleValue(a, b, t, {0, 0}), 0.0);
    EXPECT_LT(InCircleValue(a, b, t, {2, 2}), 0.0);
    EXPECT_EQ(InCircleValue(a, b, t, {0, -1}), 0.0); // co-circular
    EXPECT_EQ(InCircleValue({0, 0}, {2, 0}, {2, 2}, {0, 2}), 0.0);
}

TEST(TriangulationPredicates, SegmentIntersection)
{
    const double tolerance = TriangulationTolerance::kCrossing;
    const struct
    {
        const char* name;
        Vec2d a, b, p, q;
        bool meets;
        bool hasPoint;
        double parameter;
    } cases[] = {
        {"cross", {0, 0}, {2, 0}, {1, -1}, {1, 1}, true, true, 0.5},
        {"meet at an end", {0, 0}, {1, 0}, {1, 0}, {1, 1}, true, true, 1.0},
        {"end within the tolerance",
         {0, 0},
         {1, 0},
         {1 + 5e-7, 0.5},
         {1 + 5e-7, 1},
         false,
         true,
         -1.0},
        {"apart", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false, true, -1.0},
        {"collinear overlap", {0, 0}, {1, 0}, {0.5, 0}, {2, 0}, true, false, 0.5},
        {"collinear, ends touching", {0, 0}, {1, 0}, {1, 0}, {2, 0}, false, false, -1.0},
        {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false, false, -1.0},
        {"zero length", {0, 0}, {0, 0}, {0, -1}, {0, 1}, false, false, -1.0},
        // Lines crossing at (0, 0) at 1e-7 and 2e-7 radians (1e-5 degree is 1.745e-7).
        {"parallel", {0, 0}, {1, 0}, {-1e7, -1}, {1e7, 1}, false, false, -1.0},
        {"just not parallel", {0, 0}, {1, 0}, {-5e6, -1}, {5e6, 1}, true, true, 0.0},
    };
    for (const auto& test : cases)
    {
        SegmentMeeting meeting;
        EXPECT_EQ(SegmentIntersection(test.a, test.b, test.p, test.q, tolerance, meeting),
                  test.meets)
            << test.name;
        EXPECT_EQ(meeting.hasPoint, test.hasPoint) << test.name;
        // `parameter` is the meeting's position along a-b, with 0 at a and 1 at b, and it is -1
        // where nothing is met. For the collinear overlap it is 0.5, where p starts.
        EXPECT_NEAR(meeting.parameter, test.parameter, 1e-9) << test.name;
    }
}

TEST(TriangulationPredicates, LinesAndVectors)
{
    Vec3d tiny(1e-12, 0, 0);
    // Length 1e-12 is too short to normalize and the vector is zeroed, while 2e-12 still
    // normalizes to a unit vector.
    EXPECT_FALSE(tiny.NormalizeOrZero());
    EXPECT_EQ(tiny.x, 0.0);
    Vec3d small(0, 2e-12, 0);
    EXPECT_TRUE(small.NormalizeOrZero());
    EXPECT_EQ(small.y, 1.0);

    const UnitLine3d line(Line3d::Through({1, 1, 0}, {3, 1, 0}));
    EXPECT_TRUE(line.valid);
    EXPECT_DOUBLE_EQ(PointLineDistance({2, 4, 0}, line), 3.0);
    const UnitLine3d point(Line3d::Through({1, 1, 0}, {1, 1, 0}));
    EXPECT_FALSE(point.valid);
    // A degenerate line is marked invalid, and the distance falls back to the distance from its
    // point: (4,5) to (1,1) is the 3-4-5 triangle, giving 5.
    EXPECT_DOUBLE_EQ(PointLineDistance({4, 5, 0}, point), 5.0);

    Vec3d foot;
    // (2,5) projects onto x = 2 of the segment (0,0)-(4,0), and 2 / 4 = 0.5.
    EXPECT_DOUBLE_EQ(LineParameterOf({2, 5, 0}, Line3d::Through({0, 0, 0}, {4, 0, 0}), &foot), 0.5);
    EXPECT_EQ(foot.x, 2.0);
    EXPECT_EQ(foot.y, 0.0);
    // A zero-length line gives parameter 0.
    EXPECT_EQ(LineParameterOf({2, 5, 0}, Line3d::Through({1, 1, 0}, {1, 1, 0})), 0.0);

    Vec3d crossing;
    // The diagonals of the square (0,0)-(2,2) meet at (1,1).
    EXPECT_TRUE(LineClosestPoint(UnitLine3d(Line3d::Through({0, 0, 0}, {2, 2, 0})),
                                 UnitLine3d(Line3d::Through({0, 2, 0}, {2, 0, 0})), 1e-14,
                                 crossing));
    EXPECT_NEAR(crossing.x, 1.0, 1e-12);
    EXPECT_NEAR(crossing.y, 1.0, 1e-12);
}

TEST(TriangulationPredicates, BoxesAndIntervals)
{
    Box2d box = Box2d::Of({0, 0});
    box.Extend({2, 1});
    EXPECT_EQ(box.Centre().x, 1.0);
    EXPECT_EQ(box.Centre().y, 0.5);
    // The box is (0,0)-(2,1). From these cases: 1 means both ends inside, 2 one end inside, 3 both
    // ends outside with the segment crossing the box, and 4 ends in different outside regions with
    // the segment missing the box.
    EXPECT_EQ(box.ClipCodes({1, 0.5}, {0.5, 0.5}), 1);
    EXPECT_EQ(box.ClipCodes({1, 0.5}, {5, 0.5}), 2);
    EXPECT_EQ(box.ClipCodes({-1, 0.5}, {5, 0.5}), 3);
    EXPECT_EQ(box.ClipCodes({-1, 0.5}, {1, 5}), 4);
    EXPECT_EQ(box.ClipCodes({-1, -1}, {-2, 5}), 0); // both left of the box
    EXPECT_EQ(box.ClipCodes({3, 2}, {5, 5}), 0);    // both beyond its top right

    Box2d empty;
    empty.Extend({1, 1});
    // A default box stays empty after `Extend`, so a box must start from `Of` to grow.
    EXPECT_TRUE(empty.IsEmpty());

    Interval1d interval = Interval1d::Of(1.0);
    interval.Extend(3.0);
    // Over [1, 3], intervals that only touch count as overlapping only when a tolerance is given;
    // an empty interval always counts as overlapping.
    EXPECT_TRUE(interval.Overlaps({2.0, 5.0}, 0.0));
    EXPECT_FALSE(interval.Overlaps({3.0, 5.0}, 0.0)); // touching ends
    EXPECT_TRUE(interval.Overlaps({3.0, 5.0}, 0.1));
    EXPECT_TRUE(interval.Overlaps(Interval1d(), 0.0)); // empty
}
