// How fast a mesh of 2 * 10^6 quads (1415 x 1415 over a grid of 1416 x 1416 points) is built from a
// "PolygonVertexIndex"-style array, and how fast its edges and normals are computed. Items per
// second count corners. Building makes a fresh mesh per iteration, as a reader does; the edge and
// normal runs reuse one built mesh.
#include "geometry/FbxMesh.h"
#include "objects/FbxObjectManager.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{

using namespace kit;

constexpr int32_t kColumns = 1416;
constexpr int32_t kRows = 1416;

// A quad grid: (columns - 1) x (rows - 1) quads over columns x rows points.
struct Grid
{
    std::vector<int32_t> polygonVertexIndex;
    std::vector<double> points;

    Grid(int32_t columns, int32_t rows)
    {
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < columns; ++x)
                points.insert(points.end(), {double(x), double(y), 0.0});
        for (int32_t y = 0; y + 1 < rows; ++y)
            for (int32_t x = 0; x + 1 < columns; ++x)
            {
                const int32_t p = y * columns + x;
                polygonVertexIndex.insert(polygonVertexIndex.end(),
                                          {p, p + 1, p + columns + 1, -(p + columns) - 1});
            }
    }
};

const Grid& SharedGrid()
{
    static const Grid grid(kColumns, kRows);
    return grid;
}

class MeshFixture
{
public:
    MeshFixture() : manager_(FbxObjectManager::MakeManager()) {}
    ~MeshFixture() { manager_->DisposeManager(); }
    FbxMesh* NewMesh(const char* name) { return FbxMesh::MakeInManager(manager_, name); }
    FbxMesh* BuildMesh()
    {
        const Grid& grid = SharedGrid();
        FbxMesh* mesh = NewMesh("grid");
        mesh->AssignControlPointTriples(grid.points.data(), grid.points.size());
        mesh->AppendPolygonVertexIndices(grid.polygonVertexIndex.data(),
                                         grid.polygonVertexIndex.size());
        return mesh;
    }

private:
    FbxObjectManager* manager_;
};

