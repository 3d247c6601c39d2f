// One parametric direction (U or V) of a NURBS geometry: its order, its number of control
// points, its tessellation step, its parameter type and its knot vector. FbxNurbs and
// FbxNurbsSurface each keep two.
//
// Knot count by type: periodic count + 2 order - 1, closed count + order + 1, any other
// count + order. Span count: periodic count, closed count - order + 2, other count - order + 1.
#pragma once

#include "foundation/KitArray.h"

#include <cstddef>
#include <cstdint>

namespace kit
{

class FbxGeometryBase;

enum NurbsType : int32_t
{
    kPeriodicNurbs = 0,
    kClosedNurbs = 1,
    kOpenNurbs = 2,
};

struct NurbsDirection
{
    int32_t order = 0;
    int32_t count = 0;
    int32_t step = 0;
    int32_t type = kOpenNurbs;
    KitArray<double> knots;

    // By the rule above, from the present order, count and type; -1 when that does not fit an
    // int32 (an order stored after the dimensions can make it so).
    int32_t KnotCount() const;
    int32_t SpanCount() const;
    // Ascending, and no knot repeated more than order times (within 1e-6).
    bool KnotsValid() const;
    // Back to the state after construction, the knots freed.
    void Reset();
};

// The display mode of NURBS, NURBS surfaces and patches after construction; the mode is only
// kept and copied.
constexpr int32_t kDefaultSurfaceDisplay = 4;

// The most values a grid or knot vector may hold when the caller gives no tighter bound: what
// an int32 count can address.
constexpr size_t kMaxSurfaceValues = INT32_MAX;

// Whether surface dimensions read from a file may be stored: each count at least 1, each order
// at least 1, and the count x count point grid and each knot vector (computed in 64 bits) at
// most limit values. Checked before anything is allocated.
bool SurfaceDimensionsFit(int32_t uCount, int32_t uOrder, int32_t uType, int32_t vCount,
                          int32_t vOrder, int32_t vType, size_t limit);

// The grid step of StoreDimensions that NURBS and NURBS surfaces share, after the check above:
// the control points reset to uCount x vCount, the counts and types stored, both knot vectors
// made anew (zeros) by the knot-count rule. False when memory runs out.
bool StoreGrid(FbxGeometryBase& geometry, NurbsDirection& u, NurbsDirection& v, int32_t uCount,
               int32_t uType, int32_t vCount, int32_t vType);

} // namespace kit
