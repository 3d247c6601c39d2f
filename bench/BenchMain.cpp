// The main of every benchmark program that has none of its own: the benchmarks run in the heap
// the converter runs in (glibc's huge-page heap, see foundation/HugePageHeap.h), so their
// figures are the converter's. GLIBC_TUNABLES=glibc.malloc.hugetlb=0 measures 4 KiB pages.
#include "foundation/HugePageHeap.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    kit::RestartWithHugePageHeap(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
