// Baking a stack's layers into its base layer: nodes whose translation, rotation and scaling are
// animated on the base and on two upper layers, sampled at 30 frames per second over 10 s. Each
// round builds a fresh scene (outside the timing), since a bake removes the upper layers;
// reported per sample of one property.
#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimEvaluator.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

using namespace kit;

constexpr int kFramesPerSecond = 30;
constexpr int kSeconds = 10;

// A curve node on the property in the layer, each channel keyed every second.
void Animate(FbxScene* scene, FbxAnimLayer* layer, const PropertyRef& property, float scale)
{
    FbxAnimCurveNode* curveNode = layer->NewCurveNodeForProperty(property);
    for (int c = 0; curveNode && c < curveNode->CountChannels(); ++c)
    {
        FbxAnimCurve* curve = FbxAnimCurve::CreateConnected(scene, "");
        for (int s = 0; s <= kSeconds; ++s)
        {
            const TimeValue time = TimeValue::FromSeconds(s);
            const int index = curve->AddDefaultKeyAt(time, nullptr);
            curve->SetWholeKey(index, time, scale * float((s * 7 + c * 3) % 11), KeyAttrSettings());
        }
        curveNode->AttachCurve(curve, c, false);
    }
}

FbxAnimStack* BuildScene(FbxScene* scene, int nodeCount)
{
    FbxAnimStack* stack = FbxAnimStack::MakeInContainer(scene, "take");
    FbxAnimLayer* layers[3] = {};
    const char* names[3] = {"base", "additive", "override"};
    for (int l = 0; l < 3; ++l)
    {
        layers[l] = FbxAnimLayer::MakeInContainer(stack, names[l]);
        scene->RootProperty().LinkSourceObject(layers[l], 0);
    }
    layers[1]->weight.AssignAsDouble(50.0);
    layers[2]->weight.AssignAsDouble(25.0);
    layers[2]->blendMode.AssignAsInteger(FbxAnimLayer::kBlendOverride);
    FbxNode* parent = scene->RootNodeOf();
    for (int n = 0; n < nodeCount; ++n)
    {
        FbxNode* node = FbxNode::MakeInContainer(scene, ("node" + std::to_string(n)).c_str());
        parent->AttachChild(node);
        for (int l = 0; l < 3; ++l)
        {
            Animate(scene, layers[l], node->lclTranslation, 1.0f + float(l));
            Animate(scene, layers[l], node->lclRotation, 10.0f);
            Animate(scene, layers[l], node->lclScaling, 0.1f);
        }
        // Nodes in chains of four, so that globals would depend on parents.
        parent = n % 4 == 3 ? scene->RootNodeOf() : node;
    }
    return stack;
}

void BM_BakeLayers(benchmark::State& state)
{
    const int nodeCount = int(state.range(0));
    const TimeValue period = TimeValue::FromSeconds(1.0 / kFramesPerSecond);
    const TimeValue stop = TimeValue::FromSeconds(kSeconds);
    for (auto _ : state)
    {
        state.PauseTiming();
        FbxObjectManager* manager = FbxObjectManager::MakeManager();
        FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
        FbxAnimStack* stack = BuildScene(scene, nodeCount);
        auto* evaluator = static_cast<FbxAnimEvaluator*>(scene->EvaluatorOf());
        state.ResumeTiming();
        if (!stack->BakeLayers(evaluator, TimeValue(), stop, period))
            state.SkipWithError("the bake failed");
        state.PauseTiming();
        manager->DisposeManager();
        state.ResumeTiming();
    }
    const int samples = kSeconds * kFramesPerSecond + 1;
    state.SetItemsProcessed(state.iterations() * nodeCount * 3 * samples);
}
BENCHMARK(BM_BakeLayers)->ArgName("nodes")->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
