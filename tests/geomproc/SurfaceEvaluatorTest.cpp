/*
 * Tests a surface evaluator built either as a patch with a basis per direction or as a rational
 * surface of given orders. Each test configures control points, steps, closed flags, knots and
 * weights through Store calls, then tessellates into caller-owned point and normal buffers. It
 * checks sample counts, positions, normals and the per-sample influences from GatherInfluences.
 * The tests read influences after a tessellation of the same configuration. A refused
 * configuration must report zero samples and fail to tessellate.
 */
#include "geomproc/SurfaceEvaluator.h"

#include "geometry/FbxPatch.h"
#include "geomproc/RationalSurfaceEvaluator.h"
#include "SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

using namespace kit;
using namespace surface_test;

namespace
{

// Deleter that returns an evaluator through SurfaceEvaluator::Destroy instead of delete, matching
// the Create factories below.
struct EvaluatorRelease
{
    void operator()(SurfaceEvaluator* evaluator) const { SurfaceEvaluator::Destroy(evaluator); }
};
using Evaluator = std::unique_ptr<SurfaceEvaluator, EvaluatorRelease>;

Evaluator Patch(int32_t uBasis, int32_t vBasis)
{
    return Evaluator(SurfaceEvaluator::CreatePatch(uBasis, vBasis));
}

Evaluator Nurbs(int32_t uOrder, int32_t vOrder)
{
    return Evaluator(SurfaceEvaluator::CreateNurbs(uOrder, vOrder));
}

// The samples of one tessellation; w of every record starts at 7, which must stay.
struct Samples
{
    // Sample counts read before tessellating. Buffers hold nu * nv records, row by row along v, so
    // sample index = row * nu + column.
    int32_t nu = 0;
    int32_t nv = 0;
    std::vector<Vec4d> points;
    std::vector<Vec4d> normals;
};

Samples Tessellate(SurfaceEvaluator& evaluator)
{
    Samples samples;
    samples.nu = evaluator.USampleCount();
    samples.nv = evaluator.VSampleCount();
    // Every record starts with w = 7 and normals are a copy of that, so the check below shows
    // whether the evaluator touched w in either buffer.
    samples.points.assign(size_t(samples.nu) * samples.nv, Vec4d(0, 0, 0, 7));
    samples.normals = samples.points;
    evaluator.StorePointOutput(samples.points.data());
    evaluator.StoreNormalOutput(samples.normals.data());
    // EXPECT rather than ASSERT, so a failed tessellation still returns the samples for the later
    // checks.
    EXPECT_TRUE(evaluator.Tessellate());
    for (size_t i = 0; i < samples.points.size(); ++i)
        EXPECT_TRUE(samples.points[i].w == 7 && samples.normals[i].w == 7) << i;
    return samples;
}

// The influences on a sample, in their order.
std::vector<std::pair<int32_t, double>> InfluencesOn(const SurfaceEvaluator& evaluator,
                                                     int32_t sample)
{
    // One sample takes at most one influence per u and v basis function, so order squared entries
    // bound what GatherInfluences writes.
    int32_t points[kMaxSurfaceOrder * kMaxSurfaceOrder];
    double weights[kMaxSurfaceOrder * kMaxSurfaceOrder];
    std::vector<std::pair<int32_t, double>> influences;
    // The loop condition calls GatherInfluences again on every pass, so it relies on the count
    // being the same each time.
    for (int32_t k = 0; k < evaluator.GatherInfluences(sample, points, weights); ++k)
        influences.emplace_back(points[k], weights[k]);
    return influences;
}

std::vector<int32_t> SourcesOf(const SurfaceEvaluator& evaluator, int32_t sample)
{
    std::vector<int32_t> sources;
    for (const auto& influence : InfluencesOn(evaluator, sample))
        sources.push_back(influence.first);
    return sources;
}

double Bernstein(int32_t i, double t)
{
    // Cubic coefficients only: i must be 0 to 3.
    const double binomial[] = {1, 3, 3, 1};
    return binomial[i] * std::pow(t, i) * std::pow(1 - t, 3 - i);
}

// The cubic Bezier surface of a 4 x 4 grid at (u, v).
Vec4d BezierPoint(const std::vector<Vec4d>& grid, double u, double v)
{
    Vec4d point;
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t l = 0; l < 4; ++l)
            point += grid[size_t(4 * k + l)] * (Bernstein(k, v) * Bernstein(l, u));
    return point;
}

