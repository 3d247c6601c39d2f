#include "foundation/HugePageHeap.h"

#include "foundation/HeapWarmer.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kit
{
namespace
{
// What the restart asks of glibc's heap, each unless the environment already sets it: 2 MB
// pages; blocks under 32 MiB taken from the heap rather than mapped alone, and freed memory kept
// rather than handed back. A conversion frees the read's arrays and then makes others of like
// sizes (the triangulated meshes, the models), which would otherwise fault in every page again.
constexpr const char* kHeapSettings[] = {"glibc.malloc.hugetlb=1",
                                         "glibc.malloc.mmap_threshold=33554432",
                                         "glibc.malloc.trim_threshold=4294967296"};

// The setting's name: its text up to "=".
std::string NameOf(const char* setting)
{
    return std::string(setting, std::strchr(setting, '=') - setting);
}

bool NamesFileOfAtLeast(char** argv, uint64_t bytes)
{
    for (char** argument = argv + 1; *argument; ++argument)
    {
        struct stat status;
        if (stat(*argument, &status) == 0 && S_ISREG(status.st_mode) &&
            uint64_t(status.st_size) >= bytes)
            return true;
    }
    return false;
}
} // namespace

bool HugePageHeapInUse()
{
    static constexpr char kSetting[] = "glibc.malloc.hugetlb=";
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    const char* setting = tunables ? std::strstr(tunables, kSetting) : nullptr;
    return setting && setting[sizeof kSetting - 1] != '0';
}

bool PrepareSmallRunHeap()
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "glibc.malloc."))
        return false;
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    // Taken from the heap (under the threshold) and kept there once freed (under the trim
    // threshold): the room from the block to the break is the next allocations'. The block
    // starts in the room start-up left untouched below the old break, so that room is faulted
    // in with the new.
    if (void* block = std::malloc(kSmallRunHeapBytes))
    {
        HeapWarmer::FaultInNow(uintptr_t(block), HeapWarmer::ProgramBreak());
        std::free(block);
    }
    return true;
}

void RestartWithHugePageHeap(char** argv, uint64_t largeInputBytes)
{
    static constexpr char kVariable[] = "GLIBC_TUNABLES";
    static constexpr char kTunable[] = "glibc.malloc.hugetlb";
    const char* tunables = std::getenv(kVariable);
    if (!argv || !argv[0] || (tunables && std::strstr(tunables, kTunable)))
        return;
    if (largeInputBytes > 0 && !NamesFileOfAtLeast(argv, largeInputBytes))
        return;
    const std::string previous = tunables ? tunables : "";
    std::string value = previous;
    for (const char* setting : kHeapSettings)
    {
        if (value.find(NameOf(setting) + "=") != std::string::npos)
            continue;
        value += (value.empty() ? "" : ":");
        value += setting;
    }
    if (setenv(kVariable, value.c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Still here: the restart failed; leave the environment as the program found it.
    if (tunables)
        setenv(kVariable, previous.c_str(), 1);
    else
        unsetenv(kVariable);
}
} // namespace kit
