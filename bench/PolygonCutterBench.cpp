// How fast the mesh triangulation (GeometryProcessor::MeshToTriangles) cuts one large concave
// polygon, the only polygon of its mesh, for shapes that once took quadratic time: a star of
// sorted random angles and radii in 0.2 .. 1, a comb of n / 4 teeth (each 1 wide and 50 deep,
// one unit apart, on a base below them), a regular star (radii alternating 1 and 0.3) in the
// tilted plane y = z, a staircase wedge (a right angle between two staircases of (n - 1) / 4
// unit steps each, closed by a straight side; also in the plane y = z), the comb with one tip
// corner listed twice, a strip 3 high with (n - 4) / 7 unit-square holes in a row, each
// joined to the strip's lower side by a cut there and back, turned by 180 degrees, a sawtooth
// of (n - 2) / 2 teeth (each 1 wide and 50 high, on a base below them), a band along a spiral
// of 8 turns (half as wide as the turns are apart), and a random x-monotone polygon (random
// points in the unit square sorted by x, those below the line from the leftmost to the
// rightmost one on its lower chain, the others on its upper one). Arguments: shape
// (0 star, 1 comb, 2 tilted star, 3 staircase, 4 tilted staircase, 5 comb with a doubled
// corner, 6 holed strip, 7 sawtooth, 8 spiral, 9 random monotone) and corner count; items count
// corners. The counters give the triangles and their summed area, each counted as positive, in
// the plane of the polygon against the polygon's own (a ratio of 1 when the cut tiles it). The
// sizes from 10^3 to 10^5 corners a factor of about 3 apart show that no size costs much more
// than n log n. Meshes of 100 staircase wedges or sawtooths of 10^4 corners each show the cost
// of a polygon of that size in a file.
#include "geometry/FbxMesh.h"
#include "geomproc/GeometryProcessor.h"
#include "objects/FbxObjectManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{

using namespace kit;

constexpr double kTurn = 6.283185307179586;

enum Shape : int32_t
{
    kStar = 0,
    kComb = 1,
    kTiltedStar = 2,
    kStaircase = 3,
    kTiltedStaircase = 4,
    kCombWithDoubledCorner = 5,
    kHoledStrip = 6,
    kSawtooth = 7,
    kSpiral = 8,
    kRandomMonotone = 9,
};

// The plane y = z, spanned by (1, 0, 0) and (0, 1, 1) / sqrt(2).
Vec4d Tilted(double x, double y)
{
    return Vec4d(x, y * std::sqrt(0.5), y * std::sqrt(0.5));
}

