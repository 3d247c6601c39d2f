// How fast a reader fills layer arrays and control points from decoded file arrays: packed
// double triples into Vec4d normals and points, int32 indices, UV pairs, and the value-by-value
// paths for comparison. Bytes per
// second count the array's output. Each fill makes a fresh array, as a reader does, so
// allocation and first touch of the memory are part of the figure.
#include "geometry/FbxGeometryBase.h"
#include "geometry/LayerDataArray.h"
#include "objects/FbxObjectManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

using namespace kit;

constexpr int64_t kValueCount = 10'000'000;

template <class Fill>
void RunFills(benchmark::State& state, PropertyTypeCode type, int64_t elementSize, Fill&& fill)
{
    for (auto _ : state)
    {
        auto array = std::make_unique<LayerDataArray>(type);
        if (!fill(*array))
            state.SkipWithError("fill failed");
        benchmark::DoNotOptimize(array->Buffer()->Data());
        state.PauseTiming();
        array.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * elementSize);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FillVectorsFromTriples(benchmark::State& state)
{
    const std::vector<double> triples(size_t(state.range(0)) * 3, 0.5);
    RunFills(state, TypeCode::Double4, 32,
             [&](LayerDataArray& array)
             { return array.AssignDoubleTuples(triples.data(), triples.size(), 3); });
}
BENCHMARK(BM_FillVectorsFromTriples)->Arg(kValueCount)->Unit(benchmark::kMillisecond);

void BM_FillIndicesFromInts(benchmark::State& state)
{
    std::vector<int32_t> indices(size_t(state.range(0)));
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = int32_t(i);
    RunFills(
        state, TypeCode::Integer, 4,
        [&](LayerDataArray& array)
        { return array.AssignValues(indices.data(), int32_t(indices.size()), TypeCode::Integer); });
}
BENCHMARK(BM_FillIndicesFromInts)->Arg(kValueCount)->Unit(benchmark::kMillisecond);

void BM_FillUVsFromPairs(benchmark::State& state)
{
    const std::vector<double> pairs(size_t(state.range(0)) * 2, 0.25);
    RunFills(state, TypeCode::Double2, 16,
             [&](LayerDataArray& array)
             { return array.AssignDoubleTuples(pairs.data(), pairs.size(), 2); });
}
BENCHMARK(BM_FillUVsFromPairs)->Arg(kValueCount)->Unit(benchmark::kMillisecond);

// Control points of a geometry from the file's "Vertices" triples.
void BM_FillControlPointsFromTriples(benchmark::State& state)
{
    const std::vector<double> triples(size_t(state.range(0)) * 3, 0.5);
    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    for (auto _ : state)
    {
        FbxGeometryBase* geometry = FbxGeometryBase::MakeInManager(manager, "points");
        if (!geometry->AssignControlPointTriples(triples.data(), triples.size()))
            state.SkipWithError("fill failed");
        benchmark::DoNotOptimize(geometry->ControlPointArray());
        state.PauseTiming();
        geometry->DropObject(true);
        state.ResumeTiming();
    }
    manager->DisposeManager();
    state.SetBytesProcessed(state.iterations() * state.range(0) * 32);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillControlPointsFromTriples)->Arg(kValueCount)->Unit(benchmark::kMillisecond);

// The value-by-value reader path: size once, then one checked write per value.
void BM_FillVectorsValueByValue(benchmark::State& state)
{
    const std::vector<double> triples(size_t(state.range(0)) * 3, 0.5);
    RunFills(state, TypeCode::Double4, 32,
             [&](LayerDataArray& array)
             {
                 const int32_t count = int32_t(state.range(0));
                 if (!array.ResizeExact(count))
                     return false;
                 for (int32_t i = 0; i < count; ++i)
                 {
                     const Vec4d value(triples[size_t(i) * 3], triples[size_t(i) * 3 + 1],
                                       triples[size_t(i) * 3 + 2], 0.0);
                     array.OverwriteAt(i, &value, TypeCode::Double4);
                 }
                 return true;
             });
}
BENCHMARK(BM_FillVectorsValueByValue)->Arg(kValueCount)->Unit(benchmark::kMillisecond);

// Appending one by one, growing by doubling.
void BM_AppendIndices(benchmark::State& state)
{
    RunFills(state, TypeCode::Integer, 4,
             [&](LayerDataArray& array)
             {
                 for (int32_t i = 0; i < int32_t(state.range(0)); ++i)
                     array.Append(&i, TypeCode::Integer);
                 return true;
             });
}
BENCHMARK(BM_AppendIndices)->Arg(100000)->Arg(kValueCount)->Unit(benchmark::kMillisecond);

} // namespace
