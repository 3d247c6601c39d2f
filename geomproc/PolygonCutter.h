// The mesh triangulation's cut of one polygon in the plane it was projected to, such that its
// triangles cover the polygon: the polygon triangulator's triangles wherever they do, else the
// zig-zag when its triangles tile the polygon. Any other polygon is cut without its corners that
// bound no area (a corner listed twice, the tip of a spike; ReducedOutline), which then give no
// triangle: by the monotone sweep, which tiles a polygon that does not cross itself, even where
// it touches itself, in n log n whatever its shape; else, for a polygon that crosses itself, by
// ear clipping where that tiles it (an outline winding twice round the place where it crosses),
// else by ear clipping along the outline where that overlaps less than the zig-zag. The
// triangulator gives up where it would take quadratic time (large combs and stars), the ear
// clipping where its ears grow large.
//
// The triangulator's triangles cover the polygon when their summed area is the polygon's
// (to rounding) and they are n - 2, or fewer when the polygon's sides neither cross nor touch
// and no two corners stand at one position: only triangles without area may be missing then. Where
// sides cross or corners coincide (a hole joined to its outline, a corner used twice, a twisted
// quad seen edge-on, an outline folding over itself) the cut has n - 2 triangles, some possibly
// without area. The zig-zag and the ear clipping cut along the outline, each triangle's sides
// either the polygon's or shared with the next triangle, so every point the outline winds around is
// covered; all their triangles counter-clockwise (or without area), they tile it.
//
// A polygon whose corners lie on a line (or all but two at one position) gives no triangle.
//
// The triangulator judges corners by fixed distances (on a line within 1e-12, crossing within
// 1e-6). The cut measures the polygon scaled by a power of two to an extent of 256 to 512,
// which changes the sign of no product, so that every polygon is judged against its own size
// and scaling a polygon leaves its cut as it is: on a line then means within some ten units in
// the last place of the extent.
#pragma once

#include "foundation/Vec2d.h"
#include "geomproc/DescribedArray.h"
#include "geomproc/EarClipper.h"
#include "geomproc/MonotoneTriangulator.h"
#include "geomproc/PolygonTriangulator.h"
#include "geomproc/ReducedOutline.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <span>

namespace kit
{

class PolygonCutter
{
public:
    // Local corner triples of the polygon whose corners are the points in order (n >= 3,
    // counter-clockwise as projected) into the output, which is cleared first. The points are
    // scaled to the standard size in place; inline, so that a caller cutting quads has their
    // four corners measured and scaled without a loop.
    void Cut(std::span<Vec2d> points, DescribedArrayOf<int32_t>& triangles)
    {
        ToStandardSize(points);
        CutAtStandardSize(points, triangles);
    }

private:
    // Scales the points to the standard extent; leaves them as they are when they have it,
    // none or no finite one.
    static void ToStandardSize(std::span<Vec2d> points)
    {
        const double extent = Extent(points);
        if (!(extent > 0.0 && extent <= std::numeric_limits<double>::max()))
            return;
        // A normal extent lies in [2^(e - 1), 2^e) for e its biased exponent less 1022.
        // Extents beyond 2^+-1000 (subnormal ones among them) have no standard size: their
        // coordinates lose bits anyway.
        const int exponent = int(std::bit_cast<uint64_t>(extent) >> 52) - 1022;
        const int shift = std::clamp(kStandardExponent - exponent, -1000, 1000);
        if (shift == 0)
            return;
        const double factor = std::bit_cast<double>(uint64_t(1023 + shift) << 52); // 2^shift
        for (Vec2d& point : points)
            point = Vec2d(point.x * factor, point.y * factor);
    }
    // The larger side of the corners' bounding box. Each corner's two coordinates go side by
    // side, so that one vector instruction (a GCC and clang extension) takes both lower and
    // one both upper bounds; the comparisons are std::min's and std::max's.
    static double Extent(std::span<const Vec2d> points)
    {
        using Pair = double __attribute__((vector_size(16)));
        Pair low = {points[0].x, points[0].y}, high = low;
        for (const Vec2d& point : points)
        {
            const Pair at = {point.x, point.y};
            low = at < low ? at : low;
            high = high < at ? at : high;
        }
        const Pair sides = high - low;
        return std::max(sides[0], sides[1]);
    }
    // Twice the area a triangle may be off by rounding, for corners within the given extent:
    // far above the double rounding of the products it is made of, far below anything drawn.
    static double RoundingSlack(std::span<const Vec2d> points);
    void CutAtStandardSize(std::span<const Vec2d> points, DescribedArrayOf<int32_t>& triangles);
    // Whether the triangles cover the polygon as the triangulator's must (see above).
    bool Covers(std::span<const Vec2d> points, const DescribedArrayOf<int32_t>& triangles);
    // Replaces the triangles by clipped_, triangles of the reduced outline.
    void TakeClipped(DescribedArrayOf<int32_t>& triangles) const;
    // Whether the triangles' signed areas add up to the polygon's, to rounding.
    static bool KeepsArea(std::span<const Vec2d> points,
                          const DescribedArrayOf<int32_t>& triangles);
    // The triangles' summed area, each counted as positive.
    static double AbsoluteArea(std::span<const Vec2d> points,
                               const DescribedArrayOf<int32_t>& triangles);
    // Whether no triangle runs clockwise by more than rounding.
    static bool Tiles(std::span<const Vec2d> points, const DescribedArrayOf<int32_t>& triangles);
    // Whether two sides meet anywhere but at the corner two neighbouring sides share (corners
    // at one position meet), or two neighbouring sides run back along each other.
    bool SidesMeet(std::span<const Vec2d> points);

    // Extents from 2^8 up to 2^9.
    static constexpr int kStandardExponent = 9;

    PolygonTriangulator triangulator_;
    EarClipper ears_;
    MonotoneTriangulator sweep_;
    ReducedOutline outline_;
    DescribedArrayOf<int32_t> clipped_;
    // SidesMeet's sides by their left end, and those still open at the one looked at.
    DescribedArrayOf<int32_t> sides_;
    DescribedArrayOf<int32_t> open_;
};

} // namespace kit
