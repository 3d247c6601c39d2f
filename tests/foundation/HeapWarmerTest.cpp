#include "foundation/HeapWarmer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/mman.h>

namespace
{
constexpr size_t kMiB = size_t(1) << 20;
constexpr size_t kPage = 4096;

// A region standing in for the heap, and where it ends now.
std::atomic<uintptr_t> regionEnd{0};
uintptr_t RegionEnd()
{
    return regionEnd.load();
}

size_t ResidentPages(uint8_t* begin, size_t length)
{
    std::vector<unsigned char> pages(length / kPage);
    if (mincore(begin, length, pages.data()) != 0)
        return 0;
    size_t resident = 0;
    for (unsigned char page : pages)
        resident += page & 1;
    return resident;
}

// The warmer runs on its own thread: wait (boundedly) until it has faulted the span in.
bool BecomesResident(uint8_t* begin, size_t length)
{
    for (int look = 0; look < 1000; ++look)
    {
        if (ResidentPages(begin, length) == length / kPage)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
} // namespace

TEST(HeapWarmerTest, FaultsInOnlyWhatTheHeapGrowsByAndKeepsItsBytes)
{
    const size_t size = 8 * kMiB;
    void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    uint8_t* region = static_cast<uint8_t*>(mapping);
    // 4 KiB pages, so that residency ends exactly where the heap does.
    madvise(region, size, MADV_NOHUGEPAGE);
    // The heap so far: one page in use.
    std::memset(region, 0x5a, kPage);
    regionEnd = uintptr_t(region + kPage);
    {
        kit::HeapWarmer warmer(RegionEnd);
        regionEnd = uintptr_t(region + 4 * kMiB);
        EXPECT_TRUE(BecomesResident(region, 4 * kMiB));
        // It shrinks, then grows past where it was: the new room is warmed.
        regionEnd = uintptr_t(region + kMiB);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        regionEnd = uintptr_t(region + 6 * kMiB);
        EXPECT_TRUE(BecomesResident(region + 4 * kMiB, 2 * kMiB));
    }
    // Nothing beyond the heap's end, and what the page in use held is still there.
    EXPECT_EQ(ResidentPages(region + 6 * kMiB, 2 * kMiB), 0u);
    for (size_t i = 0; i < kPage; ++i)
        ASSERT_EQ(region[i], 0x5a) << i;
    regionEnd = 0;
    munmap(mapping, size);
}
