/*
 * Tolerances and predicates for 2D triangulation, with 3D lines used to intersect segments.
 * UnitLine3d holds a direction that NormalizeOrZero makes unit or zero, with a valid flag.
 * SegmentIntersection lifts both segments to 3D and treats the collinear case through foot points
 * and parameters on the first segment. Otherwise it finds the crossing through LineClosestPoint
 * and accepts it when both parameters lie on their segments or within tolerance of an end.
 */
#include "geomproc/TriangulationPredicates.h"

#include <algorithm>
#include <cmath>

namespace kit
{

double TriangulationTolerance::ParallelThreshold()
{
    // Computed once, on the first call. It is compared with the squared length of the cross
    // product of two unit directions, which is the squared sine of their angle.
    static const double threshold = []
    {
        const double sine = std::sin(1.7453292519943297e-7); // 1e-5 degree
        return sine * sine;
    }();
    return threshold;
}

double Vec3d::Length() const
{
    return std::sqrt(LengthSquared());
}

bool Vec3d::NormalizeOrZero()
{
    const double squared = x * x + y * y + z * z;
    // A vector at or below kSquaredLength becomes exactly zero rather than being divided by a
    // near-zero length.
    if (squared > TriangulationTolerance::kSquaredLength)
    {
        const double length = std::sqrt(squared);
        x /= length;
        y /= length;
        z /= length;
        return true;
    }
    x = y = z = 0.0;
    return false;
}

UnitLine3d::UnitLine3d(const Line3d& line) : origin(line.origin), direction(line.direction)
{
    valid = direction.NormalizeOrZero();
}

void Box2d::Extend(const Vec2d& point)
{
    if (IsEmpty())
        return;
    if (point.x < minX)
        minX = point.x;
    if (point.x > maxX)
        maxX = point.x;
    if (point.y < minY)
        minY = point.y;
    if (point.y > maxY)
        maxY = point.y;
}

// Outcodes per point: 1 left, 2 right, 4 below, 8 above. The result is 0 when both points lie
// beyond one side, 1 when both are inside, 2 when exactly one is inside, and otherwise 3 or 4.
int32_t Box2d::ClipCodes(const Vec2d& p, const Vec2d& q) const
{
    const auto code = [this](const Vec2d& point)
    {
        const int32_t horizontal = point.x < minX ? 1 : point.x > maxX ? 2 : 0;
        const int32_t vertical = point.y < minY ? 4 : point.y > maxY ? 8 : 0;
        return horizontal + vertical;
    };
    const int32_t codeP = code(p);
    const int32_t codeQ = code(q);
    // For example, codes 1 (left) and 5 (left and below) share bit 1, so the segment misses the
    // box.
    if ((codeP & codeQ) != 0)
        return 0;
    if (codeP == 0 && codeQ == 0)
        return 1;
    if (codeP == 0 || codeQ == 0)
        return 2;
    // Opposite sides of one axis only, or sides of both axes.
    return (codeP | codeQ) == 3 || (codeP | codeQ) == 12 ? 3 : 4;
}

void Interval1d::Extend(double value)
{
    if (IsEmpty())
        return;
    low = std::min(low, value);
    high = std::max(high, value);
}

bool Interval1d::Overlaps(const Interval1d& other, double margin) const
{
    // An empty interval counts as overlapping anything. With margin 0 the test is strict: [0, 1]
    // and [1, 2] do not overlap.
    if (IsEmpty() || other.IsEmpty())
        return true;
    return other.high > low - margin && other.low < high + margin;
}

int32_t ClassifyPointInTriangle(const Vec2d& point, const Vec2d& t0, const Vec2d& t1,
                                const Vec2d& t2, bool counterClockwise)
{
    // Which SideOfSegment value means outside depends on the winding. The result is 2, 3 or 4 for
    // the first edge (t0t1, t1t2, t2t0) with the point outside; -1 when the point is on all three
    // edge lines; otherwise 1.
    const int32_t outside = counterClockwise ? 2 : 1;
    const int32_t side0 = SideOfSegment(point, t0, t1);
    if (side0 == outside)
        return 2;
    const int32_t side1 = SideOfSegment(point, t1, t2);
    if (side1 == outside)
        return 3;
    const int32_t side2 = SideOfSegment(point, t2, t0);
    if (side2 == outside)
        return 4;
    return side0 == 0 && side1 == 0 && side2 == 0 ? -1 : 1;
}

double InCircleValue(const Vec2d& a, const Vec2d& b, const Vec2d& t, const Vec2d& m)
{
    const Vec2d da = a - m;
    const Vec2d db = b - m;
    const Vec2d dc = t - m;
    const double squaredA = da.y * da.y + da.x * da.x;
    const double squaredB = db.y * db.y + db.x * db.x;
    const double squaredC = dc.y * dc.y + dc.x * dc.x;
    // Expanded 3x3 determinant of a, b and t taken relative to m, with squared lengths in the last
    // column. Zero means the four points are cocircular; the sign, read with the orientation of a,
    // b, t, tells on which side of their circle m lies.
    return squaredB * (dc.x * da.y - dc.y * da.x) + (dc.y * db.x - dc.x * db.y) * squaredA +
           squaredC * (db.y * da.x - db.x * da.y);
}

double PointLineDistance(const Vec3d& point, const UnitLine3d& line)
{
    const Vec3d v = point - line.origin;
    return (v - line.direction * v.Dot(line.direction)).Length();
}

double LineParameterOf(const Vec3d& point, const Line3d& line, Vec3d* foot)
{
    double parameter = 0.0;
    // The parameter is in units of the unnormalised direction, so 1 is origin + direction. A
    // direction shorter than kDistance gives parameter 0 and the origin as foot.
    if (line.direction.Length() >= TriangulationTolerance::kDistance)
        parameter = (point - line.origin).Dot(line.direction) / line.direction.LengthSquared();
    if (foot)
        *foot = line.origin + line.direction * parameter;
    return parameter;
}

Vec3d LinePlaneIntersection(const UnitLine3d& line, const Vec3d& planeOrigin,
                            const Vec3d& planeNormal, double threshold)
{
    const double w = line.direction.Dot(planeNormal);
    // A direction nearly parallel to the plane returns the line origin.
    if (std::fabs(w) < threshold)
        return line.origin;
    const double t = planeNormal.Dot(planeOrigin - line.origin) / w;
    return line.origin + line.direction * t;
}

bool LineClosestPoint(const UnitLine3d& first, const UnitLine3d& second, double threshold,
                      Vec3d& point)
{
    const Vec3d normal = first.direction.Cross(second.direction);
    if (normal.LengthSquared() < threshold)
    {
        point = first.origin;
        return false;
    }
    // The plane that holds the first line and is perpendicular to the common normal.
    Vec3d planeNormal = normal.Cross(first.direction);
    planeNormal.NormalizeOrZero();
    // The result lies on the second line, at its closest approach to the first.
    point = LinePlaneIntersection(second, first.origin, planeNormal, threshold);
    return true;
}

namespace
{

// Within the tolerance of the end in x and in y.
bool NearEnd(const Vec3d& point, const Vec3d& end, double tolerance)
{
    return std::fabs(point.x - end.x) < tolerance && std::fabs(point.y - end.y) < tolerance;
}

// A parameter in [0, 1], or just beyond an end whose point lies within the tolerance.
bool AcceptableParameter(double parameter, const Vec3d& point, const Vec3d& start, const Vec3d& end,
                         double tolerance)
{
    if (parameter >= 0.0 && parameter <= 1.0)
        return true;
    return parameter < 0.0 ? NearEnd(point, start, tolerance) : NearEnd(point, end, tolerance);
}

} // namespace

bool SegmentIntersection(const Vec2d& a2, const Vec2d& b2, const Vec2d& p2, const Vec2d& q2,
                         double tolerance, SegmentMeeting& meeting)
{
    meeting = SegmentMeeting();
    const Vec3d a(a2), b(b2), p(p2), q(q2);
    const Line3d first = Line3d::Through(a, b);
    const Line3d second = Line3d::Through(p, q);
    const UnitLine3d unitFirst(first);
    const UnitLine3d unitSecond(second);
    // Refuses segments whose direction is too short to normalise.
    if (!unitFirst.valid || !unitSecond.valid)
        return false;

    Vec3d footP, footQ;
    const double tP = LineParameterOf(p, first, &footP);
    const double tQ = LineParameterOf(q, first, &footQ);
    const double squaredTolerance = tolerance * tolerance;
    // Both ends of the second segment within tolerance of the first line means the segments are
    // collinear.
    if ((p - footP).LengthSquared() < squaredTolerance &&
        (q - footQ).LengthSquared() < squaredTolerance)
    {
        // Collinear: an overlap; a very short one may still be a single point.
        const Interval1d span{std::min(tP, tQ), std::max(tP, tQ)};
        if (!span.Overlaps(Interval1d{0.0, 1.0}, 0.0))
            return false;
        // The overlap is clamped to the first segment's [0, 1]; for example, tP = -0.5 and tQ =
        // 0.4 give from 0, to 0.4 and parameter 0.
        const double from = span.low > 0.0 ? span.low : 0.0;
        const double to = span.high > 1.0 ? 1.0 : span.high;
        if (to - from < TriangulationTolerance::kShortOverlap)
        {
            const Vec3d start = a + first.direction * from;
            const Vec3d end = a + first.direction * to;
            if (NearEnd(start, end, tolerance) && std::fabs(start.z - end.z) < tolerance)
            {
                meeting.hasPoint = true;
                meeting.point = Vec2d(start.x, end.y);
            }
        }
        meeting.parameter = from;
        return true;
    }

    Vec3d crossing;
    meeting.hasPoint = LineClosestPoint(unitFirst, unitSecond,
                                        TriangulationTolerance::ParallelThreshold(), crossing);
    if (!meeting.hasPoint)
        return false;
    meeting.point = Vec2d(crossing.x, crossing.y);
    const double g = LineParameterOf(crossing, first);
    const double k = LineParameterOf(crossing, second);
    // Each parameter must lie on its segment, or overshoot only at an end the crossing is within
    // tolerance of in x and y, for example g = 1.000001 next to b.
    if (!AcceptableParameter(g, crossing, a, b, tolerance) ||
        !AcceptableParameter(k, crossing, p, q, tolerance))
        return false;
    meeting.parameter = g;
    return true;
}

} // namespace kit
