/*
 * Turns a grid of control points into a grid of surface samples, each with a position and an
 * unnormalised normal. Every setting goes into one of two Direction records through Set, which
 * marks the tables dirty; Prepare rebuilds them lazily through Build. Build sizes each direction
 * with CountSamples and fills per-sample basis values, slopes and wrapped control indices with
 * FillBasisTable. Tessellate then, for each sample row, sums the v-weighted control rows into
 * rowSum_ and rowSlope_ (CombineRow) and combines those along u per sample (SampleAt), dividing by
 * the fourth sum when weights exist. Collapsed edges are redetected after StoreControlPoints and
 * receive one shared normal per edge.
 */
#include "geomproc/SurfaceEvaluator.h"

#include "geomproc/RationalSurfaceEvaluator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace kit
{

namespace
{

// A patch type's basis matrix (rows: basis functions; columns: t^3, t^2, t, 1), the control
// points one span combines, and the control points between consecutive spans.
struct PatchBasisForm
{
    // Row-major 4x4: element 4 x b + e multiplies t^(3-e) in basis function b, and rows at or past
    // order stay 0.
    double matrix[16];
    int32_t order;
    int32_t stride;
};

// The position in this array is the patch type code that SelectBasis receives.
constexpr PatchBasisForm kPatchBases[] = {
    // cubic Bezier
    {{-1, 3, -3, 1, 3, -6, 3, 0, -3, 3, 0, 0, 1, 0, 0, 0}, 4, 3},
    // quadratic Bezier
    {{0, 1, -2, 1, 0, -2, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0}, 3, 2},
    // cardinal
    {{-0.5, 1, -0.5, 0, 1.5, -2.5, 0, 1, -1.5, 2, 0.5, 0, 0.5, -0.5, 0, 0}, 4, 1},
    // B-spline
    {{-1.0 / 6, 0.5, -0.5, 1.0 / 6, 0.5, -1, 0, 2.0 / 3, -0.5, 0.5, 0.5, 1.0 / 6, 1.0 / 6, 0, 0, 0},
     4,
     1},
    // linear
    {{0, 0, -1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2, 1},
};

// Below this sum of coordinate differences along a row (column) of control points, the row is
// one point.
constexpr double kCollapsedEdgeTolerance = 1e-8;

// Writes only x, y and z of result, so the caller's w survives.
void Cross(const double a[3], const double b[3], Vec4d& result)
{
    result.x = a[1] * b[2] - a[2] * b[1];
    result.y = a[2] * b[0] - a[0] * b[2];
    result.z = a[0] * b[1] - a[1] * b[0];
}

} // namespace

// Each factor is bounded before the multiplication, so the product of two values of at most 2^22
// fits in 64 bits.
bool SurfaceEvaluator::StoreSampleCount(Direction& direction, int64_t spans, int64_t perSpan)
{
    if (spans < 1 || perSpan < 1 || spans > kMaxSurfaceSamples || perSpan > kMaxSurfaceSamples)
        return false;
    // For example, 3 spans of 4 samples give 13 samples when open (the end of the last span is
    // added) and 12 when closed (the first sample closes the loop); closed with 1 x 1 gives 1,
    // which is refused below.
    const int64_t samples = spans * perSpan + (direction.Closed() ? 0 : 1);
    if (samples < 2 || samples > kMaxSurfaceSamples)
        return false;
    direction.spans = int32_t(spans);
    direction.samples = int32_t(samples);
    return true;
}

// A code outside the table leaves that direction without a basis, so CountSamples refuses it and
// both sample counts are 0.
SurfaceEvaluator* SurfaceEvaluator::CreatePatch(int32_t uBasis, int32_t vBasis)
{
    SurfaceEvaluator* evaluator = KitNew<SurfaceEvaluator>();
    if (evaluator)
    {
        evaluator->SelectUBasis(uBasis);
        evaluator->SelectVBasis(vBasis);
    }
    return evaluator;
}

SurfaceEvaluator* SurfaceEvaluator::CreateNurbs(int32_t uOrder, int32_t vOrder)
{
    SurfaceEvaluator* evaluator = KitNew<RationalSurfaceEvaluator>();
    if (evaluator)
    {
        evaluator->StoreUOrder(uOrder);
        evaluator->StoreVOrder(vOrder);
    }
    return evaluator;
}

void SurfaceEvaluator::Destroy(SurfaceEvaluator* evaluator)
{
    KitDelete(evaluator);
}

// The steps are widened to 64 bits so that stride times steps in CountSamples is computed in 64
// bits before StoreSampleCount checks it.
void SurfaceEvaluator::StoreSteps(Direction& direction, uint32_t steps)
{
    Set(direction.steps, int64_t(steps == 0 ? 1 : steps));
}

// The matrix is not compared with the old one, so storing even an equal matrix marks the tables
// dirty.
void SurfaceEvaluator::StoreBasisMatrix(Direction& direction, const double matrix[16])
{
    std::memcpy(direction.basis, matrix, sizeof direction.basis);
    direction.hasBasis = true;
    tablesDirty_ = true;
}

// The steps are reset to 4 after the basis, so steps stored before this call are lost.
void SurfaceEvaluator::SelectBasis(Direction& direction, int32_t code)
{
    if (code < 0 || code >= int32_t(std::size(kPatchBases)))
        return;
    const PatchBasisForm& form = kPatchBases[code];
    StoreBasisMatrix(direction, form.matrix);
    Set(direction.order, form.order);
    Set(direction.stride, form.stride);
    StoreSteps(direction, 4);
}

// With x = 1 the rows equal the cardinal entry of kPatchBases (first row -0.5, 1, -0.5, 0). Unlike
// SelectBasis, it keeps the stored steps.
void SurfaceEvaluator::StoreTension(Direction& direction, double x)
{
    direction.tension = x;
    const double matrix[16] = {-x / 2,     x,     -x / 2, 0, 2 - x / 2, x / 2 - 3, 0, 1,
                               x / 2 - 2, 3 - x, x / 2,  0, x / 2,     -x / 2,    0, 0};
    StoreBasisMatrix(direction, matrix);
    Set(direction.order, 4);
    Set(direction.stride, 1);
}

void SurfaceEvaluator::StoreControlPoints(const Vec4d* points, int32_t uCount, int32_t vCount)
{
    // Points of the same counts (a shape's) keep the tables; only their absence refuses them.
    if (!points || !points_)
        tablesDirty_ = true;
    // The points are referenced, not copied. pointsChanged_ makes the next Collapsed or Tessellate
    // call redetect the collapsed edges.
    points_ = points;
    Set(dirs_[0].count, uCount);
    Set(dirs_[1].count, vCount);
    pointsChanged_ = true;
}

void SurfaceEvaluator::StoreKnotData(int32_t, const double*, int32_t) {}

// --- Tables ---

bool SurfaceEvaluator::CountSamples(Direction& d) const
{
    // Orders above 4 are refused because the basis matrix has only four rows, and a count below
    // the order cannot fill one span.
    if (!d.hasBasis || d.order < 1 || d.order > 4 || d.stride < 1 || d.count < 2 ||
        d.count < d.order)
        return false;
    // A closed direction starts a span every stride points until it is back at the first:
    // with a stride above 1 the last span wraps around to the first points.
    const int64_t spans = d.Closed() ? (int64_t(d.count) + d.stride - 1) / d.stride
                                     : (int64_t(d.count) - d.order) / d.stride + 1;
    // A span covers stride control-point intervals, so each interval gets steps samples.
    return StoreSampleCount(d, spans, d.stride * d.steps);
}

void SurfaceEvaluator::FillBasisTable(Direction& d) const
{
    const int32_t order = d.order;
    const int64_t perSpan = d.stride * d.steps;
    // Tangents are per half step of the span-local parameter.
    const double slopeScale = 0.5 / double(perSpan);
    for (int32_t i = 0; i < d.samples; ++i)
    {
        // The min puts the final sample of an open direction at t = 1 of the last span, not at t =
        // 0 of a span that does not exist; for example, perSpan 4 with 2 spans maps sample 8 to
        // span 1 and t = 1.
        const int64_t span = std::min<int64_t>(i / perSpan, d.spans - 1);
        const double t = double(i - span * perSpan) / double(perSpan);
        const double powers[4] = {t * t * t, t * t, t, 1.0};
        for (int32_t b = 0; b < order; ++b)
        {
            const double* row = d.basis + 4 * b;
            double value = 0.0;
            for (int32_t e = 0; e < 4; ++e)
                value += row[e] * powers[e];
            const int32_t slot = i * order + b;
            d.values[slot] = value;
            // The derivative of the row's cubic, 3a t^2 + 2b t + c, scaled per sample.
            d.slopes[slot] = slopeScale * (3 * row[0] * powers[1] + 2 * row[1] * t + row[2]);
            // For example, count 7, stride 3, span 2 and b = 2 give index 8, which wraps to 1.
            d.columns[slot] = d.Wrap(span * d.stride + b);
        }
    }
}

// The result is cached: until a setting changes, a refused configuration stays refused and Build
// does not run again.
bool SurfaceEvaluator::Prepare()
{
    if (tablesDirty_)
    {
        prepared_ = Build();
        tablesDirty_ = false;
    }
    return prepared_;
}

bool SurfaceEvaluator::Build()
{
    Direction& u = dirs_[0];
    Direction& v = dirs_[1];
    if (!points_ || !CountSamples(u) || !CountSamples(v) ||
        int64_t(u.samples) * v.samples > kMaxSurfaceSamples)
        return false;
    const int64_t pointCount = int64_t(u.count) * v.count;
    // Capping pointCount at INT32_MAX / 4 keeps the four doubles per point of homogeneous_ within
    // an int32 size. When weights are given, they must cover every control point.
    if (pointCount > INT32_MAX / 4 || (weights_ && weightCount_ < pointCount))
        return false;
    for (Direction* d : {&u, &v})
    {
        const int32_t size = d->samples * d->order;
        if (!d->columns.SetSize(size) || !d->values.SetSize(size) || !d->slopes.SetSize(size))
            return false;
        FillBasisTable(*d);
    }
    // The row scratch holds four doubles per control column, enough for the homogeneous form.
    if (!rowSum_.SetSize(4 * u.count) || !rowSlope_.SetSize(4 * u.count))
        return false;
    if (!weights_)
        return true;
    // Only a rational surface needs homogeneous storage and the check that no sample divides by a
    // zero or non-finite weight sum.
    return homogeneous_.SetSize(int32_t(4 * pointCount)) && WeightSumsValid();
}

// Reuses rowSum_ as scratch for the v-combined weights of each control column, then combines them
// along u in the same order as CombineRow and SampleAt. This checks every denominator SampleAt
// will divide by.
bool SurfaceEvaluator::WeightSumsValid()
{
    const Direction& u = dirs_[0];
    const Direction& v = dirs_[1];
    double* columnSums = rowSum_.Items();
    for (int32_t r = 0; r < v.samples; ++r)
    {
        std::fill(columnSums, columnSums + u.count, 0.0);
        for (int32_t k = 0; k < v.order; ++k)
        {
            const double basis = v.values[r * v.order + k];
            const double* weights = weights_ + int64_t(v.columns[r * v.order + k]) * u.count;
            for (int32_t col = 0; col < u.count; ++col)
                columnSums[col] += basis * weights[col];
        }
        for (int32_t c = 0; c < u.samples; ++c)
        {
            double sum = 0.0;
            for (int32_t l = 0; l < u.order; ++l)
                sum += u.values[c * u.order + l] * columnSums[u.columns[c * u.order + l]];
            if (sum == 0.0 || !std::isfinite(sum))
                return false;
        }
    }
    return true;
}

// --- Collapsed edges ---

bool SurfaceEvaluator::Collapsed(Edge edge)
{
    // Detection needs the counts validated first; when the configuration is refused, false is
    // returned and pointsChanged_ stays set.
    if (pointsChanged_)
    {
        if (!Prepare())
            return false;
        DetectCollapsedEdges();
    }
    return collapsed_[edge];
}

void SurfaceEvaluator::DetectCollapsedEdges()
{
    const int32_t uCount = dirs_[0].count;
    const int32_t vCount = dirs_[1].count;
    // Whether the count points from first, step apart, are one point.
    auto onePoint = [this](int64_t first, int64_t step, int32_t count) {
        // Sums of absolute differences per coordinate between neighbours, so the points must stay
        // nearly still along the whole row, not only end to end.
        double sums[3] = {};
        for (int32_t i = 1; i < count; ++i)
        {
            const Vec4d& a = points_[first + (i - 1) * step];
            const Vec4d& b = points_[first + i * step];
            for (int32_t e = 0; e < 3; ++e)
                sums[e] += std::fabs(b[e] - a[e]);
        }
        return sums[0] < kCollapsedEdgeTolerance && sums[1] < kCollapsedEdgeTolerance &&
               sums[2] < kCollapsedEdgeTolerance;
    };
    auto row = [&](int32_t r) { return onePoint(int64_t(r) * uCount, 1, uCount); };
    auto column = [&](int32_t c) { return onePoint(c, uCount, vCount); };
    // Rows run along u, so a collapsed first or second row marks the v start edge. Prepare
    // guarantees at least two rows and two columns for the second-row and second-column checks.
    collapsed_[kVStart] = row(0) || row(1);
    collapsed_[kVEnd] = row(vCount - 1) || row(vCount - 2);
    collapsed_[kUStart] = column(0) || column(1);
    collapsed_[kUEnd] = column(uCount - 1) || column(uCount - 2);
    pointsChanged_ = false;
}

// --- Evaluation ---

const double* SurfaceEvaluator::SumPoints()
{
    // The polynomial form sums the control points as they are, four doubles per point of which C =
    // 3 are read.
    if (!weights_)
        return points_->Data();
    double* homogeneous = homogeneous_.Items();
    // The count equals the control point count that Build sized homogeneous_ for.
    const int32_t count = homogeneous_.Count() / 4;
    for (int32_t i = 0; i < count; ++i)
    {
        const double w = weights_[i];
        homogeneous[4 * i] = w * points_[i].x;
        homogeneous[4 * i + 1] = w * points_[i].y;
        homogeneous[4 * i + 2] = w * points_[i].z;
        homogeneous[4 * i + 3] = w;
    }
    return homogeneous;
}

template <int C> void SurfaceEvaluator::CombineRow(const double* points, int32_t r)
{
    const Direction& u = dirs_[0];
    const Direction& v = dirs_[1];
    double* sum = rowSum_.Items();
    double* slope = rowSlope_.Items();
    // Cleared first because every contributing control row accumulates into the scratch.
    std::fill(sum, sum + 4 * u.count, 0.0);
    std::fill(slope, slope + 4 * u.count, 0.0);
    for (int32_t k = 0; k < v.order; ++k)
    {
        const int32_t slot = r * v.order + k;
        const double basis = v.values[slot];
        const double basisSlope = v.slopes[slot];
        const double* row = points + 4 * int64_t(v.columns[slot]) * u.count;
        for (int32_t col = 0; col < u.count; ++col)
            for (int32_t e = 0; e < C; ++e)
            {
                sum[4 * col + e] += basis * row[4 * col + e];
                slope[4 * col + e] += basisSlope * row[4 * col + e];
            }
    }
}

// Needs CombineRow for the same sample row first. The u slopes applied to rowSum_ give the u
// tangent, and the u values applied to rowSlope_ give the v tangent.
template <int C> SurfaceEvaluator::Sample SurfaceEvaluator::SampleAt(int32_t c) const
{
    const Direction& u = dirs_[0];
    const double* sum = rowSum_.Items();
    const double* slope = rowSlope_.Items();
    double a[C] = {}, au[C] = {}, av[C] = {};
    for (int32_t l = 0; l < u.order; ++l)
    {
        const int32_t slot = c * u.order + l;
        const double basis = u.values[slot];
        const double basisSlope = u.slopes[slot];
        const double* q = sum + 4 * u.columns[slot];
        const double* qv = slope + 4 * u.columns[slot];
        for (int32_t e = 0; e < C; ++e)
        {
            a[e] += basis * q[e];
            au[e] += basisSlope * q[e];
            av[e] += basis * qv[e];
        }
    }
    Sample sample;
    for (int32_t e = 0; e < 3; ++e)
    {
        if constexpr (C == 4)
        {
            // The quotient rule on A / W, where W is the fourth sum.
            const double point = a[e] / a[3];
            sample.point[e] = point;
            sample.du[e] = (au[e] - point * au[3]) / a[3];
            sample.dv[e] = (av[e] - point * av[3]) / a[3];
        }
        else
        {
            sample.point[e] = a[e];
            sample.du[e] = au[e];
            sample.dv[e] = av[e];
        }
    }
    return sample;
}

template <int C> void SurfaceEvaluator::EvaluateGrid(const double* points)
{
    Vec4d* point = pointOutput_;
    Vec4d* normal = normalOutput_;
    // Walks the samples row by row, so output k is row k / USampleCount and column k %
    // USampleCount, and each set of control rows is combined once per sample row.
    for (int32_t r = 0; r < dirs_[1].samples; ++r)
    {
        CombineRow<C>(points, r);
        for (int32_t c = 0; c < dirs_[0].samples; ++c, ++point, ++normal)
        {
            const Sample sample = SampleAt<C>(c);
            point->x = sample.point[0];
            point->y = sample.point[1];
            point->z = sample.point[2];
            // dv x du fixes the orientation. The result is not normalised and is zero wherever a
            // tangent vanishes.
            Cross(sample.dv, sample.du, *normal);
        }
    }
}

template <int C>
SurfaceEvaluator::Sample SurfaceEvaluator::SampleAtGrid(const double* points, int32_t r, int32_t c)
{
    // This overwrites the row scratch, so it suits only calls made after the grid is written.
    CombineRow<C>(points, r);
    return SampleAt<C>(c);
}

template <int C> void SurfaceEvaluator::FixCollapsedEdgeNormals(const double* points)
{
    const int32_t n = dirs_[0].samples;
    const int32_t m = dirs_[1].samples;
    Vec4d* normals = normalOutput_;
    Vec4d normal;
    // Each fix writes one normal along a whole edge; later ones overwrite the corners.
    if (collapsed_[kUStart])
    {
        // The v tangent is taken one sample column in, at column 1, where the edge's own may
        // vanish, and is crossed with the u tangent at corner sample (0, 0).
        Cross(SampleAtGrid<C>(points, 0, 1).dv, SampleAtGrid<C>(points, 0, 0).du, normal);
        for (int32_t r = 0; r < m; ++r)
            normals[int64_t(r) * n] = {normal.x, normal.y, normal.z, normals[int64_t(r) * n].w};
    }
    if (collapsed_[kUEnd])
    {
        Cross(SampleAtGrid<C>(points, 0, n - 2).dv, SampleAtGrid<C>(points, 0, n - 1).du, normal);
        for (int32_t r = 0; r < m; ++r)
        {
            Vec4d& target = normals[int64_t(r) * n + n - 1];
            target = {normal.x, normal.y, normal.z, target.w};
        }
    }
    if (collapsed_[kVStart])
    {
        Cross(SampleAtGrid<C>(points, 0, 0).dv, SampleAtGrid<C>(points, 1, 0).du, normal);
        for (int32_t c = 0; c < n; ++c)
            normals[c] = {normal.x, normal.y, normal.z, normals[c].w};
    }
    if (collapsed_[kVEnd])
    {
        Cross(SampleAtGrid<C>(points, m - 1, 0).dv, SampleAtGrid<C>(points, m - 2, 0).du, normal);
        for (int32_t c = 0; c < n; ++c)
        {
            Vec4d& target = normals[int64_t(m - 1) * n + c];
            target = {normal.x, normal.y, normal.z, target.w};
        }
    }
}

int32_t SurfaceEvaluator::GatherInfluences(int32_t sample, int32_t* points, double* weights) const
{
    const Direction& u = dirs_[0];
    const Direction& v = dirs_[1];
    // Being const, it cannot prepare, so it answers only after a successful Prepare with no
    // setting changed since.
    if (tablesDirty_ || !prepared_ || sample < 0 || sample >= u.samples * v.samples)
        return 0;
    // For example, with USampleCount 5, sample 12 lies in row 2, column 2.
    const int32_t r = sample / u.samples;
    const int32_t c = sample % u.samples;
    int32_t count = 0;
    for (int32_t k = 0; k < v.order; ++k)
    {
        const double vBasis = v.values[r * v.order + k];
        // It walks the same order x order control points as SampleAt, so the caller's arrays must
        // hold v.order x u.order entries.
        const int32_t rowStart = v.columns[r * v.order + k] * u.count;
        for (int32_t l = 0; l < u.order; ++l)
        {
            const int32_t point = rowStart + u.columns[c * u.order + l];
            double weight = vBasis * u.values[c * u.order + l];
            if (weights_)
                weight *= weights_[point];
            // Zero products are dropped; for example, a cubic Bezier sample at t = 0 in both
            // directions yields only the corner point.
            if (weight != 0.0)
            {
                points[count] = point;
                weights[count++] = weight;
            }
        }
    }
    return count;
}

bool SurfaceEvaluator::Tessellate()
{
    if (!Prepare() || !pointOutput_ || !normalOutput_)
        return false;
    // Prepare may already have succeeded through the sample counts without detecting edges, so
    // detection runs here when the points changed.
    if (pointsChanged_)
        DetectCollapsedEdges();
    // On the rational path, homogeneous_ is rewritten from the current points and weights on every
    // call, so a new shape needs no rebuild.
    const double* points = SumPoints();
    if (weights_)
    {
        EvaluateGrid<4>(points);
        FixCollapsedEdgeNormals<4>(points);
    }
    else
    {
        EvaluateGrid<3>(points);
        FixCollapsedEdgeNormals<3>(points);
    }
    return true;
}

} // namespace kit