void BM_BuildFromPolygonVertexIndex(benchmark::State& state)
{
    MeshFixture fixture;
    const Grid& grid = SharedGrid();
    for (auto _ : state)
    {
        FbxMesh* mesh = fixture.BuildMesh();
        benchmark::DoNotOptimize(mesh->CornerControlPoints());
        state.PauseTiming();
        mesh->DropObject(false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(grid.polygonVertexIndex.size()));
}
BENCHMARK(BM_BuildFromPolygonVertexIndex)->Unit(benchmark::kMillisecond);

void BM_BuildEdges(benchmark::State& state)
{
    MeshFixture fixture;
    FbxMesh* mesh = fixture.BuildMesh();
    for (auto _ : state)
    {
        mesh->BuildEdges();
        benchmark::DoNotOptimize(mesh->EdgeArray());
    }
    state.SetItemsProcessed(state.iterations() * mesh->CornerCount());
    state.counters["edges"] = mesh->EdgeCount();
}
BENCHMARK(BM_BuildEdges)->Unit(benchmark::kMillisecond);

void BM_ComputeNormals(benchmark::State& state)
{
    MeshFixture fixture;
    FbxMesh* mesh = fixture.BuildMesh();
    const bool byControlPoint = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(mesh->ComputeNormals(true, byControlPoint, false));
    state.SetItemsProcessed(state.iterations() * mesh->CornerCount());
}
BENCHMARK(BM_ComputeNormals)->ArgName("byControlPoint")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ComputeSmoothedNormals(benchmark::State& state)
{
    MeshFixture fixture;
    FbxMesh* mesh = fixture.BuildMesh();
    mesh->BuildEdges();
    LayerElementSmoothing* smoothing = mesh->AddSmoothingElement();
    smoothing->SetMappingMode(LayerMappingMode::ByEdge);
    std::vector<int32_t> smooth(size_t(mesh->EdgeCount()), 1);
    smoothing->DirectArray()->AssignValues(smooth.data(), mesh->EdgeCount(), TypeCode::Integer);
    for (auto _ : state)
        benchmark::DoNotOptimize(mesh->ComputeNormals(true, false, false));
    state.SetItemsProcessed(state.iterations() * mesh->CornerCount());
}
BENCHMARK(BM_ComputeSmoothedNormals)->Unit(benchmark::kMillisecond);

void BM_EdgePolygonAdjacency(benchmark::State& state)
{
    MeshFixture fixture;
    FbxMesh* mesh = fixture.BuildMesh();
    mesh->BuildEdges();
    CompressedIndexLists edgePolygons, polygonEdges;
    for (auto _ : state)
        benchmark::DoNotOptimize(mesh->BuildEdgePolygonAdjacency(edgePolygons, polygonEdges));
    state.SetItemsProcessed(state.iterations() * mesh->CornerCount());
}
BENCHMARK(BM_EdgePolygonAdjacency)->Unit(benchmark::kMillisecond);

// A hub: n triangles round points 0, 1 and 2 of one flat patch, every corner with its own UV
// index, so each of the three points carries n corners of one normal that share with none.
void BM_HubPointTangents(benchmark::State& state)
{
    const int32_t triangles = int32_t(state.range(0));
    MeshFixture fixture;
    FbxMesh* mesh = fixture.NewMesh("hub");
    const double points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    mesh->AssignControlPointTriples(points, 9);
    std::vector<int32_t> corners, uvIndices;
    std::vector<double> uvs;
    for (int32_t t = 0; t < triangles; ++t)
    {
        corners.insert(corners.end(), {0, 1, -3});
        for (int32_t k = 0; k < 3; ++k)
        {
            uvIndices.push_back(3 * t + k);
            uvs.insert(uvs.end(), {double(k == 1) + t * 1e-3, double(k == 2)});
        }
    }
    mesh->AppendPolygonVertexIndices(corners.data(), corners.size());
    mesh->ComputeNormals(true, false, false);
    LayerElementUV* element = mesh->AddUVElement("map", LayerKind::FirstChannel);
    element->SetMappingMode(LayerMappingMode::ByPolygonVertex);
    element->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    element->DirectArray()->AssignDoubleTuples(uvs.data(), uvs.size(), 2);
    element->IndexArray()->AssignValues(uvIndices.data(), int32_t(uvIndices.size()), TypeCode::Integer);
    for (auto _ : state)
        benchmark::DoNotOptimize(mesh->ComputeTangentsForUVSet(element, 0, true));
    state.SetItemsProcessed(state.iterations() * mesh->CornerCount());
}
BENCHMARK(BM_HubPointTangents)->ArgName("triangles")->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A shape's normals made to share as its base mesh's do, at a hub: n triangles round points 0, 1
// and 2 of one flat patch, so each of the three points carries n corners of one normal.
void BM_HubPointNormalSharing(benchmark::State& state)
{
    const int32_t triangles = int32_t(state.range(0));
    MeshFixture fixture;
    FbxMesh* base = fixture.NewMesh("base");
    const double points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    base->AssignControlPointTriples(points, 9);
    std::vector<int32_t> corners;
    for (int32_t t = 0; t < triangles; ++t)
        corners.insert(corners.end(), {0, 1, -3});
    base->AppendPolygonVertexIndices(corners.data(), corners.size());
    base->ComputeNormals(true, false, false);
    FbxMesh* shape = fixture.NewMesh("shape");
    shape->CopyFrom(*base);
    for (auto _ : state)
        benchmark::DoNotOptimize(shape->MatchNormalSharing(base));
    state.SetItemsProcessed(state.iterations() * base->CornerCount());
}
BENCHMARK(BM_HubPointNormalSharing)->ArgName("triangles")->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// n control points all at one place.
void BM_CoincidentPointsInOnePlace(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    MeshFixture fixture;
    FbxMesh* mesh = fixture.NewMesh("points");
    const std::vector<double> points(size_t(count) * 3, 0.5);
    mesh->AssignControlPointTriples(points.data(), points.size());
    KitArray<int32_t> map;
    for (auto _ : state)
        benchmark::DoNotOptimize(mesh->FindCoincidentControlPoints(map));
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CoincidentPointsInOnePlace)->ArgName("points")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// n distinct control points within 1e-6 of one place (on cell boundaries): all close to each other.
void BM_CoincidentPointsInOneBall(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    MeshFixture fixture;
    FbxMesh* mesh = fixture.NewMesh("points");
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-5e-7, 5e-7);
    std::vector<double> points(size_t(count) * 3);
    for (double& value : points)
        value = 0.5 + jitter(random);
    mesh->AssignControlPointTriples(points.data(), points.size());
    KitArray<int32_t> map;
    for (auto _ : state)
        benchmark::DoNotOptimize(mesh->FindCoincidentControlPoints(map));
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CoincidentPointsInOneBall)->ArgName("points")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The grid mesh's 2 * 10^6 points, none coincident: the search's cost on an ordinary mesh.
void BM_CoincidentPointsOfAGrid(benchmark::State& state)
{
    MeshFixture fixture;
    FbxMesh* mesh = fixture.BuildMesh();
    KitArray<int32_t> map;
    for (auto _ : state)
        benchmark::DoNotOptimize(mesh->FindCoincidentControlPoints(map));
    state.SetItemsProcessed(state.iterations() * mesh->ControlPointCount());
}
BENCHMARK(BM_CoincidentPointsOfAGrid)->Unit(benchmark::kMillisecond);

} // namespace
