#include "geomproc/MeshCutPipeline.h"

#include "geomproc/GeometryProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace kit;

namespace
{

// Every mesh is cut exactly once and before the taking thread gets it, whatever the batches
// (small meshes gathered, a large one alone, one-polygon meshes by the thousand) and however
// many workers there are, none included; no worker runs further ahead than its window.
TEST(MeshCutPipelineTest, EachMeshIsCutOnceBeforeItIsTaken)
{
    const struct
    {
        std::vector<int64_t> polygons;
        int32_t workers;
    } cases[] = {
        {std::vector<int64_t>(3000, 20), 4},
        {std::vector<int64_t>(5000, 1), 8},
        {{5, 70000, 3, 3, 90000, 2, 1}, 3},
        {std::vector<int64_t>(700, 20), 0},
        {std::vector<int64_t>(700, 20), 1},
        {{}, 4},
    };
    for (const auto& test : cases)
    {
        const size_t count = test.polygons.size();
        auto cuts = std::make_unique<std::atomic<int>[]>(count);
        std::atomic<int64_t> released{0};
        std::atomic<int64_t> furthestAhead{0};
        std::atomic<int64_t> polygonsCut{0};
        {
            MeshCutPipeline pipeline(test.polygons, test.workers,
                                     [&](GeometryProcessor&, int32_t k)
                                     {
                                         cuts[size_t(k)].fetch_add(1);
                                         polygonsCut.fetch_add(test.polygons[size_t(k)]);
                                         const int64_t ahead = k - released.load();
                                         int64_t seen = furthestAhead.load();
                                         while (ahead > seen &&
                                                !furthestAhead.compare_exchange_weak(seen, ahead))
                                         {
                                         }
                                     });
            GeometryProcessor caller(nullptr);
            for (size_t k = 0; k < count; ++k)
            {
                pipeline.Await(int32_t(k), caller);
                ASSERT_EQ(cuts[k].load(), 1) << "mesh " << k << " of " << count;
                released.store(int64_t(k) + 1);
                pipeline.Release(int32_t(k));
            }
        }
        for (size_t k = 0; k < count; ++k)
            EXPECT_EQ(cuts[k].load(), 1) << "mesh " << k << " of " << count;
        // A window of 2 batches per worker beyond the batch being taken, a batch of at most
        // kBatchWork meshes (each counts one polygon at least).
        const int64_t window = (2 * std::max(test.workers, 1) + 1) * MeshCutPipeline::kBatchWork;
        EXPECT_LE(furthestAhead.load(), window) << count << " meshes";
    }
}

// With a seed function, every mesh is seeded once, on the taking thread, before any thread cuts
// it, and no further ahead of the meshes released than the window reaches.
TEST(MeshCutPipelineTest, SeedsEachMeshOnTheTakingThreadBeforeItIsCut)
{
    const struct
    {
        std::vector<int64_t> polygons;
        int32_t workers;
    } cases[] = {
        {std::vector<int64_t>(3000, 20), 4},
        {{5, 70000, 3, 3, 90000, 2, 1}, 3},
        {std::vector<int64_t>(700, 20), 0},
    };
    for (const auto& test : cases)
    {
        const size_t count = test.polygons.size();
        const std::thread::id taking = std::this_thread::get_id();
        auto seeds = std::make_unique<std::atomic<int>[]>(count);
        std::atomic<int> unseededCuts{0};
        std::atomic<int> seedsElsewhere{0};
        int64_t released = 0;
        int64_t furthestSeeded = 0;
        {
            MeshCutPipeline pipeline(
                test.polygons, test.workers,
                [&](GeometryProcessor&, int32_t k)
                {
                    if (seeds[size_t(k)].load() != 1)
                        unseededCuts.fetch_add(1);
                },
                [&](int32_t k)
                {
                    seeds[size_t(k)].fetch_add(1);
                    if (std::this_thread::get_id() != taking)
                        seedsElsewhere.fetch_add(1);
                    furthestSeeded = std::max(furthestSeeded, k - released);
                });
            GeometryProcessor caller(nullptr);
            for (size_t k = 0; k < count; ++k)
            {
                pipeline.Await(int32_t(k), caller);
                released = int64_t(k) + 1;
                pipeline.Release(int32_t(k));
            }
        }
        for (size_t k = 0; k < count; ++k)
            EXPECT_EQ(seeds[k].load(), 1) << "mesh " << k << " of " << count;
        EXPECT_EQ(unseededCuts.load(), 0) << count << " meshes";
        EXPECT_EQ(seedsElsewhere.load(), 0) << count << " meshes";
        const int64_t window = (2 * std::max(test.workers, 1) + 1) * MeshCutPipeline::kBatchWork;
        EXPECT_LE(furthestSeeded, window) << count << " meshes";
    }
}

// Where one worker keeps ahead of the taking thread, it stays the only one: the taking thread
// here takes a mesh only once the worker has begun the next (one mesh a batch, cut in order),
// and so never finds its batch not cut, but for the last, when no batch is left to cut.
TEST(MeshCutPipelineTest, CutsThatKeepAheadUseOneWorker)
{
    const std::vector<int64_t> polygons(200, MeshCutPipeline::kBatchWork);
    auto cut = std::make_unique<std::atomic<bool>[]>(polygons.size());
    std::mutex lock;
    std::set<std::thread::id> threads;
    {
        MeshCutPipeline pipeline(polygons, 8,
                                 [&](GeometryProcessor&, int32_t k)
                                 {
                                     {
                                         const std::lock_guard<std::mutex> guard(lock);
                                         threads.insert(std::this_thread::get_id());
                                     }
                                     cut[size_t(k)].store(true);
                                 });
        GeometryProcessor caller(nullptr);
        for (size_t k = 0; k < polygons.size(); ++k)
        {
            while (!cut[std::min(k + 1, polygons.size() - 1)].load())
                std::this_thread::yield();
            pipeline.Await(int32_t(k), caller);
            pipeline.Release(int32_t(k));
        }
    }
    ASSERT_EQ(threads.size(), size_t(1));
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

// Where the workers fall behind, every batch the taking thread finds not cut starts one more,
// up to all: here no thread finishes the k-th mesh before k + 1 workers have cut, which only
// the taking thread's misses can bring about.
TEST(MeshCutPipelineTest, CutsThatFallBehindStartEveryWorker)
{
    const int32_t workers = 4;
    // One mesh a batch; enough that a new worker always finds one waiting in the window.
    const std::vector<int64_t> polygons(16, MeshCutPipeline::kBatchWork);
    const std::thread::id taking = std::this_thread::get_id();
    std::mutex lock;
    std::condition_variable joined;
    std::set<std::thread::id> threads;
    {
        MeshCutPipeline pipeline(
            polygons, workers,
            [&](GeometryProcessor&, int32_t k)
            {
                std::unique_lock<std::mutex> guard(lock);
                if (std::this_thread::get_id() != taking)
                    threads.insert(std::this_thread::get_id());
                joined.notify_all();
                joined.wait(guard,
                            [&] { return threads.size() >= size_t(std::min(k + 1, workers)); });
            });
        GeometryProcessor caller(nullptr);
        for (size_t k = 0; k < polygons.size(); ++k)
        {
            pipeline.Await(int32_t(k), caller);
            pipeline.Release(int32_t(k));
        }
    }
    EXPECT_EQ(threads.size(), size_t(workers));
}

// Destroyed before the taking thread got every mesh, the pipeline stops its workers: the meshes
// after the window are never cut.
TEST(MeshCutPipelineTest, StoppingLeavesTheMeshesBeyondTheWindowUncut)
{
    const std::vector<int64_t> polygons(100000, 1);
    std::atomic<int> cut{0};
    {
        MeshCutPipeline pipeline(polygons, 4,
                                 [&](GeometryProcessor&, int32_t) { cut.fetch_add(1); });
        GeometryProcessor caller(nullptr);
        pipeline.Await(0, caller);
    }
    EXPECT_GE(cut.load(), 1);
    EXPECT_LE(cut.load(), 2 * 4 * int(MeshCutPipeline::kBatchWork));
}

} // namespace
