// Curve filters at file scale: the unroll of three rotation curves of 10^6 keys (curve and key
// storage levels), a time shift of 10^6 keys, the key synchroniser over 20 curves of 10^5 keys
// that each lack a twentieth of the others' times, and the layer merge at two span lengths (its
// cost should follow the samples).
#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimKeyCurve.h"
#include "animation/AnimValueType.h"
#include "animation/ChannelLayerMerge.h"
#include "animation/CurveFilterUnroll.h"
#include "animation/FbxAnimCurve.h"
#include "animation/KeyCurveFilterKeySync.h"
#include "animation/KeyCurveFilterUnroll.h"
#include "animation/TimeShiftAndScaleFilter.h"
#include "objects/FbxObjectManager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

using namespace kit;

// One frame at 30 per second, in ticks; Fill puts key i at i * kFrame, so a curve of n keys spans
// (n - 1) frames.
constexpr int64_t kFrame = TimeValue::TicksPerSecond / 30;

// Angles that wrap round now and then, so the unroll has work.
float Angle(int i, int channel)
{
    // Values stay in [-180, 179] and jump now and then: for channel 0, i = 27 gives 351 - 180 =
    // 171 and i = 28 gives 364 % 360 - 180 = -176, a step of 347 degrees for the unroll to take
    // up.
    return float((i * (13 + channel)) % 360) - 180.0f;
}

// With skipEvery above zero, each i where i % skipEvery == skipAt is left out while the other keys
// keep their time i * kFrame, so the curve has a gap there rather than shifted keys. With
// skipEvery at zero every key is written.
void Fill(AnimKeyCurve& curve, int keys, int channel, int skipEvery = 0, int skipAt = 0)
{
    AnimKeyData key;
    key.flags = KeyFlags::kLinear;
    for (int i = 0; i < keys; ++i)
    {
        if (skipEvery > 0 && i % skipEvery == skipAt)
            continue;
        key.time = TimeValue(i * kFrame);
        key.value = Angle(i, channel);
        curve.AppendKeyData(key);
    }
}

void BM_UnrollCurves(benchmark::State& state)
{
    // One manager serves every round; each round's curves are dropped in it and the manager is
    // disposed after the loop.
    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    const int keys = int(state.range(0));
    for (auto _ : state)
    {
        // Curves are made and filled with the timing paused, so a round measures only the unroll
        // over the three curves.
        state.PauseTiming();
        FbxAnimCurve* curves[3];
        for (int c = 0; c < 3; ++c)
        {
            curves[c] = FbxAnimCurve::MakeInManager(manager, "");
            Fill(*curves[c]->KeyCurve(), keys, c);
        }
        state.ResumeTiming();
        CurveFilterUnroll unroll;
        benchmark::DoNotOptimize(unroll.RunOnCurves(curves, 3, nullptr));
        state.PauseTiming();
        for (FbxAnimCurve* curve : curves)
            curve->DropObject(false);
        state.ResumeTiming();
    }
    // Items count key times, one per index, not keys times three curves.
    state.SetItemsProcessed(state.iterations() * keys);
    manager->DisposeManager();
}
BENCHMARK(BM_UnrollCurves)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_UnrollKeyCurves(benchmark::State& state)
{
    const int keys = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        AnimKeyCurve* curves[3];
        for (int c = 0; c < 3; ++c)
        {
            curves[c] = AnimKeyCurve::Create();
            Fill(*curves[c], keys, c);
        }
        state.ResumeTiming();
        KeyCurveFilterUnroll unroll;
        benchmark::DoNotOptimize(unroll.RunOnKeyCurves(curves, 3));
        state.PauseTiming();
        for (AnimKeyCurve* curve : curves)
            AnimKeyCurve::Destroy(curve);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(BM_UnrollKeyCurves)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The curve is filled once, outside the loop, and every round runs the shift on that same curve.
void BM_TimeShift(benchmark::State& state)
{
    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    FbxAnimCurve* curve = FbxAnimCurve::MakeInManager(manager, "");
    const int keys = int(state.range(0));
    Fill(*curve->KeyCurve(), keys, 0);
    TimeShiftAndScaleFilter shift;
    shift.SetTimeOffset(TimeValue(kFrame));
    for (auto _ : state)
        benchmark::DoNotOptimize(shift.RunOnCurve(curve, nullptr));
    state.SetItemsProcessed(state.iterations() * keys);
    manager->DisposeManager();
}
BENCHMARK(BM_TimeShift)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_KeySync(benchmark::State& state)
{
    constexpr int kCurves = 20;
    const int keys = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        AnimKeyCurve* curves[kCurves];
        for (int c = 0; c < kCurves; ++c)
        {
            curves[c] = AnimKeyCurve::Create();
            // Curve c lacks the times where i % 20 == c, so each of the 20 curves holds 95 000 of
            // the 100 000 times, and no time is missing from every curve.
            Fill(*curves[c], keys, c, kCurves, c);
        }
        state.ResumeTiming();
        KeyCurveFilterKeySync sync;
        benchmark::DoNotOptimize(sync.RunOnKeyCurves(curves, kCurves));
        state.PauseTiming();
        for (AnimKeyCurve* curve : curves)
            AnimKeyCurve::Destroy(curve);
        state.ResumeTiming();
    }
    // Items are the nominal 20 × 100 000 keys per round, not the 95 000 each curve actually holds.
    state.SetItemsProcessed(state.iterations() * kCurves * keys);
}
BENCHMARK(BM_KeySync)->Arg(100000)->Unit(benchmark::kMillisecond);

// Two layers of translation merged over a span of that many seconds at 1/30 s.
void BM_MergeLayers(benchmark::State& state)
{
    const int seconds = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        AnimCurveChannelNode* node = AnimCurveChannelNode::Create(
            "T", "T", AnimValueTypeTable(AnimValueType::kLclTranslation),
            AnimCurveChannelNode::kTranslationLayer);
        for (const char* axis : {"X", "Y", "Z"})
        {
            AnimCurveChannelNode* child = AnimCurveChannelNode::Create(axis, axis, nullptr);
            AnimKeyCurve* curve = AnimKeyCurve::Create();
            // seconds * 3 keys at one frame apart cover only the first tenth of the merged span:
            // for 10 000 s, 30 000 keys reach about 1 000 s.
            Fill(*curve, seconds * 3, 0);
            child->SetKeyCurve(curve, false);
            node->AppendChild(child);
        }
        AnimCurveChannelNode* layer = node->AddLayerNode(1, true);
        // Each layer child takes channel c + 1, so its values differ from the base, which uses
        // channel 0 on all three axes.
        for (int c = 0; c < 3; ++c)
            Fill(*layer->ChildAt(c)->KeyCurve(), seconds * 3, c + 1);
        state.ResumeTiming();
        // The merge runs from 0 to the given seconds in steps of one frame, so 10 000 s gives 300
        // 000 samples, the figure the items count below.
        benchmark::DoNotOptimize(MergeLayers(node, nullptr, 0, MergeFlags::kReplaceTarget,
                                             TimeValue(0), TimeValue::FromSeconds(seconds),
                                             TimeValue(kFrame), nullptr, nullptr, true, nullptr,
                                             nullptr));
        state.PauseTiming();
        AnimCurveChannelNode::Delete(node);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * seconds * 30);
}
// Doubling the span from 10 000 to 20 000 s should double the time if the cost follows the
// samples.
BENCHMARK(BM_MergeLayers)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
