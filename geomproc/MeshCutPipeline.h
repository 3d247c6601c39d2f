// Cuts the polygons of a list of meshes on worker threads, ahead of the one thread that takes
// the cuts in list order to build the triangle meshes from them. Each worker has a
// GeometryProcessor of its own (its polygon triangulator, pools and scratch arrays), reused from
// mesh to mesh; it makes no object. The cut function may only read the polygons, control
// points and layers of the mesh it cuts, so the taking thread may change the rest of the scene
// meanwhile, but not those of a mesh it has not taken yet. At most a window of meshes is
// cut ahead of the last one released, which bounds the memory the waiting cuts hold. Workers
// run at a lower priority than the taking thread, whose work is the pass's critical path.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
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

    // Starts up to workers threads; fewer (even none) when the system refuses more, the
    // taking thread then cutting what no worker has begun.
    MeshCutPipeline(int32_t meshCount, int32_t workers, CutFunction cut);
    MeshCutPipeline(const MeshCutPipeline&) = delete;
    MeshCutPipeline& operator=(const MeshCutPipeline&) = delete;
    // Stops the workers, leaving meshes uncut, and joins them.
    ~MeshCutPipeline();

    // Returns once the k-th mesh is cut, cutting it with the caller's processor when no worker
    // has begun it. The taking thread only; k ascending.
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

    void Work();

    CutFunction cut_;
    std::mutex lock_;
    std::condition_variable changed_;
    // Everything below is guarded by lock_.
    std::vector<State> states_;
    int32_t next_ = 0;     // no mesh before it is waiting
    int32_t released_ = 0; // meshes before it are taken and done
    int32_t window_ = 1;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace kit
