// The geometric tests of the polygon triangulator and the small value types they work on.
// The side, triangle and circle tests are exact sign tests on double expressions (no
// tolerance); tolerances enter only the collinearity test of degenerate input and the segment
// crossing test. 2D points are Vec2d; the line tests lift them to z = 0.
#pragma once

#include "foundation/Vec2d.h"

#include <cstdint>

namespace kit
{

// The triangulator's tolerances.
namespace TriangulationTolerance
{
// Collinearity of degenerate input; also the too-short direction of LineParameterOf.
inline constexpr double kDistance = 1e-12;
// Squared lengths at or below it normalise to the zero vector.
inline constexpr double kSquaredLength = 1e-24;
// What the triangulator passes to SegmentIntersection.
inline constexpr double kCrossing = 1e-6;
// A collinear overlap shorter than this (in line-parameter units) may still meet in a point.
inline constexpr double kShortOverlap = 0.001;
// sin^2 of 1e-5 degree: lines closer in direction than that are parallel.
double ParallelThreshold();
} // namespace TriangulationTolerance

struct Vec3d
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Vec3d() = default;
    constexpr Vec3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    constexpr explicit Vec3d(const Vec2d& p) : x(p.x), y(p.y), z(0.0) {}

    Vec3d operator+(const Vec3d& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3d operator-(const Vec3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3d operator*(double s) const { return {x * s, y * s, z * s}; }
    double Dot(const Vec3d& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3d Cross(const Vec3d& o) const
    {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    double LengthSquared() const { return Dot(*this); }
    double Length() const;
    // Divides by the length when its square exceeds 1e-24 (true); otherwise becomes the zero
    // vector (false).
    bool NormalizeOrZero();
};

// A line through origin along direction (not normalised): built from two points, the
// direction being second - first.
struct Line3d
{
    Vec3d origin;
    Vec3d direction;

    static Line3d Through(const Vec3d& first, const Vec3d& second)
    {
        return {first, second - first};
    }
};

// A line whose direction went through NormalizeOrZero; valid is that call's result.
struct UnitLine3d
{
    Vec3d origin;
    Vec3d direction;
    bool valid = false;

    explicit UnitLine3d(const Line3d& line);
};

// An axis-aligned box, empty when minX > maxX.
struct Box2d
{
    double minX = 1.0;
    double minY = 1.0;
    double maxX = -1.0;
    double maxY = -1.0;

    static Box2d Of(const Vec2d& point) { return {point.x, point.y, point.x, point.y}; }
    bool IsEmpty() const { return minX > maxX; }
    // Moves each bound outward to a point strictly beyond it; nothing for an empty box.
    void Extend(const Vec2d& point);
    Vec2d Centre() const { return {(minX + maxX) * 0.5, (minY + maxY) * 0.5}; }
    // 0 when the two points lie beyond one common side of the box (the segment between them
    // cannot meet it); else 1 both inside, 2 one inside, 3 or 4 both outside on different sides.
    int32_t ClipCodes(const Vec2d& p, const Vec2d& q) const;
};

// A closed interval, empty when low > high.
struct Interval1d
{
    double low = 1.0;
    double high = -1.0;

    static Interval1d Of(double value) { return {value, value}; }
    bool IsEmpty() const { return low > high; }
    // Widens to the value; nothing for an empty interval.
    void Extend(double value);
    // True when either interval is empty, else when they overlap by more than -margin
    // (touching ends do not overlap with margin 0).
    bool Overlaps(const Interval1d& other, double margin) const;
};

// Which side of the directed segment p->q the point lies on: 0 collinear, 1 left, 2 right.
// Always evaluated from the lexicographically greater end, so p->q and q->p give opposite
// answers bit for bit.
inline int32_t SideOfSegment(const Vec2d& point, const Vec2d& p, const Vec2d& q)
{
    const bool pGreater = p.x > q.x || (p.x == q.x && p.y > q.y);
    if (pGreater)
    {
        const double d = (q.y - p.y) * (point.x - p.x) - (point.y - p.y) * (q.x - p.x);
        return d > 0.0 ? 2 : d < 0.0 ? 1 : 0;
    }
    const double d = (p.y - q.y) * (point.x - q.x) - (point.y - q.y) * (p.x - q.x);
    return d > 0.0 ? 1 : d < 0.0 ? 2 : 0;
}

// Twice the signed area of the triangle a, b, c: positive when it runs counter-clockwise.
inline double TwiceSignedArea(const Vec2d& a, const Vec2d& b, const Vec2d& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// 1 inside or on the boundary; 2, 3, 4 outside across t0->t1, t1->t2, t2->t0 (outside means
// right of the edge for counter-clockwise, left otherwise); -1 for a zero-area triangle whose
// line holds the point.
int32_t ClassifyPointInTriangle(const Vec2d& point, const Vec2d& t0, const Vec2d& t1,
                                const Vec2d& t2, bool counterClockwise);

// For a, b, t counter-clockwise: positive when m lies inside their circle, 0 on it.
double InCircleValue(const Vec2d& a, const Vec2d& b, const Vec2d& t, const Vec2d& m);

// The distance from the line (|v| from its origin for a zero direction).
double PointLineDistance(const Vec3d& point, const UnitLine3d& line);

// The parameter of the point's foot on the line (0 for a direction shorter than 1e-12), and
// the foot itself.
double LineParameterOf(const Vec3d& point, const Line3d& line, Vec3d* foot = nullptr);

// Where the line meets the plane through planeOrigin with unit normal planeNormal; the line's
// origin when the two are closer to parallel than the threshold.
Vec3d LinePlaneIntersection(const UnitLine3d& line, const Vec3d& planeOrigin,
                            const Vec3d& planeNormal, double threshold);

// The point of second closest to first (for lines in one plane, their intersection);
// parallel (false) when |u1 x u2|^2 < threshold, giving first's origin.
bool LineClosestPoint(const UnitLine3d& first, const UnitLine3d& second, double threshold,
                      Vec3d& point);

// Whether the segments a->b and p->q meet, with the tolerance. parameter is the meeting
// parameter on a->b (-1 when none); hasPoint tells whether they meet in one point, which is
// point. A collinear overlap of 0.001 or more meets without a point.
struct SegmentMeeting
{
    double parameter = -1.0;
    Vec2d point;
    bool hasPoint = false;
};
bool SegmentIntersection(const Vec2d& a, const Vec2d& b, const Vec2d& p, const Vec2d& q,
                         double tolerance, SegmentMeeting& meeting);

} // namespace kit
