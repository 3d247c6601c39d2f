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

// The reader passes the thread's start: the thread stops there, and once Stop returns it
// touches nothing more.
TEST(TailWarmer, StopsWhereTheReaderIsAndWhenStopped)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t count = 16384;
    FreshPages pages(count);
    ASSERT_NE(pages.bytes, MAP_FAILED);
    TailWarmer warmer;
    ASSERT_TRUE(warmer.Start(pages.bytes, pages.bytes + count * page));
    warmer.ReaderAt(pages.bytes + count * page);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const size_t touched = pages.Resident(0, count * page);
    EXPECT_LT(touched, count / 2);
    warmer.Stop();
    const size_t afterStop = pages.Resident(0, count * page);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(pages.Resident(0, count * page), afterStop);
}

} // namespace
