// The polygon triangulator's answer for a convex quad, found without its mesh: the run (super
// triangle, the four insertions with their walks and Delaunay flips) is replayed on a table of
// at most nine faces, with the same predicates in the same order, so the triangles, their order
// and their corners are the triangulator's own. Quads are nearly every polygon of a mesh, and
// this is several times faster than the general run.
//
// The replay covers a quad whose corners 0, 1, 2, 3 run counter-clockwise around a strictly
// convex outline, the case in which every side is already an edge once the points are in and
// the exterior removal keeps exactly the two inner triangles. Anything else (degenerate or
// concave input, a walk that would fall back to scanning, a refused flip) is declined, and the
// caller runs the triangulator.
#pragma once

#include "foundation/Vec2d.h"

#include <cstdint>

namespace kit
{

class QuadTriangulator
{
public:
    // True, with the two triangles as three point indices each, when the replay covers the
    // quad; false when the caller must run the triangulator.
    static bool Triangulate(const Vec2d points[4], int32_t triangles[6]);
};

} // namespace kit
