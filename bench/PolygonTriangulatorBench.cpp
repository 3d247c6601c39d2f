// How fast one polygon triangulator, reused as the mesh triangulation reuses it, cuts
// 10^6 random convex quads (which the quad replay answers), 10^6 concave 8-corner stars, and one
// large polygon of 10^5 or 10^6 corners (a wobbly outline whose radius takes a random walk;
// the complexity fit over 10^4 .. 10^6 corners shows the growth). Each iteration is the whole
// set; items count polygons, or corners for the large polygon.
#include "geomproc/PolygonTriangulator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

using namespace kit;

constexpr double kTurn = 6.283185307179586;
constexpr int32_t kPolygons = 1000000;

// kPolygons polygons of n corners, one after another.
std::vector<Vec2d> SmallPolygons(int32_t n, bool concave)
{
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Vec2d> points;
    points.reserve(size_t(kPolygons) * size_t(n));
    for (int32_t p = 0; p < kPolygons; ++p)
    {
        // Convex: corners spread around an ellipse at jittered angles, anywhere, any size.
        const Vec2d origin(100.0 * unit(random), 100.0 * unit(random));
        const double scale = 0.1 + unit(random);
        for (int32_t i = 0; i < n; ++i)
        {
            const double angle = kTurn * (i + 0.8 * unit(random)) / n;
            const double radius = concave && i % 2 ? 0.4 : 1.0;
            points.push_back(origin +
                             Vec2d(2.0 * std::cos(angle), std::sin(angle)) * (radius * scale));
        }
    }
    return points;
}

std::vector<Vec2d> LargePolygon(int32_t n)
{
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> unit(-0.5, 0.5);
    std::vector<Vec2d> points;
    double walk = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        const double angle = kTurn * (i + 0.5 * unit(random)) / n;
        walk = 0.999 * (walk + unit(random) / std::sqrt(double(n)));
        const double radius = 1.0 + 0.25 * std::sin(5.0 * angle) + walk;
        points.push_back(Vec2d(radius * std::cos(angle), radius * std::sin(angle)));
    }
    return points;
}

void TriangulateEach(benchmark::State& state, int32_t n, bool concave)
{
    const std::vector<Vec2d> points = SmallPolygons(n, concave);
    PolygonTriangulator triangulator;
    DescribedArrayOf<int32_t> triangles;
    for (auto _ : state)
    {
        int64_t written = 0;
        for (int32_t p = 0; p < kPolygons; ++p)
        {
            triangulator.TriangulatePolygon(
                std::span<const Vec2d>(points.data() + size_t(p) * size_t(n), size_t(n)),
                triangles);
            written += triangles.Count();
        }
        benchmark::DoNotOptimize(written);
    }
    state.SetItemsProcessed(state.iterations() * kPolygons);
}

void BM_ConvexQuads(benchmark::State& state)
{
    TriangulateEach(state, 4, false);
}
BENCHMARK(BM_ConvexQuads)->Unit(benchmark::kMillisecond);

void BM_ConcaveOctagons(benchmark::State& state)
{
    TriangulateEach(state, 8, true);
}
BENCHMARK(BM_ConcaveOctagons)->Unit(benchmark::kMillisecond);

void BM_LargePolygon(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const std::vector<Vec2d> points = LargePolygon(n);
    PolygonTriangulator triangulator;
    DescribedArrayOf<int32_t> triangles;
    for (auto _ : state)
    {
        triangulator.TriangulatePolygon(points, triangles);
        benchmark::DoNotOptimize(triangles.Count());
    }
    // None where the run gave up for its budget.
    state.counters["triangles"] = triangles.Count() / 3;
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LargePolygon)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

} // namespace
