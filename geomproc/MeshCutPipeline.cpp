#include "geomproc/MeshCutPipeline.h"

#include "geomproc/GeometryProcessor.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace kit
{

MeshCutPipeline::MeshCutPipeline(int32_t meshCount, int32_t workers, CutFunction cut)
    : cut_(std::move(cut)), states_(size_t(std::max(meshCount, 0)), State::Waiting),
      window_(2 * std::max(workers, 1))
{
    try
    {
        for (int32_t w = 0; w < workers; ++w)
            workers_.emplace_back([this] { Work(); });
    }
    catch (const std::system_error&)
    {
        // Fewer threads do the same work.
    }
}

MeshCutPipeline::~MeshCutPipeline()
{
    {
        const std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void MeshCutPipeline::Await(int32_t k, GeometryProcessor& caller)
{
    std::unique_lock<std::mutex> guard(lock_);
    if (states_[size_t(k)] == State::Waiting)
    {
        states_[size_t(k)] = State::Cutting;
        guard.unlock();
        cut_(caller, k);
        guard.lock();
        states_[size_t(k)] = State::Cut;
        return;
    }
    changed_.wait(guard, [&] { return states_[size_t(k)] == State::Cut; });
}

void MeshCutPipeline::Release(int32_t k)
{
    {
        const std::lock_guard<std::mutex> guard(lock_);
        released_ = std::max(released_, k + 1);
    }
    changed_.notify_all();
}

void MeshCutPipeline::Work()
{
    // Below the taking thread, which carries the scene's changes in order: where the cores are
    // contended, it keeps its share and the workers take what is left.
    setpriority(PRIO_PROCESS, id_t(gettid()), getpriority(PRIO_PROCESS, id_t(gettid())) + 5);
    // Workers make no object: their processor has no manager.
    GeometryProcessor processor(nullptr);
    const int32_t count = int32_t(states_.size());
    std::unique_lock<std::mutex> guard(lock_);
    for (;;)
    {
        changed_.wait(guard,
                      [&]
                      {
                          while (next_ < count && states_[size_t(next_)] != State::Waiting)
                              ++next_;
                          return stopping_ || next_ == count || next_ < released_ + window_;
                      });
        if (stopping_ || next_ == count)
            return;
        const int32_t k = next_++;
        states_[size_t(k)] = State::Cutting;
        guard.unlock();
        cut_(processor, k);
        guard.lock();
        states_[size_t(k)] = State::Cut;
        changed_.notify_all();
    }
}

} // namespace kit
