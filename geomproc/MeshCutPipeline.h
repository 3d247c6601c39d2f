// Cuts the polygons of a list of meshes on worker threads, ahead of the one thread that takes
// the cuts in list order to build the triangle meshes from them. Each worker has a
// GeometryProcessor of its own (its polygon triangulator, pools and scratch arrays), reused from
// mesh to mesh; it makes no object. The cut function may only read the polygons, control
// points and layers of the mesh it cuts, so the taking thread may change the rest of the scene
// meanwhile, but not those of a mesh it has not taken yet. Workers run at a lower priority than
// the taking thread, whose work is the pass's critical path.
//
// Meshes go out in batches of consecutive meshes of about kBatchWork polygons (a large mesh is
// a batch of its own): a scene of many small meshes would otherwise cost a hand-over, and a
// wake-up, per mesh. At most a window of batches is cut ahead of the last one released, which
// bounds the memory the waiting cuts hold. A thread is woken only when it has something to do:
// a worker when the window moves, the taking thread when the batch it waits for is cut.
//
// Workers start as the cuts show they are needed: one at first, one more whenever the taking
// thread finds a batch after the first not cut yet. A scene whose cuts are light so costs few
// threads, whose idle waits and heap contention would only burn time, while a heavy one gets
// them all.
//
// A seed function, when given, runs on the taking thread for every mesh of a batch as the batch
// enters the window, before any thread may cut it: what it allocates comes from the memory the
// taking thread has just freed, at most a window ahead.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kit
{

class GeometryProcessor;

class MeshCutPipeline
{
public:
    // Cuts the k-th mesh with the processor given; called once for every k, on any thread.
    using CutFunction = std::function<void(GeometryProcessor& processor, int32_t k)>;
    // Prepares the k-th mesh's cut; called once for every k, on the taking thread.
    using SeedFunction = std::function<void(int32_t k)>;

    // Polygons a batch gathers before it is handed out.
    static constexpr int64_t kBatchWork = 2048;

    // One entry per mesh: its polygon count, which sizes the batches. Starts up to workers
    // threads, one now and the others on demand; fewer (even none) when the system refuses
    // more, the taking thread then cutting what no worker has begun.
    MeshCutPipeline(const std::vector<int64_t>& meshPolygons, int32_t workers, CutFunction cut,
                    SeedFunction seed = nullptr);
    MeshCutPipeline(const MeshCutPipeline&) = delete;
    MeshCutPipeline& operator=(const MeshCutPipeline&) = delete;
    // Stops the workers, leaving meshes uncut, and joins them.
    ~MeshCutPipeline();

    // Returns once the k-th mesh is cut, cutting its batch with the caller's processor when no
    // worker has begun it. The taking thread only; k ascending.
    void Await(int32_t k, GeometryProcessor& caller);
    // The taking thread is done with the cuts up to the k-th: the workers may go further.
    void Release(int32_t k);

private:
    enum class State : uint8_t
    {
        Waiting,
        Cutting,
        Cut
    };

    // Claims a waiting batch for the calling thread.
    bool Claim(int32_t batch);
    // Seeds every batch before the end one not seeded yet.
    void SeedUpTo(int32_t end);
    // One more worker, while fewer than maxWorkers_ run and the system gives threads.
    void StartWorker();
    void CutBatch(GeometryProcessor& processor, int32_t batch);
    void Work();

    CutFunction cut_;
    SeedFunction seed_;
    // Batch b holds the meshes [batchStarts_[b], batchStarts_[b + 1]).
    std::vector<int32_t> batchStarts_;
    std::vector<int32_t> batchOfMesh_;
    // Read without the lock by the taking thread, which so passes cut batches for free.
    std::unique_ptr<std::atomic<State>[]> states_;
    int32_t window_ = 1;
    int32_t maxWorkers_ = 0;
    // The taking thread's alone: the batches before seeded_ are seeded; refused_, the system
    // gave no more threads.
    int32_t seeded_ = 0;
    bool refused_ = false;
    std::mutex lock_;
    std::condition_variable workAhead_;
    std::condition_variable batchCut_;
    // Everything below is guarded by lock_.
    int32_t next_ = 0;      // no batch before it is waiting
    int32_t released_ = 0;  // batches before it are taken and done
    int32_t awaited_ = -1;  // the batch the taking thread sleeps on
    int32_t idleWorkers_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace kit
