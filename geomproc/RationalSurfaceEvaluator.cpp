/*
 * Checks and samples the B-spline part of a rational surface. StoreKnotData records the weights
 * and each direction's knots. CountSamples validates a direction and counts its non-empty spans.
 * FillBasisTable then walks the same spans and, per sample, stores the order basis values, their
 * derivatives and the control points they weight. Both walks read the same KnotsRead prefix and
 * skip the same short intervals, so the span counts they see agree.
 */
#include "geomproc/RationalSurfaceEvaluator.h"

#include <algorithm>
#include <cmath>

namespace kit
{

namespace
{

// Knot intervals no longer than this are empty; denominators no larger drop their term.
constexpr double kKnotTolerance = 1e-8;

// The knots a direction reads: at most those of a closed direction.
int32_t KnotsRead(int32_t knotCount, int32_t count, int32_t order)
{
    // The sum is taken in 64 bits so a count near INT32_MAX cannot overflow; the result fits back
    // in 32 bits because it is at most knotCount.
    return int32_t(std::min<int64_t>(knotCount, int64_t(count) + 2 * int64_t(order) - 1));
}

// (numerator) / (denominator), or 0 when the denominator is within the tolerance.
double Ratio(double numerator, double denominator)
{
    // The knots read are checked to be nondecreasing, so a denominator is never negative, and a
    // zero-length interval makes its term vanish instead of dividing by zero.
    return denominator > kKnotTolerance ? numerator / denominator : 0.0;
}

} // namespace

void RationalSurfaceEvaluator::StoreKnotData(int32_t kind, const double* data, int32_t count)
{
    // Kind 1 fills dirs_[0], kind 2 fills dirs_[1], and any other kind is ignored.
    switch (kind)
    {
    case 0:
        Set(weights_, data);
        Set(weightCount_, count);
        break;
    case 1:
    case 2:
        Set(dirs_[kind - 1].knots, data);
        Set(dirs_[kind - 1].knotCount, count);
        break;
    default:
        break;
    }
}

void RationalSurfaceEvaluator::SpanBasis(const double* knots, int32_t i, int32_t order, double x,
                                         double* values, double* derivatives)
{
    // Bottom-up over the orders: at order q, entry m is function i - q + 1 + m; the functions
    // outside those are zero on the interval.
    double value[kMaxSurfaceOrder] = {1.0};
    double slope[kMaxSurfaceOrder] = {0.0};
    // Order 1 starts with only function i non-zero: value 1, slope 0. For order 2, knots 0, 1, 2,
    // 3, i = 1 and x = 1.5, m = 0 gives function 0 = (2 - 1.5) / 1 = 0.5 with slope -1, and m = 1
    // gives function 1 = 0.5 with slope 1.
    for (int32_t q = 2; q <= order; ++q)
    {
        double nextValue[kMaxSurfaceOrder];
        double nextSlope[kMaxSurfaceOrder];
        for (int32_t m = 0; m < q; ++m)
        {
            // Function j sits at entry m - 1 of the order below and j + 1 at entry m; at m = 0 and
            // m = q - 1 one of them lies outside that list and counts as zero.
            const int32_t j = i - q + 1 + m;
            // Function j and function j + 1 of the order below.
            const double lowValue = m > 0 ? value[m - 1] : 0.0;
            const double lowSlope = m > 0 ? slope[m - 1] : 0.0;
            const double highValue = m < q - 1 ? value[m] : 0.0;
            const double highSlope = m < q - 1 ? slope[m] : 0.0;
            const double left = knots[j + q - 1] - knots[j];
            const double right = knots[j + q] - knots[j + 1];
            nextValue[m] = Ratio(lowValue * (x - knots[j]), left) +
                           Ratio(highValue * (knots[j + q] - x), right);
            // The slope is the product rule applied to both terms of the recursion.
            nextSlope[m] = Ratio(lowSlope * (x - knots[j]) + lowValue, left) +
                           Ratio(highSlope * (knots[j + q] - x) - highValue, right);
        }
        for (int32_t m = 0; m < q; ++m)
        {
            value[m] = nextValue[m];
            slope[m] = nextSlope[m];
        }
    }
    for (int32_t m = 0; m < order; ++m)
    {
        values[m] = value[m];
        derivatives[m] = slope[m];
    }
}

int32_t RationalSurfaceEvaluator::CountKnotSpans(const double* knots, int32_t knotCount,
                                                 int32_t order)
{
    int32_t spans = 0;
    // With order 3 and knots 0,0,0,1,2,2,2, i runs over 2 and 3, giving two spans.
    for (int32_t i = order - 1; i <= knotCount - order - 1; ++i)
        spans += knots[i + 1] - knots[i] > kKnotTolerance ? 1 : 0;
    return spans;
}

bool RationalSurfaceEvaluator::CountSamples(Direction& d) const
{
    if (d.order < 1 || d.order > kMaxSurfaceOrder || d.count < 2 || d.count < d.order ||
        !d.knots || !weights_)
        return false;
    // A closed direction needs order - 1 more knots than an open one.
    const int64_t needed = d.Closed() ? int64_t(d.count) + 2 * int64_t(d.order) - 1
                                      : int64_t(d.count) + d.order;
    if (d.knotCount < needed)
        return false;
    // Only this prefix is validated, the same one that CountKnotSpans and FillBasisTable read.
    const int32_t knotCount = KnotsRead(d.knotCount, d.count, d.order);
    for (int32_t i = 0; i < knotCount; ++i)
        if (!std::isfinite(d.knots[i]) || (i > 0 && d.knots[i] < d.knots[i - 1]))
            return false;
    return StoreSampleCount(d, CountKnotSpans(d.knots, knotCount, d.order), d.steps);
}

void RationalSurfaceEvaluator::FillBasisTable(Direction& d) const
{
    const int32_t order = d.order;
    int32_t sample = 0;
    int32_t span = 0;
    const int32_t knotCount = KnotsRead(d.knotCount, d.count, order);
    for (int32_t i = order - 1; i <= knotCount - order - 1; ++i)
    {
        const double start = d.knots[i];
        const double length = d.knots[i + 1] - start;
        if (length <= kKnotTolerance)
            continue;
        ++span;
        // The step keeps the closing sample of an open direction just inside the interval.
        const double step = length / (double(d.steps) + 1e-8);
        // Each span gets steps samples. The closing sample goes only to the span whose running
        // count equals d.spans, which is the last non-empty one when d.spans holds CountKnotSpans'
        // result.
        const int64_t count = d.steps + (span == d.spans && !d.Closed() ? 1 : 0);
        for (int64_t j = 0; j < count; ++j, ++sample)
        {
            // Each sample owns order consecutive entries in values, slopes and columns.
            const int32_t slot = sample * order;
            SpanBasis(d.knots, i, order, start + double(j) * step, &d.values[slot],
                      &d.slopes[slot]);
            for (int32_t b = 0; b < order; ++b)
                d.columns[slot + b] = d.Wrap(int64_t(i) - order + 1 + b);
        }
    }
}

} // namespace kit