// The polygon's corners, counter-clockwise seen from the side its normal points to.
std::vector<Vec4d> Corners(Shape shape, int32_t n)
{
    std::vector<Vec4d> corners;
    corners.reserve(size_t(n));
    switch (shape)
    {
    case kStar:
    {
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<double> angles(static_cast<size_t>(n));
        for (double& angle : angles)
            angle = kTurn * unit(random);
        std::sort(angles.begin(), angles.end());
        for (const double angle : angles)
        {
            const double radius = 0.2 + 0.8 * unit(random);
            corners.push_back(Vec4d(radius * std::cos(angle), radius * std::sin(angle), 0.0));
        }
        break;
    }
    case kComb:
    case kCombWithDoubledCorner:
    {
        // Teeth over [2t, 2t + 1] from y = 0 up to 50, for t = teeth - 1 down to 0, on the
        // base from (0, -1) to (2 teeth - 1, -1): 4 teeth corners.
        const int32_t teeth = n / 4;
        corners.push_back(Vec4d(0.0, -1.0, 0.0));
        corners.push_back(Vec4d(2.0 * teeth - 1.0, -1.0, 0.0));
        for (int32_t t = teeth - 1; t >= 0; --t)
        {
            corners.push_back(Vec4d(2.0 * t + 1.0, 50.0, 0.0));
            corners.push_back(Vec4d(2.0 * t, 50.0, 0.0));
            if (t > 0)
            {
                corners.push_back(Vec4d(2.0 * t, 0.0, 0.0));
                corners.push_back(Vec4d(2.0 * t - 1.0, 0.0, 0.0));
            }
        }
        if (shape == kCombWithDoubledCorner)
            corners.insert(corners.begin() + n / 2, corners[size_t(n / 2)]);
        break;
    }
    case kTiltedStar:
        for (int32_t i = 0; i < n; ++i)
        {
            const double angle = kTurn * i / n;
            const double radius = i % 2 ? 0.3 : 1.0;
            corners.push_back(Tilted(radius * std::cos(angle), radius * std::sin(angle)));
        }
        break;
    case kStaircase:
    case kTiltedStaircase:
    {
        // From the tip (0, 0) down the lower steps to (steps, -steps), up the closing side to
        // (steps, steps + 1) and down the upper steps back to the tip.
        const int32_t steps = (n - 1) / 4;
        const auto add = [&](double x, double y)
        { corners.push_back(shape == kStaircase ? Vec4d(x, y, 0.0) : Tilted(x, y)); };
        add(0.0, 0.0);
        for (int32_t i = 0; i < steps; ++i)
        {
            add(i + 1.0, -i);
            add(i + 1.0, -i - 1.0);
        }
        for (int32_t i = steps - 1; i >= 0; --i)
        {
            add(i + 1.0, i + 2.0);
            add(i + 1.0, i + 1.0);
        }
        break;
    }
    case kHoledStrip:
    {
        // Along the lower side, up each cut and round its hole clockwise, back down the cut.
        const int32_t holes = (n - 4) / 7;
        const auto add = [&](double x, double y) { corners.push_back(Vec4d(-x, -y, 0.0)); };
        add(0.0, 0.0);
        for (int32_t h = 0; h < holes; ++h)
        {
            const double x = 2.0 * h + 1.0;
            add(x, 0.0);
            add(x, 1.0);
            add(x, 2.0);
            add(x + 1.0, 2.0);
            add(x + 1.0, 1.0);
            add(x, 1.0);
            add(x, 0.0);
        }
        add(2.0 * holes + 1.0, 0.0);
        add(2.0 * holes + 1.0, 3.0);
        add(0.0, 3.0);
        break;
    }
    case kSawtooth:
    {
        // The base from (0, -1) to (teeth, -1), then from the right along the teeth: the foot
        // of each at (t, 0), its tip at (t - 0.5, 50).
        const int32_t teeth = (n - 2) / 2;
        corners.push_back(Vec4d(0.0, -1.0, 0.0));
        corners.push_back(Vec4d(double(teeth), -1.0, 0.0));
        for (int32_t t = teeth; t >= 1; --t)
        {
            corners.push_back(Vec4d(double(t), 0.0, 0.0));
            corners.push_back(Vec4d(t - 0.5, 50.0, 0.0));
        }
        break;
    }
    case kSpiral:
    {
        // Out along the band's outer side, back along its inner one, the radius growing by
        // one a turn.
        constexpr double kTurns = 8.0;
        const int32_t half = n / 2;
        const auto add = [&](int32_t i, double offset)
        {
            const double angle = kTurns * kTurn * i / (half - 1);
            const double radius = 1.0 + angle / kTurn + offset;
            corners.push_back(Vec4d(radius * std::cos(angle), radius * std::sin(angle), 0.0));
        };
        for (int32_t i = 0; i < half; ++i)
            add(i, 0.5);
        for (int32_t i = half - 1; i >= 0; --i)
            add(i, 0.0);
        break;
    }
    case kRandomMonotone:
    {
        std::mt19937_64 random(11);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<Vec4d> points(static_cast<size_t>(n));
        for (Vec4d& point : points)
            point = Vec4d(unit(random), unit(random), 0.0);
        std::sort(points.begin(), points.end(),
                  [](const Vec4d& a, const Vec4d& b) { return a.x < b.x; });
        // The lower chain left to right, then the upper one back: the points below the line
        // from the leftmost point to the rightmost, then those above it.
        const Vec4d first = points.front(), last = points.back();
        std::vector<Vec4d> upper;
        corners.push_back(first);
        for (size_t i = 1; i + 1 < points.size(); ++i)
        {
            const Vec4d& point = points[i];
            const bool below =
                (last.x - first.x) * (point.y - first.y) < (last.y - first.y) * (point.x - first.x);
            (below ? corners : upper).push_back(point);
        }
        corners.push_back(last);
        corners.insert(corners.end(), upper.rbegin(), upper.rend());
        break;
    }
    }
    return corners;
}

