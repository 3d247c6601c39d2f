// Restarts with the huge-page heap when an argument names a large file, then prints what the
// restarted program sees: its tunables and its arguments, one per line, and last whether it
// prepared the heap of a small run (as a program given files does).
// With the single argument "--untouched-heap-pages" it prepares the heap of a small run and
// prints how many pages of the next large block are not yet resident.
#include "foundation/HugePageHeap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
size_t UntouchedPages(const void* block, size_t bytes)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = uintptr_t(block) & ~(page - 1);
    const uintptr_t end = (uintptr_t(block) + bytes + page - 1) & ~(page - 1);
    std::vector<unsigned char> resident((end - begin) / page);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()) != 0)
        return resident.size();
    size_t untouched = 0;
    for (unsigned char flags : resident)
        untouched += (flags & 1) == 0;
    return untouched;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--untouched-heap-pages") == 0)
    {
        kit::PrepareSmallRunHeap();
        const size_t bytes = kit::kSmallRunHeapBytes / 2;
        void* block = std::malloc(bytes);
        std::printf("%zu\n", block ? UntouchedPages(block, bytes) : bytes);
        return 0;
    }
    kit::RestartWithHugePageHeap(argv, kit::kHugePageHeapInputBytes);
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("%s\n", tunables ? tunables : "(unset)");
    for (int i = 1; i < argc; ++i)
        std::printf("%s\n", argv[i]);
    std::printf("%s\n", argc > 1 && kit::PrepareSmallRunHeap() ? "small-run heap" : "heap as is");
    return 0;
}
