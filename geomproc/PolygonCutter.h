// The mesh triangulation's cut of one polygon in the plane it was projected to, such that its
// triangles cover the polygon: the polygon triangulator's triangles wherever they do, else the
// zig-zag when its triangles tile the polygon, else ear clipping when it does, else the zig-zag
// all the same. The triangulator and the ear clipping give up where they would take quadratic
// time (large combs and stars); the monotone sweep then cuts the polygon in n log n, if it
// neither crosses nor touches itself.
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

#include <cstdint>
#include <span>

namespace kit
{

class PolygonCutter
{
public:
    // Local corner triples of the polygon whose corners are the points in order (n >= 3,
    // counter-clockwise as projected) into the output, which is cleared first.
    void Cut(std::span<const Vec2d> points, DescribedArrayOf<int32_t>& triangles);

private:
    // The points scaled to the standard extent (in scaled_), or the points themselves when
    // they have it, none or no finite one.
    std::span<const Vec2d> AtStandardSize(std::span<const Vec2d> points);
    // Whether the triangles cover the polygon as the triangulator's must (see above).
    bool Covers(std::span<const Vec2d> points, const DescribedArrayOf<int32_t>& triangles);
    // Whether no triangle runs clockwise by more than rounding.
    static bool Tiles(std::span<const Vec2d> points, const DescribedArrayOf<int32_t>& triangles);
    // Whether two sides meet anywhere but at the corner two neighbouring sides share (corners
    // at one position meet), or two neighbouring sides run back along each other.
    bool SidesMeet(std::span<const Vec2d> points);

    // Extents from 2^8 up to 2^9.
    static constexpr int kStandardExponent = 9;

    DescribedArrayOf<Vec2d> scaled_;
    PolygonTriangulator triangulator_;
    EarClipper ears_;
    MonotoneTriangulator sweep_;
    DescribedArrayOf<int32_t> clipped_;
    // SidesMeet's sides by their left end, and those still open at the one looked at.
    DescribedArrayOf<int32_t> sides_;
    DescribedArrayOf<int32_t> open_;
};

} // namespace kit
