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
    // Whether the triangles cover the polygon as the triangulator's must (see above).
    bool Covers(std::span<const Vec2d> points, const DescribedArrayOf<int32_t>& triangles);
    // Whether no triangle runs clockwise by more than rounding.
    static bool Tiles(std::span<const Vec2d> points, const DescribedArrayOf<int32_t>& triangles);
    // Whether two sides meet anywhere but at the corner two neighbouring sides share (corners
    // at one position meet), or two neighbouring sides run back along each other.
    bool SidesMeet(std::span<const Vec2d> points);

    PolygonTriangulator triangulator_;
    EarClipper ears_;
    MonotoneTriangulator sweep_;
    DescribedArrayOf<int32_t> clipped_;
    // SidesMeet's sides by their left end, and those still open at the one looked at.
    DescribedArrayOf<int32_t> sides_;
    DescribedArrayOf<int32_t> open_;
};

} // namespace kit
