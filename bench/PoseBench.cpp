// Bind poses at file scale: a reader appends one entry per "PoseNode", each checked against
// the node's entries in the other bind poses of the scene. Items per second is entries per
// second; the complexity fit shows whether appending stays O(1) as a pose grows.
#include "foundation/Matrix4d.h"
#include "objects/FbxDocument.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxNode.h"
#include "scene/FbxPose.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using namespace kit;

// Two bind poses of one scene over the same nodes, as files with a bind pose per skinned mesh
// have them; nodes are made outside the timing.
void BindPoseAppend(benchmark::State& state)
{
    const int count = int(state.range(0));
    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    FbxDocument* scene = FbxDocument::MakeInManager(manager, "scene");
    std::vector<FbxNode*> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(FbxNode::MakeInContainer(scene, "node"));
    for (auto _ : state)
    {
        FbxPose* poses[] = {FbxPose::MakeInContainer(scene, "first"),
                            FbxPose::MakeInContainer(scene, "second")};
        for (FbxPose* pose : poses)
        {
            pose->WritePoseKind(true);
            for (int i = 0; i < count; ++i)
                pose->AppendNodeEntry(nodes[i], Matrix4d(Vec4d(i, 0, 0), Vec4d(), Vec4d(1, 1, 1)),
                                      false, false);
        }
        state.PauseTiming();
        for (FbxPose* pose : poses)
            pose->DropObject(false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2 * count);
    state.SetComplexityN(count);
    manager->DisposeManager();
}
BENCHMARK(BindPoseAppend)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

// Many bind poses of one scene holding the same two nodes (a root and a bone), as files with a
// bind pose per skinned mesh of one skeleton have them: every append is checked against the
// poses before it. Items per second is entries per second.
void BindPosesOfOneNode(benchmark::State& state)
{
    const int count = int(state.range(0));
    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    FbxDocument* scene = FbxDocument::MakeInManager(manager, "scene");
    FbxNode* nodes[] = {FbxNode::MakeInContainer(scene, "root"),
                        FbxNode::MakeInContainer(scene, "bone")};
    std::vector<FbxPose*> poses;
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
        {
            FbxPose* pose = FbxPose::MakeInContainer(scene, "bind");
            pose->WritePoseKind(true);
            for (int n = 0; n < 2; ++n)
                pose->AppendNodeEntry(nodes[n], Matrix4d(Vec4d(n, 0, 0), Vec4d(), Vec4d(1, 1, 1)),
                                      false, false);
            poses.push_back(pose);
        }
        state.PauseTiming();
        for (FbxPose* pose : poses)
            pose->DropObject(false);
        poses.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2 * count);
    state.SetComplexityN(count);
    manager->DisposeManager();
}
BENCHMARK(BindPosesOfOneNode)->RangeMultiplier(4)->Range(1000, 16000)->Complexity();

} // namespace
