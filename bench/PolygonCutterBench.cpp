// How fast the mesh triangulation (GeometryProcessor::MeshToTriangles) cuts one large concave
// polygon, the only polygon of its mesh, for shapes that once took quadratic time: a star of
// sorted random angles and radii in 0.2 .. 1, a comb of n / 4 teeth (each 1 wide and 50 deep,
// one unit apart, on a base below them) and a regular star (radii alternating 1 and 0.3) in the
// tilted plane y = z. Arguments: shape (0 star, 1 comb, 2 tilted star) and corner count; items
// count corners. The counters give the triangles and their summed area in the plane of the
// polygon against the polygon's own (a ratio of 1 when the cut keeps it all).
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
};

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
        break;
    }
    case kTiltedStar:
        for (int32_t i = 0; i < n; ++i)
        {
            const double angle = kTurn * i / n;
            const double radius = i % 2 ? 0.3 : 1.0;
            // The star's plane spanned by (1, 0, 0) and (0, 1, 1) / sqrt(2).
            const double y = radius * std::sin(angle) * std::sqrt(0.5);
            corners.push_back(Vec4d(radius * std::cos(angle), y, y));
        }
        break;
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

void BM_CutLargePolygon(benchmark::State& state)
{
    const Shape shape = Shape(state.range(0));
    const std::vector<Vec4d> corners = Corners(shape, int32_t(state.range(1)));
    const int32_t n = int32_t(corners.size());
    const Vec4d normal =
        shape == kTiltedStar ? Vec4d(0.0, -std::sqrt(0.5), std::sqrt(0.5)) : Vec4d(0, 0, 1);

    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    FbxMesh* mesh = FbxMesh::MakeInManager(manager, "polygon");
    mesh->ResizeControlPoints(n);
    std::copy(corners.begin(), corners.end(), mesh->ControlPointArray());
    mesh->StartPolygon(-1, -1, -1, false);
    for (int32_t c = 0; c < n; ++c)
        mesh->AppendPolygonCorner(c, -1);
    mesh->FinishPolygon();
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
            area += TwiceArea(triangle, 3, normal);
        }
        cut->DropObject(false);
        state.ResumeTiming();
    }
    state.counters["triangles"] = triangles;
    state.counters["area"] = area / TwiceArea(corners.data(), corners.size(), normal);
    state.SetItemsProcessed(state.iterations() * n);
    manager->DisposeManager();
}
BENCHMARK(BM_CutLargePolygon)
    ->ArgNames({"shape", "corners"})
    ->ArgsProduct({{kStar, kComb, kTiltedStar}, {10000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