// Twice the area of the polygon seen along its normal.
double TwiceArea(const Vec4d* corners, size_t n, const Vec4d& unitNormal)
{
    Vec4d sum;
    for (size_t c = 0; c < n; ++c)
    {
        const Vec4d& a = corners[c];
        const Vec4d& b = corners[(c + 1) % n];
        sum += Vec4d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    return sum.x * unitNormal.x + sum.y * unitNormal.y + sum.z * unitNormal.z;
}

// The polygon's unit normal.
Vec4d NormalOf(Shape shape)
{
    return shape == kTiltedStar || shape == kTiltedStaircase
               ? Vec4d(0.0, -std::sqrt(0.5), std::sqrt(0.5))
               : Vec4d(0, 0, 1);
}

// Times the cut of a mesh of the given polygons (corners one polygon after another, each
// polygon of the given size).
void CutMesh(benchmark::State& state, const std::vector<Vec4d>& corners, int32_t polygonSize,
             const Vec4d& normal)
{
    const int32_t n = int32_t(corners.size());
    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    FbxMesh* mesh = FbxMesh::MakeInManager(manager, "polygons");
    mesh->ResizeControlPoints(n);
    std::copy(corners.begin(), corners.end(), mesh->ControlPointArray());
    for (int32_t c = 0; c < n; ++c)
    {
        if (c % polygonSize == 0)
            mesh->StartPolygon(-1, -1, -1, false);
        mesh->AppendPolygonCorner(c, -1);
        if ((c + 1) % polygonSize == 0)
            mesh->FinishPolygon();
    }
    GeometryProcessor processor(manager);

    int32_t triangles = 0;
    double area = 0.0;
    for (auto _ : state)
    {
        FbxMesh* cut = processor.MeshToTriangles(mesh);
        state.PauseTiming();
        triangles = cut->PolygonCount();
        area = 0.0;
        const int32_t* cutCorners = cut->CornerControlPoints();
        for (int32_t t = 0; t < triangles; ++t)
        {
            const Vec4d triangle[3] = {corners[size_t(cutCorners[3 * t])],
                                       corners[size_t(cutCorners[3 * t + 1])],
                                       corners[size_t(cutCorners[3 * t + 2])]};
            area += std::fabs(TwiceArea(triangle, 3, normal));
        }
        cut->DropObject(false);
        state.ResumeTiming();
    }
    double polygonsArea = 0.0;
    for (int32_t first = 0; first < n; first += polygonSize)
        polygonsArea += TwiceArea(corners.data() + first, size_t(polygonSize), normal);
    state.counters["triangles"] = triangles;
    state.counters["area"] = area / polygonsArea;
    state.SetItemsProcessed(state.iterations() * n);
    manager->DisposeManager();
}

void BM_CutLargePolygon(benchmark::State& state)
{
    const Shape shape = Shape(state.range(0));
    const std::vector<Vec4d> corners = Corners(shape, int32_t(state.range(1)));
    CutMesh(state, corners, int32_t(corners.size()), NormalOf(shape));
}
BENCHMARK(BM_CutLargePolygon)
    ->ArgNames({"shape", "corners"})
    ->ArgsProduct({{kStar, kComb, kTiltedStar}, {10000, 100000, 1000000}})
    ->ArgsProduct({{kStaircase, kTiltedStaircase}, {10001}})
    ->ArgsProduct({{kCombWithDoubledCorner, kHoledStrip}, {10000, 100000}})
    ->ArgsProduct({{kStar, kComb, kTiltedStar, kStaircase, kTiltedStaircase, kSawtooth, kSpiral,
                    kRandomMonotone},
                   {1000, 3000, 10000, 30000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 100 polygons of the given shape (staircase wedges or sawtooths) and size side by side in
// one mesh.
void BM_CutMeshOfPolygons(benchmark::State& state)
{
    const Shape shape = Shape(state.range(0));
    const std::vector<Vec4d> polygon = Corners(shape, int32_t(state.range(1)));
    double width = 0.0;
    for (const Vec4d& corner : polygon)
        width = std::max(width, std::fabs(corner.x));
    std::vector<Vec4d> corners;
    for (int32_t w = 0; w < 100; ++w)
        for (const Vec4d& corner : polygon)
            corners.push_back(Vec4d(corner.x + 2.0 * w * (width + 1.0), corner.y, 0.0));
    CutMesh(state, corners, int32_t(polygon.size()), NormalOf(shape));
}
BENCHMARK(BM_CutMeshOfPolygons)
    ->ArgNames({"shape", "corners"})
    ->Args({kStaircase, 10001})
    ->Args({kSawtooth, 10002})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
