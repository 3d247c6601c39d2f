// MemoryPool take/return against the heap, single-threaded and concurrent, with n blocks held
// at once; a pool should cost a constant per block whatever n is.
#include "foundation/KitMemory.h"
#include "foundation/MemoryPool.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using kit::MemoryPool;

void TakeAndReturn(benchmark::State& state, bool concurrent)
{
    // 64 is the same figure the heap run passes to KitMalloc, and only the last argument differs
    // between the two pool runs.
    MemoryPool pool(64, 0, true, concurrent);
    // The vector is sized before timing, and all n blocks are taken before any is returned, so the
    // pool holds n at once.
    std::vector<void*> held(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        for (void*& block : held)
            block = pool.TakeBlock();
        // Blocks go back in the order they were taken.
        for (void* block : held)
            pool.ReturnBlock(block);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_PoolTakeReturn(benchmark::State& state)
{
    TakeAndReturn(state, false);
}
BENCHMARK(BM_PoolTakeReturn)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

void BM_ConcurrentPoolTakeReturn(benchmark::State& state)
{
    TakeAndReturn(state, true);
}
BENCHMARK(BM_ConcurrentPoolTakeReturn)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

void BM_HeapMallocFree(benchmark::State& state)
{
    std::vector<void*> held(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        for (void*& block : held)
            block = kit::KitMalloc(64);
        for (void* block : held)
            kit::KitFree(block);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HeapMallocFree)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

// Four threads sharing one concurrent pool.
void BM_ConcurrentPoolShared(benchmark::State& state)
{
    // One static pointer is shared by all four threads; only thread 0 creates and deletes the
    // pool, outside the timed loop.
    static MemoryPool* pool = nullptr;
    if (state.thread_index() == 0)
        pool = new MemoryPool(64, 0, true, true);
    // Each thread holds its own 1000 blocks, up to 4000 out of the shared pool at once.
    std::vector<void*> held(1000);
    for (auto _ : state)
    {
        for (void*& block : held)
            block = pool->TakeBlock();
        for (void* block : held)
            pool->ReturnBlock(block);
    }
    // Each thread reports its own 1000 takes per iteration.
    state.SetItemsProcessed(state.iterations() * 1000);
    if (state.thread_index() == 0)
    {
        delete pool;
        pool = nullptr;
    }
}
BENCHMARK(BM_ConcurrentPoolShared)->Threads(4);

} // namespace
