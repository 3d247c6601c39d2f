// Channel-tree evaluation as sampling uses it: 10^6 increasing times over a rotation tree X, Y, Z
// of 1000 cubic keys each, component by component and in each quaternion mode, and over a
// time-warped translation tree with a second, additive layer. Every sample should cost a
// constant (the hint finds the keys) and allocate nothing.
#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimKeyCurve.h"
#include "animation/AnimValueType.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{

using kit::AnimCurveChannelNode;
using kit::AnimKeyCurve;
using kit::AnimKeyData;
using kit::AnimValueType;
using kit::TimeValue;

constexpr int kKeys = 1000;
constexpr int kSamples = 1000000;
constexpr int64_t kKeySpacing = TimeValue::TicksPerSecond / 10;

float Wave(int i, int channel)
{
    return float((i * (7 + channel)) % 97) * 1.5f - float(i % 13);
}

AnimKeyCurve* Keys(int channel, int count, uint32_t flags)
{
    AnimKeyCurve* curve = AnimKeyCurve::Create();
    AnimKeyData key;
    key.flags = flags;
    for (int i = 0; i < count; ++i)
    {
        key.time = TimeValue(i * kKeySpacing);
        key.value = Wave(i, channel);
        curve->AppendKeyData(key);
    }
    return curve;
}

AnimCurveChannelNode* Vector(int type, int32_t layerType, int keys)
{
    AnimCurveChannelNode* node =
        AnimCurveChannelNode::Create("node", "node", kit::AnimValueTypeTable(type), layerType);
    const char* names[] = {"X", "Y", "Z"};
    for (int c = 0; c < 3; ++c)
    {
        AnimCurveChannelNode* child = AnimCurveChannelNode::Create(
            names[c], names[c], kit::AnimValueTypeTable(AnimValueType::kNumber));
        child->SetKeyCurve(Keys(c, keys, kit::KeyFlags::kDefault), false);
        node->AppendChild(child);
    }
    return node;
}

void Sample(benchmark::State& state, AnimCurveChannelNode* node, bool useCache)
{
    const int64_t span = (kKeys - 1) * kKeySpacing;
    const int64_t step = span / kSamples;
    for (auto _ : state)
    {
        int hint = 0;
        double values[3];
        double sum = 0.0;
        for (int i = 0; i < kSamples; ++i)
        {
            node->Evaluate(values, 3, TimeValue(i * step), &hint, useCache);
            sum += values[0] + values[1] + values[2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

// Quaternion mode 0 (component by component) to 4.
void BM_RotationTree(benchmark::State& state)
{
    AnimCurveChannelNode* rotation =
        Vector(AnimValueType::kLclRotation, AnimCurveChannelNode::kEulerRotationLayer, kKeys);
    rotation->SetQuaternionMode(int32_t(state.range(0)));
    Sample(state, rotation, true);
    AnimCurveChannelNode::Delete(rotation);
}
BENCHMARK(BM_RotationTree)->ArgName("mode")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// A translation whose time runs through a warp (twice as fast), with an additive layer.
void BM_WarpedLayeredTranslation(benchmark::State& state)
{
    AnimCurveChannelNode* translation =
        Vector(AnimValueType::kLclTranslation, AnimCurveChannelNode::kTranslationLayer, kKeys);
    AnimCurveChannelNode* layer = translation->AddLayerNode(1, true);
    for (int c = 0; c < 3; ++c)
        layer->ChildAt(c)->SetKeyCurve(Keys(c + 3, kKeys, kit::KeyFlags::kDefault), true);
    AnimCurveChannelNode* warp =
        AnimCurveChannelNode::Create("warp", "", kit::AnimValueTypeTable(AnimValueType::kTimeWarp));
    AnimKeyCurve* twice = AnimKeyCurve::Create();
    AnimKeyData key;
    key.flags = kit::KeyFlags::kLinear;
    const double seconds = double((kKeys - 1) * kKeySpacing) / double(TimeValue::TicksPerSecond);
    key.time = TimeValue(0);
    key.value = 0.0f;
    twice->AppendKeyData(key);
    key.time = TimeValue((kKeys - 1) * kKeySpacing);
    key.value = float(seconds / 2.0);
    twice->AppendKeyData(key);
    warp->SetKeyCurve(twice, false);
    translation->SetLinkedNode(warp);
    Sample(state, translation, true);
    AnimCurveChannelNode::Delete(translation);
}
BENCHMARK(BM_WarpedLayeredTranslation)->Unit(benchmark::kMillisecond);

} // namespace