// Only x, y and z are compared; w is ignored.
void ExpectNear(const Vec4d& actual, const Vec4d& expected, double tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

} // namespace

TEST(SurfaceEvaluatorTest, CubicBezierPatch)
{
    const std::vector<Vec4d> grid = WavyGrid(4, 4);
    Evaluator evaluator = Patch(FbxPatch::kBezier, FbxPatch::kBezier);
    evaluator->StoreControlPoints(grid.data(), 4, 4);
    const Samples samples = Tessellate(*evaluator);
    // One cubic Bezier span sampled at 13 points per direction, a parameter step of 1/12.
    ASSERT_EQ(samples.nu, 13);
    ASSERT_EQ(samples.nv, 13);
    const struct
    {
        size_t sample, point;
    } corners[] = {{0, 0}, {12, 3}, {156, 12}, {168, 15}};
    for (const auto& corner : corners)
        ExpectNear(samples.points[corner.sample], grid[corner.point], 1e-15, "corner");
    // Row 6 is v = 6/12 = 0.5 and column 3 is u = 3/12 = 0.25.
    ExpectNear(samples.points[6 * 13 + 3], BezierPoint(grid, 0.25, 0.5), 1e-12, "inside");
    // At the first corner only point 0 has a nonzero Bernstein product, so it is the single
    // influence with weight exactly 1.
    EXPECT_EQ(InfluencesOn(*evaluator, 0), (std::vector<std::pair<int32_t, double>>{{0, 1.0}}));
}

