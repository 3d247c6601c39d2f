// Restarts with the huge-page heap when an argument names a large file, then prints what the
// restarted program sees: its tunables and its arguments, one per line, and last whether it
// prepared the heap of a small run (as a program given files does).
#include "foundation/HugePageHeap.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    kit::RestartWithHugePageHeap(argv, kit::kHugePageHeapInputBytes);
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("%s\n", tunables ? tunables : "(unset)");
    for (int i = 1; i < argc; ++i)
        std::printf("%s\n", argv[i]);
    std::printf("%s\n", argc > 1 && kit::PrepareSmallRunHeap() ? "small-run heap" : "heap as is");
    return 0;
}
