#include "geomproc/MeshCutPipeline.h"

#include "geomproc/GeometryProcessor.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace kit
{

MeshCutPipeline::MeshCutPipeline(const std::vector<int64_t>& meshPolygons, int32_t workers,
                                 CutFunction cut, SeedFunction seed)
    : cut_(std::move(cut)), seed_(std::move(seed)), batchOfMesh_(meshPolygons.size()),
      window_(2 * std::max(workers, 1)), maxWorkers_(workers)
{
    int64_t gathered = 0;
    for (size_t k = 0; k < meshPolygons.size(); ++k)
    {
        if (gathered == 0)
            batchStarts_.push_back(int32_t(k));
        batchOfMesh_[k] = int32_t(batchStarts_.size() - 1);
        gathered += std::max<int64_t>(meshPolygons[k], 1);
        if (gathered >= kBatchWork)
            gathered = 0;
    }
    batchStarts_.push_back(int32_t(meshPolygons.size()));
    const size_t batches = batchStarts_.size() - 1;
    states_ = std::make_unique<std::atomic<State>[]>(batches);
    for (size_t b = 0; b < batches; ++b)
        states_[b].store(State::Waiting, std::memory_order_relaxed);
    SeedUpTo(window_);
    StartWorker();
}

MeshCutPipeline::~MeshCutPipeline()
{
    {
        const std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    workAhead_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

bool MeshCutPipeline::Claim(int32_t batch)
{
    State waiting = State::Waiting;
    return states_[size_t(batch)].compare_exchange_strong(waiting, State::Cutting,
                                                          std::memory_order_acq_rel);
}

void MeshCutPipeline::SeedUpTo(int32_t end)
{
    end = std::min(end, int32_t(batchStarts_.size() - 1));
    if (end <= seeded_)
        return;
    if (seed_)
        for (int32_t k = batchStarts_[size_t(seeded_)]; k < batchStarts_[size_t(end)]; ++k)
            seed_(k);
    seeded_ = end;
}

void MeshCutPipeline::StartWorker()
{
    if (refused_ || int32_t(workers_.size()) >= maxWorkers_)
        return;
    try
    {
        workers_.emplace_back([this] { Work(); });
    }
    catch (const std::system_error&)
    {
        // Fewer threads do the same work.
        refused_ = true;
    }
}

void MeshCutPipeline::CutBatch(GeometryProcessor& processor, int32_t batch)
{
    for (int32_t k = batchStarts_[size_t(batch)]; k < batchStarts_[size_t(batch) + 1]; ++k)
        cut_(processor, k);
}

void MeshCutPipeline::Await(int32_t k, GeometryProcessor& caller)
{
    const int32_t batch = batchOfMesh_[size_t(k)];
    std::atomic<State>& state = states_[size_t(batch)];
    if (state.load(std::memory_order_acquire) == State::Cut)
        return;
    // The workers running do not keep ahead: one more joins them, and takes the batches after
    // this one while the caller cuts or waits. The first batch has had no time to be cut.
    if (batch > 0)
        StartWorker();
    if (Claim(batch))
    {
        CutBatch(caller, batch);
        state.store(State::Cut, std::memory_order_release);
        return;
    }
    std::unique_lock<std::mutex> guard(lock_);
    awaited_ = batch;
    batchCut_.wait(guard, [&] { return state.load(std::memory_order_acquire) == State::Cut; });
    awaited_ = -1;
}

void MeshCutPipeline::Release(int32_t k)
{
    const int32_t batch = batchOfMesh_[size_t(k)];
    // Only a batch's last mesh moves the window. released_ changes on this thread alone, which
    // reads it without the lock.
    const int32_t opened = batch + 1 - released_;
    if (k + 1 != batchStarts_[size_t(batch) + 1] || opened <= 0)
        return;
    // Seeded before a worker may see them.
    SeedUpTo(batch + 1 + window_);
    const std::lock_guard<std::mutex> guard(lock_);
    released_ = batch + 1;
    // One more batch may be cut for each one released.
    if (idleWorkers_ > 0 && opened == 1)
        workAhead_.notify_one();
    else if (idleWorkers_ > 0)
        workAhead_.notify_all();
}

void MeshCutPipeline::Work()
{
    // Below the taking thread, which carries the scene's changes in order: where the cores are
    // contended, it keeps its share and the workers take what is left.
    setpriority(PRIO_PROCESS, id_t(gettid()), getpriority(PRIO_PROCESS, id_t(gettid())) + 5);
    // Workers make no object: their processor has no manager.
    GeometryProcessor processor(nullptr);
    const int32_t count = int32_t(batchStarts_.size() - 1);
    std::unique_lock<std::mutex> guard(lock_);
    for (;;)
    {
        while (next_ < count &&
               states_[size_t(next_)].load(std::memory_order_relaxed) != State::Waiting)
            ++next_;
        if (stopping_ || next_ == count)
            return;
        if (next_ >= released_ + window_)
        {
            ++idleWorkers_;
            workAhead_.wait(guard);
            --idleWorkers_;
            continue;
        }
        const int32_t batch = next_++;
        // The taking thread may have claimed it meanwhile.
        if (!Claim(batch))
            continue;
        guard.unlock();
        CutBatch(processor, batch);
        guard.lock();
        states_[size_t(batch)].store(State::Cut, std::memory_order_release);
        if (awaited_ == batch)
            batchCut_.notify_one();
    }
}

} // namespace kit
