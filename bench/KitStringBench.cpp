// KitString on long texts: building by appends, splitting into tokens and comparing. The
// complexity fits show which ways of building a text stay linear.
#include "foundation/KitString.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace
{

using kit::KitString;

// A text of n space-separated tokens "v0 v1 v2 ...".
KitString TokenText(int64_t n)
{
    std::string text;
    for (int64_t i = 0; i < n; ++i)
    {
        text += 'v';
        // The `i % 1000` keeps every token at most four characters ("v999"), so the text grows
        // linearly with n: n = 1000 gives tokens v0 to v999 and 1000 trailing spaces.
        text += std::to_string(i % 1000);
        text += ' ';
    }
    return KitString(text.c_str());
}

void BM_AppendChar(benchmark::State& state)
{
    for (auto _ : state)
    {
        KitString text;
        for (int64_t i = 0; i < state.range(0); ++i)
            text += char('a' + i % 26);
        // Passing `ConstChars()` to DoNotOptimize keeps the built text observable, so the appends
        // cannot be dropped as unused work.
        benchmark::DoNotOptimize(text.ConstChars());
    }
    // SetComplexityN records n, the number of appends, so Complexity() can fit the time per
    // iteration against n.
    state.SetComplexityN(state.range(0));
}
// RangeMultiplier(10) with Range(1000, 100000) runs n = 1000, 10000 and 100000, the three points
// the complexity fit uses.
BENCHMARK(BM_AppendChar)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

void BM_AppendShortText(benchmark::State& state)
{
    for (auto _ : state)
    {
        KitString text;
        for (int64_t i = 0; i < state.range(0); ++i)
            text += "0.125,";
        benchmark::DoNotOptimize(text.ConstChars());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AppendShortText)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

void BM_AppendN(benchmark::State& state)
{
    for (auto _ : state)
    {
        KitString text;
        for (int64_t i = 0; i < state.range(0); ++i)
            text.AppendN("0.125,0.25", 6);
        benchmark::DoNotOptimize(text.ConstChars());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AppendN)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

// The one-block way: AllocBuffer once, then fill.
void BM_BuildInOneBlock(benchmark::State& state)
{
    for (auto _ : state)
    {
        KitString text;
        // The size is n * 6 in size_t, one block for the whole text: n = 1000 asks for 6000 bytes,
        // and the loop below fills offsets 0 to 5999 exactly.
        char* block = text.AllocBuffer(size_t(state.range(0)) * 6);
        for (int64_t i = 0; i < state.range(0); ++i)
            std::memcpy(block + i * 6, "0.125,", 6);
        benchmark::DoNotOptimize(text.ConstChars());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildInOneBlock)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

void BM_Concatenate(benchmark::State& state)
{
    for (auto _ : state)
    {
        KitString text;
        // Each step assigns `text + "ab"` back to text, so the fit sets this form against the +=
        // forms above.
        for (int64_t i = 0; i < state.range(0); ++i)
            text = text + "ab";
        benchmark::DoNotOptimize(text.ConstChars());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Concatenate)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

void BM_CountTokens(benchmark::State& state)
{
    // The text is built before the timed loop, so only the counting is measured.
    KitString text = TokenText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(text.CountTokens(" ,"));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CountTokens)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

// Every token through TokenAt: each call walks from the start.
void BM_TokenAtEach(benchmark::State& state)
{
    KitString text = TokenText(state.range(0));
    for (auto _ : state)
    {
        // With n tokens the calls below walk about n * n / 2 tokens in total, e.g. 500000 for n =
        // 1000, which the fit should show as quadratic.
        int count = text.CountTokens(" ");
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(text.TokenAt(i, " ").ConstChars());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TokenAtEach)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

void BM_ReplaceEvery(benchmark::State& state)
{
    KitString source = TokenText(state.range(0));
    for (auto _ : state)
    {
        // Copying source each iteration makes every ReplaceEvery start from the unreplaced text;
        // replacing in place would leave ", " texts whose spaces get replaced again.
        KitString text = source;
        benchmark::DoNotOptimize(text.ReplaceEvery(" ", ", "));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReplaceEvery)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

void BM_CompareEqual(benchmark::State& state)
{
    // Both texts hold n equal characters, so no early mismatch can end a comparison.
    KitString a(size_t(state.range(0)), 'x');
    KitString b(size_t(state.range(0)), 'x');
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a == b);
        benchmark::DoNotOptimize(a.CollateNoCase(b));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CompareEqual)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

// Many short names compared, the shape of look-ups by name.
void BM_CompareShortNames(benchmark::State& state)
{
    KitString names[4] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling", "Visibility"};
    for (auto _ : state)
        for (int64_t i = 0; i < state.range(0); ++i)
            benchmark::DoNotOptimize(names[i & 3] == names[(i >> 2) & 3]);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CompareShortNames)->Arg(100000);

void BM_CopyShort(benchmark::State& state)
{
    KitString name("Lcl Translation");
    for (auto _ : state)
        for (int64_t i = 0; i < state.range(0); ++i)
        {
            // Each inner step constructs and destroys one copy, so both are counted.
            KitString copy(name);
            benchmark::DoNotOptimize(copy.ConstChars());
        }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CopyShort)->Arg(100000);

} // namespace
