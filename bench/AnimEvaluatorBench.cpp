// Sampling animation frame by frame as the animation export does: 10^4 nodes (and 2 * 10^4,
// to show the cost a node stays flat as the scene grows) in chains ten deep under the scene's
// root node, each with translation, rotation and scaling animated on one
// layer, sampled at 100 frames. Items per second is node-frames per second; each node-frame
// asks the node's local and global transforms.
#include "animation/AnimKeyCurve.h"
#include "animation/FbxAnimCurveKFCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimEvaluator.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/NodeTransforms.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxScene.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace kit;

constexpr int kChains = 1000;
constexpr int kDepth = 10;
constexpr int kFrames = 100;
constexpr int kKeys = 20;

TimeValue FrameTime(int frame)
{
    return TimeValue::FromSeconds(frame / 30.0);
}

// Keys spread over the frames, cubic auto, with values that differ per curve.
void FillCurve(FbxAnimCurve* curve, float base)
{
    AnimKeyCurve* keys = curve->KeyCurve();
    keys->ReserveKeys(kKeys, false);
    for (int k = 0; k < kKeys; ++k)
        keys->AppendKey(FrameTime(k * kFrames / (kKeys - 1)), base + float(k % 5));
}

struct AnimatedScene
{
    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    KitArray<FbxNode*> nodes;

    explicit AnimatedScene(int chains)
    {
        FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
        FbxAnimStack* stack = FbxAnimStack::MakeInContainer(scene, "take");
        FbxAnimLayer* layer = FbxAnimLayer::MakeInContainer(stack, "layer");
        scene->JoinMember(layer);
        for (int c = 0; c < chains; ++c)
        {
            FbxNode* parent = scene->RootNodeOf();
            for (int d = 0; d < kDepth; ++d)
            {
                FbxNode* node = FbxNode::MakeInContainer(scene, "node");
                parent->AttachChild(node);
                for (const PropertyRef* property :
                     {&node->lclTranslation, &node->lclRotation, &node->lclScaling})
                {
                    FbxAnimCurveNode* curveNode = layer->NewCurveNodeForProperty(*property);
                    for (int channel = 0; channel < 3; ++channel)
                        FillCurve(curveNode->NewCurveOnChannel(curveNode->ReadName(), channel),
                                  property == &node->lclScaling ? 1.0f : float(channel));
                }
                nodes.Append(node);
                parent = node;
            }
        }
    }
    ~AnimatedScene() { manager->DisposeManager(); }
};

// Children are asked before their parents (the leaf of each chain first), so that each global
// transform must reuse the ancestors' results cached at the same time.
void SampleLocalAndGlobal(benchmark::State& state)
{
    AnimatedScene scene(int(state.range(0)));
    for (auto _ : state)
        for (int frame = 0; frame < kFrames; ++frame)
        {
            const TimeValue time = FrameTime(frame);
            for (int i = scene.nodes.Count() - 1; i >= 0; --i)
            {
                FbxNode* node = scene.nodes[i];
                benchmark::DoNotOptimize(NodeTransforms::LocalTransformAt(node, time));
                benchmark::DoNotOptimize(NodeTransforms::GlobalTransformAt(node, time));
            }
        }
    state.SetItemsProcessed(state.iterations() * int64_t(kFrames) * scene.nodes.Count());
}
BENCHMARK(SampleLocalAndGlobal)
    ->Arg(2 * kChains)
    ->Arg(kChains)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);

// The static pass of the node walk: every node's local transform at the infinite time.
void StaticLocalTransforms(benchmark::State& state)
{
    AnimatedScene scene(kChains);
    for (auto _ : state)
    {
        // A fresh cache each round, as on the one static pass of a conversion.
        NodeTransforms::EvaluatorFor(scene.nodes[0])->MarkAllStale();
        for (FbxNode* node : scene.nodes)
            benchmark::DoNotOptimize(NodeTransforms::LocalTransformAt(node, TimeValue::Infinite()));
    }
    state.SetItemsProcessed(state.iterations() * scene.nodes.Count());
}
BENCHMARK(StaticLocalTransforms)->Unit(benchmark::kMillisecond);

} // namespace
