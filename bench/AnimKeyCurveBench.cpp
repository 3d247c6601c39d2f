// Key storage at file scale: filling a curve with 10^6 keys (appended one by one, with and
// without a reservation, and in bulk as a reader does), and sampling 10^6 increasing times the way
// the converter samples every frame, over linear and cubic curves of 10^3 and 10^6 keys. Each
// should cost a constant per key or per sample.
#include "animation/AnimKeyCurve.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

using kit::AnimKeyCurve;
using kit::AnimKeyData;
using kit::TimeValue;

constexpr int kKeys = 1000000;
constexpr int64_t kFrame = TimeValue::TicksPerSecond / 30;

float Wave(int i)
{
    return float(i % 97) * 0.5f - float(i % 13);
}

void BM_AppendKeys(benchmark::State& state)
{
    const bool reserve = state.range(0) != 0;
    for (auto _ : state)
    {
        AnimKeyCurve* curve = AnimKeyCurve::Create();
        if (reserve)
            curve->ReserveKeys(kKeys, false);
        for (int i = 0; i < kKeys; ++i)
            curve->AppendKey(TimeValue(i * kFrame), Wave(i));
        benchmark::DoNotOptimize(curve->KeyCount());
        AnimKeyCurve::Destroy(curve);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_AppendKeys)->ArgName("reserved")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The reader's array layout: times, values, then one record per run of keys.
void BM_BulkFill(benchmark::State& state)
{
    std::vector<int64_t> times(kKeys);
    std::vector<float> values(kKeys);
    for (int i = 0; i < kKeys; ++i)
    {
        times[size_t(i)] = i * kFrame;
        values[size_t(i)] = Wave(i);
    }
    const AnimKeyData cubic;
    for (auto _ : state)
    {
        AnimKeyCurve* curve = AnimKeyCurve::Create();
        curve->SetKeyTimes(times.data(), kKeys);
        curve->SetKeyValues(values.data(), kKeys);
        curve->ShareAttrOverKeys(0, kKeys, cubic.flags, cubic.data);
        benchmark::DoNotOptimize(curve->KeyCount());
        AnimKeyCurve::Destroy(curve);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_BulkFill)->Unit(benchmark::kMillisecond);

// 10^6 samples at increasing times spread over the whole curve, with one hint.
void EvaluateIncreasing(benchmark::State& state, uint32_t flags)
{
    const int keys = int(state.range(0));
    AnimKeyCurve* curve = AnimKeyCurve::Create();
    AnimKeyData key;
    key.flags = flags;
    for (int i = 0; i < keys; ++i)
    {
        key.time = TimeValue(i * kFrame);
        key.value = Wave(i);
        curve->AppendKeyData(key);
    }
    const int64_t span = int64_t(keys - 1) * kFrame;
    const int samples = 1000000;
    for (auto _ : state)
    {
        int hint = 0;
        float sum = 0.0f;
        for (int s = 0; s < samples; ++s)
            sum += curve->Evaluate(TimeValue(span / samples * s), &hint);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * samples);
    AnimKeyCurve::Destroy(curve);
}

void BM_EvaluateLinear(benchmark::State& state)
{
    EvaluateIncreasing(state, kit::KeyFlags::kLinear);
}
BENCHMARK(BM_EvaluateLinear)->ArgName("keys")->Arg(1000)->Arg(kKeys)->Unit(benchmark::kMillisecond);

void BM_EvaluateCubic(benchmark::State& state)
{
    EvaluateIncreasing(state, kit::KeyFlags::kDefault);
}
BENCHMARK(BM_EvaluateCubic)->ArgName("keys")->Arg(1000)->Arg(kKeys)->Unit(benchmark::kMillisecond);

} // namespace
