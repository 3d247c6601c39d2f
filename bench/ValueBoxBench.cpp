// Property values: ConvertValue between common codes, and ValueBox create, write, read and
// destroy, per value. The numeric paths should not touch the heap; text paths allocate only
// for the text itself.
#include "foundation/KitString.h"
#include "objects/ConvertValue.h"
#include "objects/ValueBox.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using namespace kit;

// Source and destination share a code, so this times the call itself with nothing to convert.
void BM_ConvertDoubleToDouble(benchmark::State& state)
{
    double source = 1.5, destination = 0;
    for (auto _ : state)
    {
        ConvertValue(&destination, TypeCode::Double, &source, TypeCode::Double);
        // DoNotOptimize on the destination keeps the compiler from dropping the call as unused;
        // the source never changes, so every iteration converts the same 1.5.
        benchmark::DoNotOptimize(destination);
    }
}
BENCHMARK(BM_ConvertDoubleToDouble);

void BM_ConvertIntToDouble(benchmark::State& state)
{
    int32_t source = 7;
    double destination = 0;
    for (auto _ : state)
    {
        // An Integer source into a Double destination: 7 becomes 7.0 each iteration.
        ConvertValue(&destination, TypeCode::Double, &source, TypeCode::Integer);
        benchmark::DoNotOptimize(destination);
    }
}
BENCHMARK(BM_ConvertIntToDouble);

void BM_ConvertDouble3(benchmark::State& state)
{
    double source[3] = {1, 2, 3}, destination[3] = {};
    for (auto _ : state)
    {
        ConvertValue(destination, TypeCode::Double3, source, TypeCode::Double3);
        benchmark::DoNotOptimize(destination);
    }
}
BENCHMARK(BM_ConvertDouble3);

void BM_ConvertTextToText(benchmark::State& state)
{
    // destination lives outside the loop and is reused, so after the first iteration the copy goes
    // into a string that already holds the text.
    KitString source("Lcl Translation"), destination;
    for (auto _ : state)
    {
        ConvertValue(&destination, TypeCode::String, &source, TypeCode::String);
        benchmark::DoNotOptimize(destination.ConstChars());
    }
}
BENCHMARK(BM_ConvertTextToText);

void BM_ConvertTextToDouble(benchmark::State& state)
{
    KitString source("-12.625");
    double destination = 0;
    for (auto _ : state)
    {
        // "-12.625" is exact in binary, so every iteration parses to the same double.
        ConvertValue(&destination, TypeCode::Double, &source, TypeCode::String);
        benchmark::DoNotOptimize(destination);
    }
}
BENCHMARK(BM_ConvertTextToDouble);

void BM_ConvertDouble3ToText(benchmark::State& state)
{
    double source[3] = {1.25, -2, 3.5};
    KitString destination;
    for (auto _ : state)
    {
        // ValueToText, not ConvertValue, renders the three doubles into the reused destination
        // string.
        ValueToText(destination, source, TypeCode::Double3);
        benchmark::DoNotOptimize(destination.ConstChars());
    }
}
BENCHMARK(BM_ConvertDouble3ToText);

// A box per value, as the store makes one for every property value.
void BM_BoxCreateWriteReadDestroy(benchmark::State& state)
{
    // The Args below pass TypeCode values, converted back here to the box's PropertyTypeCode.
    const PropertyTypeCode code = PropertyTypeCode(state.range(0));
    double source[16] = {1, 2, 3, 4};
    double read[16] = {};
    for (auto _ : state)
    {
        ValueBox* box = ValueBox::Create(nullptr, code);
        // Every box, whatever its code, is written from and read back as a Double, so for the
        // other codes the box converts on the way in and on the way out.
        box->WriteFrom(source, TypeCode::Double);
        box->ReadAs(read, TypeCode::Double);
        ValueBox::Destroy(box);
        // Reading read[0] keeps the write and read from being optimised away; read is a stack
        // array, not box memory, so it is still valid after Destroy.
        benchmark::DoNotOptimize(read[0]);
    }
}
BENCHMARK(BM_BoxCreateWriteReadDestroy)
    ->Arg(TypeCode::Integer)
    ->Arg(TypeCode::Double)
    ->Arg(TypeCode::Double3)
    ->Arg(TypeCode::Matrix)
    ->Arg(TypeCode::String);

void BM_BoxClone(benchmark::State& state)
{
    double xyz[3] = {1, 2, 3};
    // Made once outside the timed loop, so only Clone and Destroy are measured.
    ValueBox* box = ValueBox::Create(xyz, TypeCode::Double3);
    for (auto _ : state)
    {
        ValueBox* clone = ValueBox::Clone(*box);
        benchmark::DoNotOptimize(clone->Value());
        ValueBox::Destroy(clone);
    }
    ValueBox::Destroy(box);
}
BENCHMARK(BM_BoxClone);

// n boxes alive at once, as a file's property values are.
void BM_ManyBoxes(benchmark::State& state)
{
    // Sized once to n; the slots are overwritten each iteration, so the vector costs nothing
    // inside the loop.
    std::vector<ValueBox*> boxes(static_cast<size_t>(state.range(0)));
    double value = 2;
    for (auto _ : state)
    {
        // By reference, so each new box lands in its slot for the destroy loop.
        for (ValueBox*& box : boxes)
        {
            box = ValueBox::Create(nullptr, TypeCode::Double);
            box->WriteFrom(&value, TypeCode::Double);
        }
        // Destroyed only after all n exist, so up to 100000 boxes are alive at the largest
        // argument.
        for (ValueBox* box : boxes)
            ValueBox::Destroy(box);
    }
    // Items are boxes: 20 iterations at n = 1000 report 20000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
// Multiplier 10 over 1000 to 100000 runs n = 1000, 10000 and 100000; Complexity fits the times
// against the N set above.
BENCHMARK(BM_ManyBoxes)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

} // namespace
