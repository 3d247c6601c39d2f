// The coordinate plane a mesh polygon is cut in, and the cut that needs no plane. The polygon's
// Newell normal picks its dominant axis and sign, and so one of six projections, each keeping
// the polygon counter-clockwise when seen from the side its normal points to:
//
//   case 0: +Z (x, y)    case 1: -Z (x, -y)    case 2: +Y (-x, z)
//   case 3: -Y (x, z)    case 4: +X (y, z)     case 5: -X (-y, z)
#pragma once

#include "foundation/Vec2d.h"
#include "foundation/Vec4d.h"

#include <cstdint>

namespace kit
{

namespace PolygonPlane
{

enum Axis : int32_t
{
    kX = 0,
    kY = 1,
    kZ = 2,
};

// The unit Newell normal of the corners (n points in order, closed); zero for no area.
Vec4d NewellNormal(const Vec4d* corners, int32_t n);
// The axis of the largest component, ties settled Z, then X, then Y (all three equal: Y).
Axis DominantAxis(const Vec4d& normal);
// The projection case; 2 when no direction qualifies (a zero normal).
int32_t ProjectionCase(const Vec4d& normal);
// The projection case of the corners' Newell normal, -1 when a coordinate is not finite. The
// normal of corners far from unit size is taken from the corners scaled by a power of two, so
// that its products neither overflow nor underflow. A polygon whose Newell normal is lost in
// rounding (one crossing itself with lobes of equal area, or with no area at all) is projected
// along the normal of the plane that fits its corners best, so that its lobes keep their area
// however that plane lies; corners on a line give case 2.
int32_t ProjectionCaseOfCorners(const Vec4d* corners, int32_t n);
Vec2d Project(const Vec4d& point, int32_t projectionCase);
// The fixed cut of n >= 4 corners into n - 2 triangles: (0, 1, 2), then alternately from the
// front and the back: for n = 6 (0, 1, 2), (2, 3, 0), (0, 3, 5), (3, 4, 5). Writes 3 (n - 2)
// local corner positions.
void ZigZagTriangles(int32_t n, int32_t* triangles);

} // namespace PolygonPlane

} // namespace kit
