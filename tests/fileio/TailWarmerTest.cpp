#include "FreshPages.h"
#include "fileio/TailWarmer.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace
{

using kit::TailWarmer;
using kit_test::FreshPages;

TEST(TailWarmer, TouchesFromTheEndDownToTheReaderAndNoFurther)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    FreshPages pages(64);
    ASSERT_NE(pages.bytes, MAP_FAILED);
    TailWarmer warmer;
    ASSERT_TRUE(warmer.Start(pages.bytes + 16 * page + 100, pages.bytes + 48 * page));
    // A second thread is not started while one runs.
    EXPECT_FALSE(warmer.Start(pages.bytes, pages.bytes + 8 * page));
    // The reader's own page is the last one touched.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (pages.Resident(16 * page, page) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    warmer.Stop();
    EXPECT_EQ(pages.Resident(16 * page, 32 * page), 32u);
    EXPECT_EQ(pages.Resident(0, 16 * page), 0u);
    EXPECT_EQ(pages.Resident(48 * page, 16 * page), 0u);
    EXPECT_FALSE(warmer.Start(pages.bytes + 8 * page, pages.bytes + 8 * page));
}

// The reader moves on while the thread runs. Where the thread then stops depends on when it
// sees the reader, but whatever the timing it touches one run of pages down from the end, none
// below where the reader started, and none once Stop has returned.
TEST(TailWarmer, TouchesOneRunFromTheEndAndNothingOnceStopped)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    FreshPages pages(64);
    ASSERT_NE(pages.bytes, MAP_FAILED);
    TailWarmer warmer;
    ASSERT_TRUE(warmer.Start(pages.bytes + 16 * page, pages.bytes + 64 * page));
    warmer.ReaderAt(pages.bytes + 40 * page);
    warmer.ReaderAt(pages.bytes + 64 * page);
    warmer.Stop();
    const size_t touched = pages.Resident(0, 64 * page);
    EXPECT_EQ(pages.Resident(0, 16 * page), 0u);
    EXPECT_EQ(pages.Resident((64 - touched) * page, touched * page), touched);
    // Gives a thread left running the time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(pages.Resident(0, 64 * page), touched);
}

} // namespace
