/*
 * Computes a NURBS direction's knot and span counts from its count, order and type, checks a knot
 * vector's order and multiplicity, and sizes new grids. SurfaceDimensionsFit does its arithmetic
 * in 64 bits so it can vet counts read from a file before StoreGrid allocates anything.
 */
#include "geometry/NurbsDirection.h"

#include "geometry/FbxGeometryBase.h"

#include <cmath>
#include <utility>

namespace kit
{

namespace
{

// The sum is taken in 64 bits: a periodic direction with count 2147483647 and order 2 gives
// 2147483647 + 4 - 1 = 2147483650, past INT32_MAX.
int64_t KnotCountOf(int64_t count, int64_t order, int32_t type)
{
    switch (type)
    {
    case kPeriodicNurbs:
        return count + 2 * order - 1;
    case kClosedNurbs:
        return count + order + 1;
    default:
        return count + order;
    }
}

} // namespace

int32_t NurbsDirection::KnotCount() const
{
    const int64_t knotCount = KnotCountOf(count, order, type);
    // A result outside the int32 range is reported as -1 rather than truncated.
    return knotCount >= INT32_MIN && knotCount <= INT32_MAX ? int32_t(knotCount) : -1;
}

int32_t NurbsDirection::SpanCount() const
{
    switch (type)
    {
    case kPeriodicNurbs:
        return count;
    case kClosedNurbs:
        return count - order + 2;
    default:
        return count - order + 1;
    }
}

bool NurbsDirection::KnotsValid() const
{
    const int32_t length = knots.Count();
    // Each knot i below length - order is compared with up to the next order knots. For example,
    // with order 3 and knots 0 0 0 1 1 1, at i = 0 knots 1..3 give equal = 3, which is not more
    // than order, so the vector is valid.
    for (int32_t i = 0; i < length - order; ++i)
    {
        int32_t equal = 1;
        // The window is cut off at the last knot.
        const int32_t end = i + order < length ? i + order : length - 1;
        for (int32_t j = i + 1; j <= end; ++j)
        {
            if (knots[j] < knots[i])
                return false;
            if (std::fabs(knots[j] - knots[i]) <= 1e-6)
                ++equal;
        }
        if (equal > order)
            return false;
    }
    return true;
}

void NurbsDirection::Reset()
{
    order = count = step = 0;
    type = kOpenNurbs;
    knots.Clear();
}

bool SurfaceDimensionsFit(int32_t uCount, int32_t uOrder, int32_t uType, int32_t vCount,
                          int32_t vOrder, int32_t vType, size_t limit)
{
    if (uCount < 1 || vCount < 1 || uOrder < 1 || vOrder < 1)
        return false;
    // The caller's limit is capped at the int32 range.
    const uint64_t bound = limit < kMaxSurfaceValues ? limit : kMaxSurfaceValues;
    // Counts and orders are at least 1 here, so the 64-bit knot counts are positive and the casts
    // take no negative value.
    return uint64_t(uCount) * uint64_t(vCount) <= bound &&
           uint64_t(KnotCountOf(uCount, uOrder, uType)) <= bound &&
           uint64_t(KnotCountOf(vCount, vOrder, vType)) <= bound;
}

bool StoreGrid(FbxGeometryBase& geometry, NurbsDirection& u, NurbsDirection& v, int32_t uCount,
               int32_t uType, int32_t vCount, int32_t vType)
{
    // The new directions are built aside and moved in only after every allocation has succeeded,
    // so a failure leaves u and v as they were.
    NurbsDirection uNew{u.order, uCount, u.step, uType, {}};
    NurbsDirection vNew{v.order, vCount, v.step, vType, {}};
    // uCount * vCount fits an int32 only when SurfaceDimensionsFit has passed first.
    if (!uNew.knots.SetSize(uNew.KnotCount()) || !vNew.knots.SetSize(vNew.KnotCount()) ||
        !geometry.ResetControlPoints(uCount * vCount))
        return false;
    u = std::move(uNew);
    v = std::move(vNew);
    return true;
}

} // namespace kit
