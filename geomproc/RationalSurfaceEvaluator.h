// The NURBS form of SurfaceEvaluator: B-spline bases from two knot vectors (Cox-de Boor), a
// weight per control point, and rational sums. The orders are degree + 1 (1 to
// kMaxSurfaceOrder), strides stay 1, steps subdivide each non-empty knot span.
//
// StoreKnotData kinds: 0 the weights (one per control point), 1 the u knots, 2 the v knots,
// each with its value count; the caller keeps them alive. A direction reads the first K knots
// it is given, K at least count + order when open and count + 2 order - 1 when closed, and at
// most the latter; every such knot must be finite and none may be below the one before.
// Spans are the intervals K[i] .. K[i + 1] for i from order - 1 to K - order - 1 that are
// longer than 1e-8; control points past the end of a row (column) are taken from its start,
// so an open direction given more than count + order knots ends on spans that reach back to
// its first points.
#pragma once

#include "geomproc/SurfaceEvaluator.h"

namespace kit
{

class RationalSurfaceEvaluator : public SurfaceEvaluator
{
public:
    void StoreKnotData(int32_t kind, const double* data, int32_t count) override;

    // The values and derivatives at x of the order basis functions that can be non-zero on
    // knot interval i (functions i - order + 1 ... i), by the Cox-de Boor recursion, in which
    // a denominator of 1e-8 or less drops its term. Reads knots i - order + 1 ... i + order.
    static void SpanBasis(const double* knots, int32_t i, int32_t order, double x,
                          double* values, double* derivatives);
    // Intervals longer than 1e-8 among those the direction walks.
    static int32_t CountKnotSpans(const double* knots, int32_t knotCount, int32_t order);

protected:
    bool CountSamples(Direction& direction) const override;
    void FillBasisTable(Direction& direction) const override;
};

} // namespace kit