TEST(SurfaceEvaluatorTest, LinearPatchesAndHalfStepTangents)
{
    // A 2 x 2 linear patch at one step samples its control points.
    const std::vector<Vec4d> square = WavyGrid(2, 2);
    Evaluator linear = Patch(FbxPatch::kLinear, FbxPatch::kLinear);
    linear->StoreUSteps(1);
    linear->StoreVSteps(1);
    linear->StoreControlPoints(square.data(), 2, 2);
    const Samples corners = Tessellate(*linear);
    ASSERT_EQ(corners.points.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        ExpectNear(corners.points[i], square[i], 0, "linear corner");

    // The unit square, u along +X and v along +Y: dv x du of half-step tangents.
    const std::vector<Vec4d> unit = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    for (uint32_t steps : {1u, 2u, 4u})
    {
        Evaluator evaluator = Patch(FbxPatch::kLinear, FbxPatch::kLinear);
        evaluator->StoreUSteps(steps);
        evaluator->StoreVSteps(steps);
        evaluator->StoreControlPoints(unit.data(), 2, 2);
        const Samples samples = Tessellate(*evaluator);
        for (const Vec4d& normal : samples.normals)
            ExpectNear(normal, Vec4d(0, 0, -0.25 / (steps * steps)), 1e-15, "normal");
    }
}

TEST(SurfaceEvaluatorTest, StepsAndClosedDirections)
{
    const std::vector<Vec4d> grid = WavyGrid(8, 2);
    Evaluator evaluator = Patch(FbxPatch::kLinear, FbxPatch::kLinear);
    evaluator->StoreControlPoints(grid.data(), 8, 2);
    evaluator->StoreUSteps(0);
    // Eight linear points give 7 spans; one step each plus the end sample makes 8.
    EXPECT_EQ(evaluator->USampleCount(), 8); // 7 spans of one step, and the closing sample
    evaluator->SelectUBasis(FbxPatch::kBSpline); // back to 4 steps
    // A cubic B-spline over 8 points has 8 - 3 = 5 spans; 5 * 4 + 1 = 21.
    EXPECT_EQ(evaluator->USampleCount(), 4 * 5 + 1);

    // Closed: 8 spans of 4 steps; the sample after the last would repeat sample 0.
    evaluator->StoreUClosed(1);
    const Samples samples = Tessellate(*evaluator);
    // 8 wrapped spans of 4 steps is 32 with no end sample. v stays linear over 2 points: one span
    // of 4 steps plus one gives 5.
    EXPECT_EQ(samples.nu, 32);
    EXPECT_EQ(samples.nv, 5);
    // Sample 31 is the last step of span 7, which reads points 7, 0, 1, 2.
    const std::vector<int32_t> lastSpan = SourcesOf(*evaluator, 31);
    EXPECT_EQ(std::set<int32_t>(lastSpan.begin(), lastSpan.end()),
              (std::set<int32_t>{7, 0, 1, 2}));
    // Where the last span ends and the first begins.
    ExpectNear(samples.points[0], (grid[0] + grid[1] * 4 + grid[2]) / 6, 1e-12, "seam");

    // A closed cubic Bezier steps three points per span: 7 points give 3 spans, the last one
    // (points 6, 0, 1, 2) wrapping to the start.
    Evaluator bezier = Patch(FbxPatch::kBezier, FbxPatch::kLinear);
    const std::vector<Vec4d> seven = WavyGrid(7, 2);
    bezier->StoreUClosed(1);
    bezier->StoreControlPoints(seven.data(), 7, 2);
    // The count is available straight after configuration, before any output is stored: spans
    // start at points 0, 3 and 6, giving 3 spans of 12 steps.
    EXPECT_EQ(bezier->USampleCount(), 3 * 12);
    Tessellate(*bezier);
    // Sample 30 is 30 / 12 = span 2, the wrapping one.
    const std::vector<int32_t> wrapped = SourcesOf(*bezier, 30);
    EXPECT_EQ(std::set<int32_t>(wrapped.begin(), wrapped.end()),
              (std::set<int32_t>{6, 0, 1, 2}));
}

TEST(SurfaceEvaluatorTest, TensionOneIsTheCardinalBasis)
{
    const std::vector<Vec4d> grid = WavyGrid(5, 4);
    Evaluator cardinal = Patch(FbxPatch::kCardinal, FbxPatch::kCardinal);
    Evaluator tension = Patch(FbxPatch::kLinear, FbxPatch::kCardinal);
    // Four steps are stored as well so both evaluators sample the same grid, which the size
    // assertion checks.
    tension->StoreUTension(1.0);
    tension->StoreUSteps(4);
    for (SurfaceEvaluator* evaluator : {cardinal.get(), tension.get()})
        evaluator->StoreControlPoints(grid.data(), 5, 4);
    const Samples expected = Tessellate(*cardinal);
    const Samples actual = Tessellate(*tension);
    ASSERT_EQ(actual.points.size(), expected.points.size());
    for (size_t i = 0; i < actual.points.size(); ++i)
        ExpectNear(actual.points[i], expected.points[i], 0, "tension 1");
    tension->StoreUTension(0.5);
    // Sample 3 lies inside the first span, away from any control point, so a change of tension
    // must move it.
    EXPECT_GT(Tessellate(*tension).points[3].DistanceTo(expected.points[3]), 1e-6);
}

TEST(SurfaceEvaluatorTest, CollapsedEdgesShareOneNormal)
{
    // Row 0 is a pole: every sample of output row 0 is that point and gets one normal.
    std::vector<Vec4d> grid = WavyGrid(4, 4);
    for (int32_t c = 0; c < 4; ++c)
        grid[size_t(c)] = Vec4d(0.5, -1, 0.25, 1);
    Evaluator evaluator = Patch(FbxPatch::kBezier, FbxPatch::kBezier);
    evaluator->StoreControlPoints(grid.data(), 4, 4);
    EXPECT_TRUE(evaluator->VStartCollapsed());
    EXPECT_FALSE(evaluator->VEndCollapsed());
    EXPECT_FALSE(evaluator->UStartCollapsed());
    const Samples samples = Tessellate(*evaluator);
    const Vec4d pole = samples.normals[0];
    EXPECT_GT(pole.Norm3(), 1e-6);
    for (int32_t c = 0; c < samples.nu; ++c)
        ExpectNear(samples.normals[size_t(c)], pole, 0, "pole row");
    // Sample nu + 1 is in row 1, off the pole, and must not inherit the pole normal.
    EXPECT_GT(samples.normals[size_t(samples.nu) + 1].DistanceTo(pole), 1e-9);

    // Lower orders read no column past their own at the end of an open direction.
    const std::vector<Vec4d> quadratic = WavyGrid(3, 3);
    Evaluator lower = Patch(FbxPatch::kBezierQuadric, FbxPatch::kBezierQuadric);
    lower->StoreControlPoints(quadratic.data(), 3, 3);
    Tessellate(*lower);
    // Sample 80 is expected to rest on the last control point alone. Sample 4 lies in row 0 with v
    // = 0, so only that row's 3 columns influence it.
    EXPECT_EQ(SourcesOf(*lower, 80), (std::vector<int32_t>{8}));
    EXPECT_EQ(SourcesOf(*lower, 4).size(), 3u);
}

TEST(SurfaceEvaluatorTest, ClampedNurbsIsTheBezierSurface)
{
    const std::vector<Vec4d> grid = WavyGrid(4, 4);
    // Four equal knots at each end clamp a single span, so the surface is the Bezier one.
    const std::vector<double> knots = {0, 0, 0, 0, 1, 1, 1, 1};
    const std::vector<double> ones(16, 1.0), threes(16, 3.0);
    Evaluator evaluator = Nurbs(4, 4);
    evaluator->StoreControlPoints(grid.data(), 4, 4);
    // Knot slot 1 holds u knots, slot 2 v knots and slot 0 the weights, one per control point.
    evaluator->StoreKnotData(1, knots.data(), 8);
    evaluator->StoreKnotData(2, knots.data(), 8);
    evaluator->StoreKnotData(0, ones.data(), 16);
    const Samples samples = Tessellate(*evaluator);
    ASSERT_EQ(samples.nu, 5);
    ASSERT_EQ(samples.nv, 5);
    for (int32_t r = 0; r < 5; ++r)
        for (int32_t c = 0; c < 5; ++c)
            ExpectNear(samples.points[size_t(5 * r + c)],
                       BezierPoint(grid, c / (4 + 1e-8), r / (4 + 1e-8)), 1e-12, "bezier");

    // Equal weights change no position; the influences carry the weight.
    std::vector<std::vector<std::pair<int32_t, double>>> unweighted;
    for (int32_t s = 0; s < 25; ++s)
        unweighted.push_back(InfluencesOn(*evaluator, s));
    evaluator->StoreKnotData(0, threes.data(), 16);
    const Samples same = Tessellate(*evaluator);
    for (size_t i = 0; i < 25; ++i)
        ExpectNear(same.points[i], samples.points[i], 1e-12, "weights 3");
    for (int32_t s = 0; s < 25; ++s)
    {
        const auto influences = InfluencesOn(*evaluator, s);
        ASSERT_EQ(influences.size(), unweighted[size_t(s)].size());
        for (size_t k = 0; k < influences.size(); ++k)
            EXPECT_NEAR(influences[k].second, 3 * unweighted[size_t(s)][k].second, 1e-15);
    }
}

TEST(SurfaceEvaluatorTest, KnotSpans)
{
    // Order 2 with a repeated inner knot: the empty interval is skipped and the next span
    // begins one point further on.
    const std::vector<Vec4d> grid = WavyGrid(4, 2);
    const std::vector<double> uKnots = {0, 0, 1, 1, 2, 2};
    const std::vector<double> vKnots = {0, 0, 1, 1};
    const std::vector<double> ones(8, 1.0);
    Evaluator evaluator = Nurbs(2, 2);
    evaluator->StoreUSteps(2);
    evaluator->StoreVSteps(1);
    evaluator->StoreControlPoints(grid.data(), 4, 2);
    evaluator->StoreKnotData(1, uKnots.data(), 6);
    evaluator->StoreKnotData(2, vKnots.data(), 4);
    evaluator->StoreKnotData(0, ones.data(), 8);
    Samples samples = Tessellate(*evaluator);
    // Intervals [0, 1] and [1, 2] are spans and [1, 1] is empty: 2 spans of 2 steps plus the end
    // sample is 5.
    EXPECT_EQ(samples.nu, 5);
    EXPECT_EQ(SourcesOf(*evaluator, 1), (std::vector<int32_t>{0, 1}));
    // Sample 2 starts the second span at u = 1, where order 2 puts full weight on point 2 alone.
    EXPECT_EQ(SourcesOf(*evaluator, 2), (std::vector<int32_t>{2}));
    EXPECT_EQ(RationalSurfaceEvaluator::CountKnotSpans(uKnots.data(), 6, 2), 2);

    // A periodic direction of 6 points and order 4 reads 6 + 7 knots: 6 spans, the last on
    // points 5, 0, 1, 2. Knots sit in a vector of exactly that size, so a read past it shows.
    const std::vector<Vec4d> ring = WavyGrid(6, 2);
    const std::vector<double> periodic = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<double> twelve(12, 1.0);
    Evaluator closed = Nurbs(4, 2);
    closed->StoreUClosed(1);
    closed->StoreControlPoints(ring.data(), 6, 2);
    closed->StoreKnotData(1, periodic.data(), 13);
    closed->StoreKnotData(2, vKnots.data(), 4);
    // Weights for 6 x 2 points.
    closed->StoreKnotData(0, twelve.data(), 12);
    samples = Tessellate(*closed);
    // 6 spans of 4 steps, no end sample since the direction wraps; sample 22 is in span 22 / 4 =
    // 5.
    EXPECT_EQ(samples.nu, 24);
    EXPECT_EQ(SourcesOf(*closed, 22), (std::vector<int32_t>{5, 0, 1, 2}));

    // A closed (not periodic) direction keeps its count + order + 1 knots and is sampled as
    // open: one span more than open, reaching back to point 0.
    const std::vector<double> closedKnots = {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4};
    Evaluator seam = Nurbs(4, 2);
    seam->StoreControlPoints(ring.data(), 6, 2);
    seam->StoreKnotData(1, closedKnots.data(), 11);
    seam->StoreKnotData(2, vKnots.data(), 4);
    seam->StoreKnotData(0, twelve.data(), 12);
    samples = Tessellate(*seam);
    // Intervals [0, 1] to [3, 4] give 4 spans of 4 steps plus the end sample.
    EXPECT_EQ(samples.nu, 4 * 4 + 1);
    // Sample 14 is in span 3, whose fourth point would be index 6 and wraps to 0.
    EXPECT_EQ(SourcesOf(*seam, 14), (std::vector<int32_t>{3, 4, 5, 0}));
}

TEST(SurfaceEvaluatorTest, MalformedConfigurationsAreRefused)
{
    const std::vector<Vec4d> grid = WavyGrid(4, 4);
    const std::vector<double> clamped = {0, 0, 0, 0, 1, 1, 1, 1};
    const std::vector<double> ones(16, 1.0);
    // A patch with the u basis, or (with an order) a NURBS with the u knots and weights.
    struct Case
    {
        const char* name;
        int32_t uBasis;
        int32_t uOrder;
        int32_t uCount, vCount;
        uint32_t uSteps, vSteps;
        std::vector<double> uKnots;
        std::vector<double> weights;
    };
    const double nan = std::nan("");
    const int32_t kPatch = -1;
    // kPatch in uOrder selects a patch; otherwise the row describes a NURBS whose v side is always
    // clamped and valid.
    const Case cases[] = {
        {"unknown basis", 7, kPatch, 4, 4, 4, 4, {}, {}},
        {"one column", FbxPatch::kBSpline, kPatch, 1, 16, 4, 4, {}, {}},
        {"negative count", FbxPatch::kBSpline, kPatch, -4, 4, 4, 4, {}, {}},
        {"fewer points than the order", FbxPatch::kBSpline, kPatch, 3, 4, 4, 4, {}, {}},
        {"huge count", FbxPatch::kBSpline, kPatch, INT32_MAX, 4, 4, 4, {}, {}},
        {"huge steps", FbxPatch::kBSpline, kPatch, 4, 4, 0xFFFFFFFFu, 4, {}, {}},
        {"too many samples", FbxPatch::kBSpline, kPatch, 4, 4, 3000, 3000, {}, {}},
        {"order 0", 0, 0, 4, 4, 4, 4, clamped, ones},
        {"order above the most", 0, kMaxSurfaceOrder + 1, 4, 4, 4, 4, clamped, ones},
        {"no knots", 0, 4, 4, 4, 4, 4, {}, ones},
        {"short knots", 0, 4, 4, 4, 4, 4, {0, 0, 0, 0, 1, 1, 1}, ones},
        {"decreasing knots", 0, 4, 4, 4, 4, 4, {0, 0, 0, 0, 1, 1, 0.5, 1}, ones},
        {"NaN knot", 0, 4, 4, 4, 4, 4, {0, 0, 0, 0, nan, 1, 1, 1}, ones},
        {"no span", 0, 4, 4, 4, 4, 4, {1, 1, 1, 1, 1, 1, 1, 1}, ones},
        {"no weights", 0, 4, 4, 4, 4, 4, clamped, {}},
        {"short weights", 0, 4, 4, 4, 4, 4, clamped, std::vector<double>(15, 1.0)},
        {"zero weights", 0, 4, 4, 4, 4, 4, clamped, std::vector<double>(16, 0.0)},
    };
    for (const Case& c : cases)
    {
        Evaluator evaluator = c.uOrder == kPatch ? Patch(c.uBasis, FbxPatch::kBSpline)
                                                : Nurbs(c.uOrder, 4);
        evaluator->StoreUSteps(c.uSteps);
        evaluator->StoreVSteps(c.vSteps);
        evaluator->StoreControlPoints(grid.data(), c.uCount, c.vCount);
        if (c.uOrder != kPatch)
        {
            // An empty case vector is passed as nullptr with length 0.
            evaluator->StoreKnotData(1, c.uKnots.empty() ? nullptr : c.uKnots.data(),
                                     int32_t(c.uKnots.size()));
            evaluator->StoreKnotData(2, clamped.data(), 8);
            evaluator->StoreKnotData(0, c.weights.empty() ? nullptr : c.weights.data(),
                                     int32_t(c.weights.size()));
        }
        // Widened before multiplying so the test's own product cannot overflow.
        const int64_t samples = int64_t(evaluator->USampleCount()) * evaluator->VSampleCount();
        EXPECT_EQ(samples, 0) << c.name;
        if (samples != 0)
            continue;
        // A single record is enough: a refused configuration reports zero samples and must write
        // none.
        Vec4d output[1];
        evaluator->StorePointOutput(output);
        evaluator->StoreNormalOutput(output);
        EXPECT_FALSE(evaluator->Tessellate()) << c.name;
    }

    // Weights whose sum vanishes at some samples only: those of the first column.
    const std::vector<Vec4d> line = WavyGrid(2, 2);
    const std::vector<double> linear = {0, 0, 1, 1};
    // Weights go row by row, so points 0 and 2, the u = 0 column, get weight 0. Their sum is zero
    // only at the samples of that column.
    const std::vector<double> firstZero = {0, 1, 0, 1};
    Evaluator evaluator = Nurbs(2, 2);
    evaluator->StoreUSteps(2);
    evaluator->StoreControlPoints(line.data(), 2, 2);
    evaluator->StoreKnotData(1, linear.data(), 4);
    evaluator->StoreKnotData(2, linear.data(), 4);
    evaluator->StoreKnotData(0, firstZero.data(), 4);
    // Zero weight sums at some samples are enough to refuse the whole surface.
    EXPECT_EQ(evaluator->USampleCount(), 0);
}
