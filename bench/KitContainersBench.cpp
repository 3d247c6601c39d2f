// Growth of KitArray and the maps (KitMap, KitStringMap, SortedStringMap) with the element
// count, to show which insertions and look-ups stay near-linear overall.
#include "foundation/KitArray.h"
#include "foundation/KitMap.h"
#include "foundation/KitStringMap.h"
#include "foundation/SortedStringMap.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace
{

using namespace kit;

// Appends range(0) values one at a time with the array's default growth. Range with multiplier 10
// runs N = 1000, 10000, 100000 and 1000000, and SetComplexityN lets Complexity() fit the time
// against those N.
void BM_ArrayAppend(benchmark::State& state)
{
    for (auto _ : state)
    {
        KitArray<int64_t> array;
        for (int64_t i = 0; i < state.range(0); ++i)
            array.Append(i);
        benchmark::DoNotOptimize(array.Items());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ArrayAppend)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity();

void BM_ArrayAppendExact(benchmark::State& state)
{
    for (auto _ : state)
    {
        KitArray<int64_t> array;
        // The same loop as BM_ArrayAppend, but each Append passes true. The range stops at 100000,
        // ten times below the other array runs.
        for (int64_t i = 0; i < state.range(0); ++i)
            array.Append(i, true);
        benchmark::DoNotOptimize(array.Items());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ArrayAppendExact)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

// Several arrays grown by +1 at once, so that no block can grow where it lies.
void BM_ArrayAppendExactInterleaved(benchmark::State& state)
{
    for (auto _ : state)
    {
        KitArray<int64_t> arrays[4];
        // Each i goes to all four arrays in turn, so a round makes 4 × N appends. The complexity
        // is still reported against N.
        for (int64_t i = 0; i < state.range(0); ++i)
            for (KitArray<int64_t>& array : arrays)
                array.Append(i, true);
        benchmark::DoNotOptimize(arrays[0].Items());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ArrayAppendExactInterleaved)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

void BM_ArrayReserveThenSet(benchmark::State& state)
{
    for (auto _ : state)
    {
        KitArray<int64_t> array;
        // The array is sized once before the loop, so the indexed writes never grow it. The int
        // cast holds for N up to 1000000.
        array.SetSize(int(state.range(0)));
        for (int64_t i = 0; i < state.range(0); ++i)
            array[int(i)] = i;
        benchmark::DoNotOptimize(array.Items());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ArrayReserveThenSet)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity();

void BM_ArrayAppendArray(benchmark::State& state)
{
    KitArray<int64_t> chunk;
    for (int i = 0; i < 100; ++i)
        chunk.Append(i);
    for (auto _ : state)
    {
        KitArray<int64_t> array;
        // The loop makes N / 100 calls of 100 items each, so the array ends with N items. For
        // example, N = 1000 gives 10 calls and 1000 items.
        for (int64_t i = 0; i < state.range(0) / 100; ++i)
            array.AppendArray(chunk);
        benchmark::DoNotOptimize(array.Items());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ArrayAppendArray)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity();

// A stack used from its end: push, then pop everything.
void BM_ArrayStack(benchmark::State& state)
{
    for (auto _ : state)
    {
        KitArray<int64_t> array;
        for (int64_t i = 0; i < state.range(0); ++i)
            array.Append(i);
        // Pops from the end until the array is empty. DoNotOptimize keeps each taken value from
        // being discarded.
        while (!array.IsEmpty())
            benchmark::DoNotOptimize(array.TakeLast());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ArrayStack)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity();

void BM_MapInsertLookup(benchmark::State& state)
{
    std::vector<int64_t> keys(static_cast<size_t>(state.range(0)));
    // Scatters the keys over [0, 1000002]. For example, i = 1 gives 2654435761 % 1000003 = 427799.
    // The product is computed in size_t, and for N ≤ 100000 it stays below 2.7e14.
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = int64_t((i * 2654435761u) % 1000003);
    for (auto _ : state)
    {
        KitMap<int64_t, int64_t> map;
        for (int64_t key : keys)
            map.Insert(key, key);
        int64_t found = 0;
        // Lookup is compared against nullptr, so found counts the keys that are present.
        for (int64_t key : keys)
            found += map.Lookup(key) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MapInsertLookup)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

// Builds N key strings from the same scrambling with modulus 10000019. For example, i = 1 gives
// 2654435761 % 10000019 = 4430726, so the name is "Model::Node4430726". %07lld pads to at least
// seven digits, and the 32-byte buffer fits the prefix plus up to eight digits.
std::vector<std::string> Names(int64_t n)
{
    std::vector<std::string> names(static_cast<size_t>(n));
    char text[32];
    for (int64_t i = 0; i < n; ++i)
    {
        std::snprintf(text, sizeof text, "Model::Node%07lld",
                      static_cast<long long>((i * 2654435761u) % 10000019));
        names[size_t(i)] = text;
    }
    return names;
}

void BM_StringMapPutFind(benchmark::State& state)
{
    std::vector<std::string> names = Names(state.range(0));
    for (auto _ : state)
    {
        KitStringMap<int64_t> map;
        // The keys go in through c_str(), so the map receives C strings, not std::string.
        for (const std::string& name : names)
            map.Put(name.c_str(), 1);
        int64_t found = 0;
        for (const std::string& name : names)
            found += map.Find(name.c_str()) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StringMapPutFind)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

void BM_StringMapWalk(benchmark::State& state)
{
    std::vector<std::string> names = Names(state.range(0));
    // The map is filled once before the timed loop, so each round measures only the First/Next
    // walk over the entries.
    KitStringMap<int64_t> map;
    for (const std::string& name : names)
        map.Put(name.c_str(), 1);
    for (auto _ : state)
    {
        int64_t seen = 0;
        for (auto* entry = map.First(); entry; entry = map.Next(entry))
            ++seen;
        benchmark::DoNotOptimize(seen);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StringMapWalk)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

// Keys in random order: every insertion moves the later half of the table on average.
void BM_SortedStringMapInsertLookup(benchmark::State& state)
{
    std::vector<std::string> names = Names(state.range(0));
    for (auto _ : state)
    {
        SortedStringMap<int64_t> map;
        for (const std::string& name : names)
            map.Insert(name.c_str(), 1);
        int64_t found = 0;
        // Adds each Lookup result as it is returned, so found depends on what Lookup yields for a
        // present key. DoNotOptimize then keeps the lookups from being dropped.
        for (const std::string& name : names)
            found += map.Lookup(name.c_str());
        benchmark::DoNotOptimize(found);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortedStringMapInsertLookup)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

} // namespace
