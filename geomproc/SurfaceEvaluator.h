// Samples a rectangular grid of control points on a regular grid of surface points: a position
// and an unnormalised normal (v tangent x u tangent) per sample, and the weight of every
// control point on every sample. This class evaluates patches, whose bases are uniform
// cubic (or lower) polynomials given by 4x4 matrices; RationalSurfaceEvaluator derives the
// NURBS form (knot-vector bases and a weight per control point).
//
// Calling order: create; wrap modes; steps (after the basis, which resets them to 4); control
// points; for NURBS the knot vectors and weights; USampleCount x VSampleCount records in each
// output; the outputs; Tessellate. Further shapes of one surface: StoreControlPoints with the
// same counts, the outputs moved, Tessellate again; the tables are built once and reused.
//
// The sample counts validate the configuration first (orders, counts, strides, steps, knots,
// weights, the bounds below, all in 64-bit arithmetic) and are 0 when it is refused; Tessellate
// then fails without touching anything. The evaluator only reads the control points (x, y, z),
// knots and weights, which the caller keeps alive; it writes x, y, z of the output records and
// never w. Control point (row r, column c) is element r x uCount + c; sample k lies in grid row
// k / USampleCount and column k % USampleCount.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/Vec4d.h"

#include <cstdint>

namespace kit
{

// What a surface may cost: samples (a mesh spends about 200 bytes on each) and the order of a
// direction.
constexpr int64_t kMaxSurfaceSamples = int64_t(1) << 22;
constexpr int32_t kMaxSurfaceOrder = 8;

class SurfaceEvaluator
{
public:
    // Bases by the patch type codes (FbxPatch::BasisType: 0 cubic Bezier, 1 quadratic Bezier,
    // 2 cardinal, 3 B-spline, 4 linear). Null when memory runs out.
    static SurfaceEvaluator* CreatePatch(int32_t uBasis, int32_t vBasis);
    // A RationalSurfaceEvaluator of those orders.
    static SurfaceEvaluator* CreateNurbs(int32_t uOrder, int32_t vOrder);
    // Null does nothing.
    static void Destroy(SurfaceEvaluator* evaluator);

    // A patch evaluator with no basis yet; CreatePatch selects them.
    SurfaceEvaluator() = default;
    virtual ~SurfaceEvaluator() = default;
    SurfaceEvaluator(const SurfaceEvaluator&) = delete;
    SurfaceEvaluator& operator=(const SurfaceEvaluator&) = delete;

    // 1: the direction wraps around (closed); any other value: open.
    void StoreUClosed(int32_t mode) { Set(dirs_[0].wrap, mode); }
    void StoreVClosed(int32_t mode) { Set(dirs_[1].wrap, mode); }
    int32_t UClosedMode() const { return dirs_[0].wrap; }
    int32_t VClosedMode() const { return dirs_[1].wrap; }
    // Subdivisions per control-point interval (patches) or per knot span (NURBS); 0 is 1.
    void StoreUSteps(uint32_t steps) { StoreSteps(dirs_[0], steps); }
    void StoreVSteps(uint32_t steps) { StoreSteps(dirs_[1], steps); }
    // Control points one span combines.
    void StoreUOrder(int32_t order) { Set(dirs_[0].order, order); }
    void StoreVOrder(int32_t order) { Set(dirs_[1].order, order); }
    // Control points between the first points of consecutive spans.
    void StoreUStride(int32_t stride) { Set(dirs_[0].stride, stride); }
    void StoreVStride(int32_t stride) { Set(dirs_[1].stride, stride); }
    // Row i holds the coefficients of basis function i for t^3, t^2, t, 1.
    void StoreUBasisMatrix(const double matrix[16]) { StoreBasisMatrix(dirs_[0], matrix); }
    void StoreVBasisMatrix(const double matrix[16]) { StoreBasisMatrix(dirs_[1], matrix); }
    // A patch type code: its matrix, order and stride, then 4 steps; other codes do nothing.
    void SelectUBasis(int32_t code) { SelectBasis(dirs_[0], code); }
    void SelectVBasis(int32_t code) { SelectBasis(dirs_[1], code); }
    // The cardinal basis of that tension (1 gives the cardinal patch type), order 4, stride 1.
    void StoreUTension(double tension) { StoreTension(dirs_[0], tension); }
    void StoreVTension(double tension) { StoreTension(dirs_[1], tension); }
    // uCount points per row, vCount rows.
    void StoreControlPoints(const Vec4d* points, int32_t uCount, int32_t vCount);
    // The NURBS form's knot vectors and weights (see RationalSurfaceEvaluator); count values
    // at data. The patch form keeps none.
    virtual void StoreKnotData(int32_t kind, const double* data, int32_t count);
    void StorePointOutput(Vec4d* points) { pointOutput_ = points; }
    void StoreNormalOutput(Vec4d* normals) { normalOutput_ = normals; }

