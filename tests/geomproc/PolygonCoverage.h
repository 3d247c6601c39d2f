#pragma once
// Whether the triangles cut from one mesh polygon cover it, judged from outside the cut: the
// polygon is projected as the mesh triangulation projects it. A polygon whose sides neither
// cross nor touch (other than neighbours at their corner) and whose corners stand apart is
// tiled: the triangles' areas add up to its own, n - 2 of them at most. Any other is cut into
// n - 2 triangles that hold every point its outline winds around, found on a grid of sample
// points. A polygon with no area may give none; one with a coordinate that is not finite must.

#include "foundation/Vec2d.h"
#include "foundation/Vec4d.h"
#include "geomproc/PolygonPlane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace geomproc_test
{

// Twice the signed area of a, b, c.
inline double Orientation(const kit::Vec2d& a, const kit::Vec2d& b, const kit::Vec2d& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

inline bool OnSegment(const kit::Vec2d& p, const kit::Vec2d& a, const kit::Vec2d& b)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

inline bool SegmentsMeet(const kit::Vec2d& a, const kit::Vec2d& b, const kit::Vec2d& c,
                         const kit::Vec2d& d)
{
    const double o1 = Orientation(a, b, c), o2 = Orientation(a, b, d);
    const double o3 = Orientation(c, d, a), o4 = Orientation(c, d, b);
    if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
        return true;
    return (o1 == 0 && OnSegment(c, a, b)) || (o2 == 0 && OnSegment(d, a, b)) ||
           (o3 == 0 && OnSegment(a, c, d)) || (o4 == 0 && OnSegment(b, c, d));
}

// Whether two corners coincide, two sides other than neighbours meet, or two neighbours run
// back along each other.
inline bool Tangled(const std::vector<kit::Vec2d>& p)
{
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
    {
        const kit::Vec2d& before = p[(i + n - 1) % n];
        const kit::Vec2d& after = p[(i + 1) % n];
        if (Orientation(before, p[i], after) == 0 && (before - p[i]).Dot(after - p[i]) >= 0)
            return true;
        for (size_t j = i + 2; j < n; ++j)
            if ((j + 1) % n != i && SegmentsMeet(p[i], after, p[j], p[(j + 1) % n]))
                return true;
    }
    return false;
}

// How often the outline winds around the point.
inline int Winding(const std::vector<kit::Vec2d>& p, const kit::Vec2d& q)
{
    int winding = 0;
    for (size_t i = 0; i < p.size(); ++i)
    {
        const kit::Vec2d& a = p[i];
        const kit::Vec2d& b = p[(i + 1) % p.size()];
        if (a.y <= q.y && b.y > q.y && Orientation(a, b, q) > 0)
            ++winding;
        else if (a.y > q.y && b.y <= q.y && Orientation(a, b, q) < 0)
            --winding;
    }
    return winding;
}

inline bool InTriangle(const kit::Vec2d& q, const kit::Vec2d& a, const kit::Vec2d& b,
                       const kit::Vec2d& c)
{
    const double o1 = Orientation(a, b, q), o2 = Orientation(b, c, q), o3 = Orientation(c, a, q);
    return (o1 >= 0 && o2 >= 0 && o3 >= 0) || (o1 <= 0 && o2 <= 0 && o3 <= 0);
}

// The box round the points.
struct Box
{
    double minX, minY, maxX, maxY;

    double Extent() const { return std::max(maxX - minX, maxY - minY); }
};

inline Box BoxOf(const std::vector<kit::Vec2d>& points)
{
    Box box = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (const kit::Vec2d& point : points)
    {
        box.minX = std::min(box.minX, point.x);
        box.minY = std::min(box.minY, point.y);
        box.maxX = std::max(box.maxX, point.x);
        box.maxY = std::max(box.maxY, point.y);
    }
    return box;
}

// Whether every point of a grid over the polygon's box that its outline winds around lies in
// one of the triangles (given by their corners, three a triangle).
inline testing::AssertionResult EveryWoundPointCovered(const std::vector<kit::Vec2d>& plane,
                                                       const std::vector<kit::Vec2d>& corners)
{
    const Box box = BoxOf(plane);
    // Sample points off any grid line the corners may sit on.
    constexpr int kSteps = 41;
    const size_t count = corners.size() / 3;
    for (int i = 0; i < kSteps; ++i)
        for (int j = 0; j < kSteps; ++j)
        {
            const kit::Vec2d q(box.minX + (box.maxX - box.minX) * (i + 0.5 + 0.0137 * j) / kSteps,
                               box.minY + (box.maxY - box.minY) * (j + 0.5 + 0.0071 * i) / kSteps);
            if (Winding(plane, q) == 0)
                continue;
            bool held = false;
            for (size_t t = 0; t < count && !held; ++t)
                held = InTriangle(q, corners[3 * t], corners[3 * t + 1], corners[3 * t + 2]);
            if (!held)
                return testing::AssertionFailure()
                       << "(" << q.x << ", " << q.y << ") is inside the outline but in no triangle";
        }
    return testing::AssertionSuccess();
}

// The polygon's corners in order, and the corners of its triangles, three a triangle.
inline testing::AssertionResult CoversPolygon(const std::vector<kit::Vec4d>& polygon,
                                              const std::vector<kit::Vec4d>& triangleCorners)
{
    const size_t n = polygon.size();
    const size_t count = triangleCorners.size() / 3;
    for (const kit::Vec4d& corner : polygon)
        if (!std::isfinite(corner.x) || !std::isfinite(corner.y) || !std::isfinite(corner.z))
        {
            if (count == 0)
                return testing::AssertionSuccess();
            return testing::AssertionFailure() << count << " triangles of a corner not finite";
        }
    const int32_t projection =
        kit::PolygonPlane::ProjectionCaseOfCorners(polygon.data(), int32_t(n));
    std::vector<kit::Vec2d> plane;
    for (const kit::Vec4d& corner : polygon)
        plane.push_back(kit::PolygonPlane::Project(corner, projection));
    double polygonArea = 0.0;
    for (size_t c = 2; c < n; ++c)
        polygonArea += Orientation(plane[0], plane[c - 1], plane[c]) / 2;
    std::vector<kit::Vec2d> corners;
    double signedSum = 0.0, absoluteSum = 0.0;
    for (const kit::Vec4d& corner : triangleCorners)
        corners.push_back(kit::PolygonPlane::Project(corner, projection));
    for (size_t t = 0; t < count; ++t)
    {
        const double area = Orientation(corners[3 * t], corners[3 * t + 1], corners[3 * t + 2]) / 2;
        signedSum += area;
        absoluteSum += std::fabs(area);
    }
    const double extent = BoxOf(plane).Extent();
    const double slack = 1e-9 * double(n) * extent * extent;

    if (!Tangled(plane))
    {
        if (count > n - 2)
            return testing::AssertionFailure() << count << " triangles for " << n << " corners";
        if (std::fabs(absoluteSum - polygonArea) > slack ||
            std::fabs(signedSum - polygonArea) > slack)
            return testing::AssertionFailure()
                   << "triangles of area " << absoluteSum << " (" << signedSum
                   << " signed) for a polygon of area " << polygonArea;
        return testing::AssertionSuccess();
    }
    // No area at all: all corners on one line.
    bool flat = true;
    for (size_t c = 1; c < n && flat; ++c)
        for (size_t d = c + 1; d < n && flat; ++d)
            flat = std::fabs(Orientation(plane[0], plane[c], plane[d])) <= slack;
    if (flat && count == 0)
        return testing::AssertionSuccess();
    if (count != n - 2)
        return testing::AssertionFailure() << count << " triangles for " << n
                                           << " corners of a polygon crossing or touching itself";
    return EveryWoundPointCovered(plane, corners);
}

// Whether the triangles (three corner positions each) tile the polygon whose corners are the
// points, one that may touch itself but does not cross itself: at most n - 2 of them, none
// clockwise beyond rounding, their areas adding up to the polygon's; for polygons of a few
// hundred corners also that every point the outline winds around lies in one of them.
inline testing::AssertionResult TilesByArea(const std::vector<kit::Vec2d>& points,
                                            const std::vector<int32_t>& corners)
{
    const size_t n = points.size();
    const size_t count = corners.size() / 3;
    if (count > n - 2)
        return testing::AssertionFailure() << count << " triangles for " << n << " corners";
    double polygonArea = 0.0;
    for (size_t c = 2; c < n; ++c)
        polygonArea += Orientation(points[0], points[c - 1], points[c]) / 2;
    const double extent = BoxOf(points).Extent();
    std::vector<kit::Vec2d> triangleCorners;
    double absoluteSum = 0.0;
    for (size_t t = 0; t < count; ++t)
    {
        const kit::Vec2d& a = points[size_t(corners[3 * t])];
        const kit::Vec2d& b = points[size_t(corners[3 * t + 1])];
        const kit::Vec2d& c = points[size_t(corners[3 * t + 2])];
        const double area = Orientation(a, b, c) / 2;
        if (area < -1e-12 * extent * extent)
            return testing::AssertionFailure() << "triangle " << t << " runs clockwise";
        absoluteSum += std::fabs(area);
        triangleCorners.insert(triangleCorners.end(), {a, b, c});
    }
    if (std::fabs(absoluteSum - polygonArea) > 1e-9 * std::fabs(polygonArea))
        return testing::AssertionFailure()
               << "triangles of area " << absoluteSum << " for a polygon of area " << polygonArea;
    if (n > 400)
        return testing::AssertionSuccess();
    return EveryWoundPointCovered(points, triangleCorners);
}

} // namespace geomproc_test
