#pragma once
// Polygons made to order for the tests of the polygon cut, counter-clockwise in the plane: the
// large concave shapes that cost some cuts quadratic time, and the shapes of real files whose
// outline touches itself (a corner listed twice, spikes, parts meeting at a corner, holes joined
// to the outline) or crosses itself in a small place.

#include "foundation/Vec2d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace geomproc_test
{

using Points = std::vector<kit::Vec2d>;

inline constexpr double kTurn = 6.283185307179586;

// Teeth 1 wide and depth deep, one unit apart, over a base 1 high below them: 4 teeth corners,
// from the base's lower left corner (0, -1) and lower right one (2 teeth - 1, -1) up to the
// last tooth's tips, then tooth by tooth to the first tooth's tips (1, depth) and (0, depth).
inline Points Comb(int32_t teeth, double depth = 50.0)
{
    Points points = {{0, -1}, {2.0 * teeth - 1, -1}};
    for (int32_t t = teeth - 1; t >= 0; --t)
    {
        points.insert(points.end(), {{2.0 * t + 1, depth}, {2.0 * t, depth}});
        if (t > 0)
            points.insert(points.end(), {{2.0 * t, 0}, {2.0 * t - 1, 0}});
    }
    return points;
}

// The comb's corners at the tips of the tooth counted from the right, and at the bottom of the
// gap to its left.
inline size_t CombTip(int32_t tooth)
{
    return 2 + 4 * size_t(tooth);
}
inline size_t CombGapBottom(int32_t tooth)
{
    return 4 + 4 * size_t(tooth);
}

// Corners at the given angles around the origin, each at its radius.
inline Points Star(const std::vector<double>& angles, const std::vector<double>& radii)
{
    Points points;
    for (size_t i = 0; i < angles.size(); ++i)
        points.push_back(
            kit::Vec2d(radii[i] * std::cos(angles[i]), radii[i] * std::sin(angles[i])));
    return points;
}

inline Points RegularStar(int32_t n, double inner)
{
    std::vector<double> angles, radii;
    for (int32_t i = 0; i < n; ++i)
    {
        angles.push_back(kTurn * i / n);
        radii.push_back(i % 2 ? inner : 1.0);
    }
    return Star(angles, radii);
}

// Teeth 1 wide at their foot and height high, side by side over a base 1 high below them:
// from the base's lower corners (0, -1) and (teeth, -1), tooth by tooth from the right, the
// foot of each at (t, 0) and its tip at (t - 0.5, height). 2 teeth + 2 corners.
inline Points Sawtooth(int32_t teeth, double height = 50.0)
{
    Points points = {{0, -1}, {double(teeth), -1}};
    for (int32_t t = teeth; t >= 1; --t)
        points.insert(points.end(), {{double(t), 0}, {t - 0.5, height}});
    return points;
}

// A right angle between two staircases of unit steps, closed by a straight side: from the tip
// (0, 0) down the lower steps to (steps, -steps), up to (steps, steps + 1) and down the upper
// steps back to the tip. 4 steps + 1 corners.
inline Points StaircaseWedge(int32_t steps)
{
    Points points = {{0, 0}};
    for (int32_t i = 0; i < steps; ++i)
        points.insert(points.end(), {{i + 1.0, -double(i)}, {i + 1.0, -i - 1.0}});
    for (int32_t i = steps - 1; i >= 0; --i)
        points.insert(points.end(), {{i + 1.0, i + 2.0}, {i + 1.0, i + 1.0}});
    return points;
}

// The points with the corner at the position given listed twice.
inline Points WithCornerTwice(Points points, size_t at)
{
    points.insert(points.begin() + std::ptrdiff_t(at), points[at]);
    return points;
}

// The points with a spike after the corner at the position given: out to the tip and back.
inline Points WithSpike(Points points, size_t at, kit::Vec2d tip)
{
    const kit::Vec2d corner = points[at];
    points.insert(points.begin() + std::ptrdiff_t(at) + 1, {tip, corner});
    return points;
}

// The points listed from the given position on.
inline Points From(Points points, size_t first)
{
    std::rotate(points.begin(), points.begin() + std::ptrdiff_t(first), points.end());
    return points;
}

// Two combs meeting at one corner, the second below and right of the first: the first tooth's
// tip (0, depth) of the second stands at the lower right corner of the first. The outline runs
// round the first comb from that corner, then round the second from there.
inline Points TwoCombsMeeting(int32_t teeth)
{
    Points points = From(Comb(teeth), 1);
    Points second = Comb(teeth);
    for (kit::Vec2d& point : second)
        point = kit::Vec2d(point.x + 2.0 * teeth - 1, point.y - 51);
    second = From(second, second.size() - 1);
    points.insert(points.end(), second.begin(), second.end());
    return points;
}

// Thin petals round a hub at the origin, which the outline visits between petals: the hub and
// two corners a petal, each petal a quarter of the turn's share wide.
inline Points Petals(int32_t petals)
{
    Points points;
    for (int32_t p = 0; p < petals; ++p)
    {
        const double angle = kTurn * p / petals;
        const double width = 0.25 * kTurn / petals;
        points.insert(points.end(), {{0, 0},
                                     {std::cos(angle), std::sin(angle)},
                                     {std::cos(angle + width), std::sin(angle + width)}});
    }
    return points;
}

// A strip from (0, 0) to (2 holes + 1, 3) with unit-square holes from (2 h + 1, 1) to
// (2 h + 2, 2), each joined to the lower side by a cut: along the lower side, up each cut and
// round its hole clockwise, back down the cut. 7 corners a hole and 4 more.
inline Points HoledStrip(int32_t holes)
{
    Points points = {{0, 0}};
    for (int32_t h = 0; h < holes; ++h)
    {
        const double x = 2.0 * h + 1;
        points.insert(points.end(),
                      {{x, 0}, {x, 1}, {x, 2}, {x + 1, 2}, {x + 1, 1}, {x, 1}, {x, 0}});
    }
    points.insert(points.end(), {{2.0 * holes + 1, 0}, {2.0 * holes + 1, 3}, {0, 3}});
    return points;
}

// The comb with the tips of the tooth counted from the right swapped: the tooth's sides cross
// in its middle, a bow-tie whose upper half runs clockwise.
inline Points TwistedTooth(int32_t teeth, int32_t tooth)
{
    Points points = Comb(teeth);
    std::swap(points[CombTip(tooth)], points[CombTip(tooth) + 1]);
    return points;
}

// A band 1 wide along the path from (0, -2) up to (0, 8), left to (-8, 8), down to (-8, 0) and
// right to (2, 0), across its first stretch: the outline runs along the band's right side and
// back along its left, about n corners in all, evenly spaced along each straight stretch. Both
// strands run counter-clockwise where they cross, so the outline winds twice round the square
// they share; its area, that square counted twice, is 36.
inline Points CrossingBand(int32_t n)
{
    const Points right = {{0.5, -2}, {0.5, 8.5}, {-8.5, 8.5}, {-8.5, -0.5}, {2, -0.5}};
    const Points left = {{2, 0.5}, {-7.5, 0.5}, {-7.5, 7.5}, {-0.5, 7.5}, {-0.5, -2}};
    const double step = 72.0 / n;
    Points points;
    for (const Points* side : {&right, &left})
    {
        for (size_t k = 0; k + 1 < side->size(); ++k)
        {
            const kit::Vec2d a = (*side)[k], b = (*side)[k + 1];
            const int32_t steps =
                std::max(1, int32_t(std::round(std::sqrt((b - a).Dot(b - a)) / step)));
            for (int32_t i = 0; i < steps; ++i)
                points.push_back(a + (b - a) * (double(i) / steps));
        }
        points.push_back(side->back());
    }
    return points;
}

// Twice the signed area of the outline.
inline double TwiceArea(const Points& points)
{
    double area = 0.0;
    for (size_t c = 0; c < points.size(); ++c)
    {
        const kit::Vec2d& a = points[c];
        const kit::Vec2d& b = points[(c + 1) % points.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

} // namespace geomproc_test