    // Samples along the direction; 0 when the configuration is refused.
    int32_t USampleCount() { return Prepare() ? dirs_[0].samples : 0; }
    int32_t VSampleCount() { return Prepare() ? dirs_[1].samples : 0; }

    // An edge is collapsed when its first or second row (column) of control points is one
    // point (the coordinates vary by less than 1e-8 along it); its normals are then fixed.
    bool UStartCollapsed() { return Collapsed(kUStart); }
    bool UEndCollapsed() { return Collapsed(kUEnd); }
    bool VStartCollapsed() { return Collapsed(kVStart); }
    bool VEndCollapsed() { return Collapsed(kVEnd); }

    // Writes every sample's position and normal. False, writing nothing, for a refused
    // configuration or a missing output.
    bool Tessellate();
    // The control points that influence the sample and their weights (the basis products,
    // times the control point's weight on a rational surface), those not exactly 0, in the
    // order of the span's rows and then columns: their count, at most kMaxSurfaceOrder
    // squared; 0 for a sample outside the grid or before the configuration is accepted.
    int32_t GatherInfluences(int32_t sample, int32_t* points, double* weights) const;

protected:
    // One parametric direction: its settings and, once prepared, one entry per sample along it:
    // the order control-point columns (rows) the sample combines, already wrapped, with their
    // basis values and derivatives.
    struct Direction
    {
        int32_t wrap = 0;
        int32_t order = 4;
        int64_t steps = 4;
        int32_t stride = 1;
        int32_t count = 0;
        bool hasBasis = false;
        double basis[16] = {};
        double tension = 0.0;
        const double* knots = nullptr;
        int32_t knotCount = 0;

        int32_t spans = 0;
        int32_t samples = 0;
        KitArray<int32_t> columns;
        KitArray<double> values;
        KitArray<double> slopes;

        bool Closed() const { return wrap == 1; }
        // A column (row) index past the end taken from the start again; one turn suffices.
        int32_t Wrap(int64_t index) const { return int32_t(index < count ? index : index - count); }
    };

    // Checks the direction and sets its spans and samples; false when refused.
    virtual bool CountSamples(Direction& direction) const;
    // Spans x samples per span, plus the closing sample of an open direction, within the
    // bounds; false when they are passed.
    static bool StoreSampleCount(Direction& direction, int64_t spans, int64_t perSpan);
    // Fills the direction's tables, sized for its samples and order.
    virtual void FillBasisTable(Direction& direction) const;

    // Marks the tables for rebuilding when a setting changes.
    template <class T> void Set(T& field, T value)
    {
        if (field != value)
        {
            field = value;
            tablesDirty_ = true;
        }
    }

    Direction dirs_[2]; // u, v
    // One weight per control point of a rational surface; null for a polynomial one.
    const double* weights_ = nullptr;
    int32_t weightCount_ = 0;

private:
    enum Edge
    {
        kUStart,
        kUEnd,
        kVStart,
        kVEnd
    };

    // Position and tangents of one sample.
    struct Sample
    {
        double point[3];
        double du[3];
        double dv[3];
    };

    void StoreSteps(Direction& direction, uint32_t steps);
    void StoreBasisMatrix(Direction& direction, const double matrix[16]);
    void SelectBasis(Direction& direction, int32_t code);
    void StoreTension(Direction& direction, double tension);

    // Validates and builds the tables when a setting changed; whether the configuration holds.
    bool Prepare();
    bool Build();
    // Every sample's weight sum W of a rational surface is finite and not 0.
    bool WeightSumsValid();
    bool Collapsed(Edge edge);
    void DetectCollapsedEdges();

    // The points the sums run over: x, y, z (and w x, y, z, w for rational surfaces), four
    // doubles per control point.
    const double* SumPoints();
    // Combines the control rows of sample row r, per control column: components rowSum and
    // rowSlope (derivative along v) of every column, C components each.
    template <int C> void CombineRow(const double* points, int32_t r);
    template <int C> Sample SampleAt(int32_t c) const;
    template <int C> void EvaluateGrid(const double* points);
    template <int C> Sample SampleAtGrid(const double* points, int32_t r, int32_t c);
    template <int C> void FixCollapsedEdgeNormals(const double* points);

    const Vec4d* points_ = nullptr;
    Vec4d* pointOutput_ = nullptr;
    Vec4d* normalOutput_ = nullptr;
    bool tablesDirty_ = true;
    bool prepared_ = false;
    bool pointsChanged_ = true;
    bool collapsed_[4] = {};
    // Scratch of one row: the combined points and their v derivatives, 4 doubles per column.
    KitArray<double> rowSum_;
    KitArray<double> rowSlope_;
    // The homogeneous control points (w x, w y, w z, w) of a rational surface.
    KitArray<double> homogeneous_;
};

} // namespace kit
