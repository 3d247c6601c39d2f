#include "foundation/HugePageHeap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace
{
// Runs the probe with the given environment prefix and arguments; returns what it printed.
std::string RunProbe(const std::string& environment, const std::string& arguments)
{
    const std::string command =
        "env -u GLIBC_TUNABLES " + environment + " " KESTROVA_HUGE_PAGE_PROBE " " + arguments;
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (size_t read = fread(buffer, 1, sizeof(buffer), pipe))
            output.append(buffer, read);
        EXPECT_EQ(pclose(pipe), 0);
    }
    return output;
}
} // namespace

TEST(HugePageHeapTest, RestartsOnceWithTheSettingAddedAndTheArgumentsKept)
{
    // Sparse files: only their sizes count.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("huge_page_heap_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string large = (folder / "large.fbx").string();
    const std::string small = (folder / "small.fbx").string();
    std::ofstream(large).close();
    std::ofstream(small).close();
    std::filesystem::resize_file(large, kit::kHugePageHeapInputBytes);
    std::filesystem::resize_file(small, kit::kHugePageHeapInputBytes - 1);
    const std::string heap = "glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=33554432:"
                             "glibc.malloc.trim_threshold=4294967296";
    struct Case
    {
        std::string environment;
        std::string arguments;
        std::string expected;
    } cases[] = {
        {"", large + " 'second word'", heap + "\n" + large + "\nsecond word\nheap as is\n"},
        {"GLIBC_TUNABLES=glibc.malloc.check=0", large,
         "glibc.malloc.check=0:" + heap + "\n" + large + "\nheap as is\n"},
        // A heap setting of the user's own is kept, the others added.
        {"GLIBC_TUNABLES=glibc.malloc.trim_threshold=0", large,
         "glibc.malloc.trim_threshold=0:glibc.malloc.hugetlb=1:"
         "glibc.malloc.mmap_threshold=33554432\n" +
             large + "\nheap as is\n"},
        // The user's own choice stands, turning it off included.
        {"GLIBC_TUNABLES=glibc.malloc.hugetlb=0", large,
         "glibc.malloc.hugetlb=0\n" + large + "\nheap as is\n"},
        // Small inputs do not pay for a second start: their heap is prepared in place.
        {"", small + " missing.fbx word",
         "(unset)\n" + small + "\nmissing.fbx\nword\nsmall-run heap\n"},
        {"GLIBC_TUNABLES=glibc.malloc.check=0", small,
         "glibc.malloc.check=0\n" + small + "\nheap as is\n"},
        {"", "", "(unset)\nheap as is\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunProbe(c.environment, c.arguments), c.expected) << c.arguments;
    std::filesystem::remove_all(folder);
}

TEST(HugePageHeapTest, SmallRunHeapHasItsFreeRoomFaultedIn)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own heap";
#else
    // Start-up leaves room below the break untouched; the next blocks come from there first.
    EXPECT_EQ(RunProbe("", "--untouched-heap-pages"), "0\n");
#endif
}
