// Nodes at file scale: a reader makes one node per model, each with its 71 class properties,
// links it under its parent and writes its local transform. Items per second is nodes per
// second.
#include "objects/FbxDocument.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxNode.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace kit;

// Creation alone: the class page is built once, every later node instances it.
void NodeCreate(benchmark::State& state)
{
    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    FbxNode::MakeInManager(manager, "first");
    for (auto _ : state)
        benchmark::DoNotOptimize(FbxNode::MakeInManager(manager, "node"));
    state.SetItemsProcessed(state.iterations());
    manager->DisposeManager();
}
BENCHMARK(NodeCreate);

// What a reader does per model: create in the scene document, link under the parent, write
// three transform properties, synchronise the pivots; then everything is destroyed.
void NodeReadLike(benchmark::State& state)
{
    const double3 translation{{1.0, 2.0, 3.0}};
    const double3 rotation{{0.0, 90.0, 0.0}};
    const double3 scaling{{2.0, 2.0, 2.0}};
    for (auto _ : state)
    {
        FbxObjectManager* manager = FbxObjectManager::MakeManager();
        FbxDocument* scene = FbxDocument::MakeInManager(manager, "scene");
        FbxNode* root = FbxNode::MakeInContainer(scene, "RootNode");
        for (int64_t i = 0; i < state.range(0); ++i)
        {
            FbxNode* node = FbxNode::MakeInContainer(scene, "model");
            root->AttachChild(node);
            node->lclTranslation.AssignAsDouble3(translation);
            node->lclRotation.AssignAsDouble3(rotation);
            node->lclScaling.AssignAsDouble3(scaling);
            node->SyncPivotsFromProperties();
        }
        manager->DisposeManager();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(NodeReadLike)->RangeMultiplier(8)->Range(1 << 10, 1 << 16)->Complexity();

} // namespace
