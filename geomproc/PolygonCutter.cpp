#include "geomproc/PolygonCutter.h"

#include "geomproc/PolygonPlane.h"
#include "geomproc/TriangulationPredicates.h"

#include <algorithm>
#include <cmath>

namespace kit
{

namespace
{

double TwiceTriangleArea(std::span<const Vec2d> points, const int32_t* corners)
{
    return TwiceSignedArea(points[size_t(corners[0])], points[size_t(corners[1])],
                           points[size_t(corners[2])]);
}

// Whether p, on the line through a and b, lies within their box.
bool WithinSegment(const Vec2d& p, const Vec2d& a, const Vec2d& b)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// Whether the closed segments a-b and c-d have a point in common.
bool SegmentsMeet(const Vec2d& a, const Vec2d& b, const Vec2d& c, const Vec2d& d)
{
    const double c1 = TwiceSignedArea(a, b, c), d1 = TwiceSignedArea(a, b, d);
    const double a2 = TwiceSignedArea(c, d, a), b2 = TwiceSignedArea(c, d, b);
    if (((c1 > 0.0 && d1 < 0.0) || (c1 < 0.0 && d1 > 0.0)) &&
        ((a2 > 0.0 && b2 < 0.0) || (a2 < 0.0 && b2 > 0.0)))
        return true;
    return (c1 == 0.0 && WithinSegment(c, a, b)) || (d1 == 0.0 && WithinSegment(d, a, b)) ||
           (a2 == 0.0 && WithinSegment(a, c, d)) || (b2 == 0.0 && WithinSegment(b, c, d));
}

} // namespace

void PolygonCutter::CutAtStandardSize(std::span<const Vec2d> points,
                                      DescribedArrayOf<int32_t>& triangles)
{
    // Corners on a line give nothing, which covers all there is.
    if (triangulator_.TriangulatePolygon(points, triangles) &&
        (triangles.IsEmpty() || Covers(points, triangles)))
        return;
    const int32_t n = int32_t(points.size());
    if (!triangles.Resize(3 * (n - 2)))
    {
        triangles.Clear();
        return;
    }
    PolygonPlane::ZigZagTriangles(n, triangles.Items());
    if (Tiles(points, triangles))
        return;
    // The other cuts work on the corners that bound area, so that a corner listed twice or a
    // spike changes the cut only where it is.
    if (!outline_.Reduce(points, RoundingSlack(points)))
        return;
    const std::span<const Vec2d> reduced = outline_.Points();
    if (reduced.size() < 3)
    {
        triangles.Clear();
        return;
    }
    // The sweep tiles a polygon that does not cross itself, whatever its shape.
    if (sweep_.Triangulate(reduced, clipped_) && Tiles(reduced, clipped_) &&
        KeepsArea(reduced, clipped_))
    {
        TakeClipped(triangles);
        return;
    }
    // One that crosses itself: ear clipping tiles it where the outline winds round twice; else
    // the cut along its outline that overlaps itself least.
    const bool clipped = ears_.Clip(reduced, clipped_);
    if (clipped && Tiles(reduced, clipped_))
    {
        TakeClipped(triangles);
        return;
    }
    if ((clipped || (!ears_.OverBudget() && ears_.ClipAlongOutline(reduced, clipped_))) &&
        AbsoluteArea(reduced, clipped_) < AbsoluteArea(points, triangles))
        TakeClipped(triangles);
}

void PolygonCutter::TakeClipped(DescribedArrayOf<int32_t>& triangles) const
{
    // The reduced outline's n - 2 triangles at most, which the output has room for.
    triangles.Resize(clipped_.Count());
    for (int32_t k = 0; k < clipped_.Count(); ++k)
        triangles[k] = outline_.CornerOf(clipped_[k]);
}

double PolygonCutter::RoundingSlack(std::span<const Vec2d> points)
{
    const double extent = Extent(points);
    return 1e-12 * extent * extent;
}

bool PolygonCutter::Covers(std::span<const Vec2d> points,
                           const DescribedArrayOf<int32_t>& triangles)
{
    const int32_t n = int32_t(points.size());
    const int32_t count = triangles.Count() / 3;
    if (count > n - 2 || !KeepsArea(points, triangles))
        return false;
    return count == n - 2 || !SidesMeet(points);
}

bool PolygonCutter::KeepsArea(std::span<const Vec2d> points,
                              const DescribedArrayOf<int32_t>& triangles)
{
    const int32_t n = int32_t(points.size());
    // The shoelace sum from the first corner, each term a triangle of the fan from it.
    double polygonArea = 0.0;
    for (int32_t c = 2; c < n; ++c)
        polygonArea += TwiceSignedArea(points[0], points[size_t(c) - 1], points[size_t(c)]);
    double trianglesArea = 0.0;
    for (int32_t t = 0; t < triangles.Count() / 3; ++t)
        trianglesArea += TwiceTriangleArea(points, triangles.Items() + 3 * t);
    // Rounding of both sums (NaN fails too); the slack, a pass over the corners, only where
    // the sums differ at all.
    const double difference = std::fabs(trianglesArea - polygonArea);
    return difference == 0.0 || difference <= 2.0 * n * RoundingSlack(points);
}

double PolygonCutter::AbsoluteArea(std::span<const Vec2d> points,
                                   const DescribedArrayOf<int32_t>& triangles)
{
    double area = 0.0;
    for (int32_t t = 0; t < triangles.Count() / 3; ++t)
        area += std::fabs(TwiceTriangleArea(points, triangles.Items() + 3 * t));
    return area;
}

bool PolygonCutter::Tiles(std::span<const Vec2d> points, const DescribedArrayOf<int32_t>& triangles)
{
    const double slack = RoundingSlack(points);
    for (int32_t t = 0; t < triangles.Count() / 3; ++t)
        if (!(TwiceTriangleArea(points, triangles.Items() + 3 * t) >= -slack))
            return false;
    return true;
}

bool PolygonCutter::SidesMeet(std::span<const Vec2d> points)
{
    const int32_t n = int32_t(points.size());
    const auto next = [n](int32_t c) { return c + 1 < n ? c + 1 : 0; };
    // Neighbouring sides share their corner; they meet elsewhere only when they run back
    // along each other (or one has no length).
    for (int32_t c = 0; c < n; ++c)
    {
        const Vec2d& before = points[size_t(c > 0 ? c - 1 : n - 1)];
        const Vec2d& corner = points[size_t(c)];
        const Vec2d& after = points[size_t(next(c))];
        if (TwiceSignedArea(before, corner, after) == 0.0 &&
            (before - corner).Dot(after - corner) >= 0.0)
            return true;
    }
    // Side s runs from corner s to the next. Sweeping them by their left ends, each is
    // checked against the sides still open there.
    if (!sides_.Resize(n))
        return true;
    for (int32_t s = 0; s < n; ++s)
        sides_[s] = s;
    const auto left = [&](int32_t s)
    { return std::min(points[size_t(s)].x, points[size_t(next(s))].x); };
    const auto right = [&](int32_t s)
    { return std::max(points[size_t(s)].x, points[size_t(next(s))].x); };
    std::sort(sides_.Items(), sides_.Items() + n,
              [&](int32_t a, int32_t b) { return left(a) < left(b); });
    open_.Clear();
    for (const int32_t s : sides_)
    {
        const double from = left(s);
        int32_t kept = 0;
        for (int32_t k = 0; k < open_.Count(); ++k)
        {
            const int32_t t = open_[k];
            if (right(t) < from)
                continue;
            open_[kept++] = t;
            if (t != next(s) && s != next(t) &&
                SegmentsMeet(points[size_t(s)], points[size_t(next(s))], points[size_t(t)],
                             points[size_t(next(t))]))
                return true;
        }
        open_.Resize(kept);
        if (!open_.Push(s))
            return true;
    }
    return false;
}

} // namespace kit
