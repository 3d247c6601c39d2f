#include "FreshPages.h"
#include "fileio/PageWarmer.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

namespace
{

using kit::PageWarmer;
using kit_test::FreshPages;

TEST(PageWarmer, TouchesEveryPageOfTheRangeAndNoOther)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    FreshPages pages(64);
    ASSERT_NE(pages.bytes, MAP_FAILED);
    PageWarmer warmer;
    EXPECT_TRUE(warmer.Warm(pages.bytes + 8 * page + 100, 20 * page));
    warmer.WaitIdle();
    EXPECT_EQ(pages.Resident(8 * page, 21 * page), 21u);
    EXPECT_EQ(pages.Resident(0, 8 * page), 0u);
    EXPECT_EQ(pages.Resident(29 * page, 35 * page), 0u);
    // Nothing to touch: no thread work, no failure.
    EXPECT_TRUE(warmer.Warm(nullptr, page));
    EXPECT_TRUE(warmer.Warm(pages.bytes, 0));
    warmer.WaitIdle();
    EXPECT_EQ(pages.Resident(0, 8 * page), 0u);
}

// Ranges named faster than they are touched, then the warmer goes while its thread may still
// be reading: it waits for the thread, which never reads past the range it was given.
TEST(PageWarmer, NewRangesReplaceOldOnesAndDestructionWaitsForTheThread)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    FreshPages pages(4096);
    ASSERT_NE(pages.bytes, MAP_FAILED);
    {
        PageWarmer warmer;
        for (size_t start = 0; start < 4000; start += 100)
            EXPECT_TRUE(warmer.Warm(pages.bytes + start * page, 96 * page));
    }
    for (size_t start = 96; start < 4000; start += 100)
        EXPECT_EQ(pages.Resident(start * page, 4 * page), 0u) << start;
}

// A reader drops pages it has read (as the object walk does behind each record) while the
// thread may still be touching them, or may yet: once Leave returns they stay dropped, and a
// later range that does not overlap them is still warmed whole.
TEST(PageWarmer, LeftPagesStayDroppedAndOtherRangesAreStillWarmed)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t rangePages = PageWarmer::kMaxRange / page;
    const size_t laterPages = 32;
    FreshPages pages(rangePages + 64 + laterPages);
    ASSERT_NE(pages.bytes, MAP_FAILED);
    uint8_t* const later = pages.bytes + (rangePages + 64) * page;
    struct Case
    {
        const char* name;
        bool nameLater;
        bool leaveAll;
    };
    for (const Case& c : {Case{"one range, part of it left", false, false},
                          Case{"left while a later range is named", true, false},
                          Case{"all left", true, true}})
    {
        ::madvise(pages.bytes, pages.size, MADV_DONTNEED);
        PageWarmer warmer;
        ASSERT_TRUE(warmer.Warm(pages.bytes, rangePages * page));
        if (c.nameLater)
        {
            EXPECT_TRUE(warmer.Warm(later, laterPages * page));
        }
        if (c.leaveAll)
            warmer.LeaveAll();
        else
            warmer.Leave(pages.bytes + page, page);
        ::madvise(pages.bytes, pages.size - laterPages * page, MADV_DONTNEED);
        if (c.leaveAll)
            ::madvise(later, laterPages * page, MADV_DONTNEED);
        warmer.WaitIdle();
        EXPECT_EQ(pages.Resident(0, rangePages * page), 0u) << c.name;
        if (c.nameLater)
        {
            EXPECT_EQ(pages.Resident(size_t(later - pages.bytes), laterPages * page),
                      c.leaveAll ? 0u : laterPages)
                << c.name;
        }
    }
}

// The thread drops whole pages for the reader, leaving first what it is touching there; pages
// beside them stay, and a range named after a drop is warmed after it.
TEST(PageWarmer, DropsWholePagesInOrderWithWarming)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t rangePages = PageWarmer::kMaxRange / page;
    FreshPages pages(rangePages + 8);
    ASSERT_NE(pages.bytes, MAP_FAILED);
    PageWarmer warmer;
    ASSERT_TRUE(warmer.Warm(pages.bytes, 8 * page));
    warmer.WaitIdle();
    // Pages 2 and 3 whole; the parts of pages 1 and 4 stay.
    EXPECT_TRUE(warmer.Drop(pages.bytes + page + 100, 3 * page));
    warmer.WaitIdle();
    EXPECT_EQ(pages.Resident(0, 2 * page), 2u);
    EXPECT_EQ(pages.Resident(2 * page, 2 * page), 0u);
    EXPECT_EQ(pages.Resident(4 * page, 4 * page), 4u);
    // A drop over the range being warmed, then that range named again: dropped, then warmed.
    ASSERT_TRUE(warmer.Warm(pages.bytes + 8 * page, rangePages * page));
    EXPECT_TRUE(warmer.Drop(pages.bytes, (rangePages + 8) * page));
    warmer.WaitIdle();
    EXPECT_EQ(pages.Resident(0, (rangePages + 8) * page), 0u);
    ASSERT_TRUE(warmer.Warm(pages.bytes, 8 * page));
    warmer.WaitIdle();
    EXPECT_EQ(pages.Resident(0, 8 * page), 8u);
    EXPECT_TRUE(warmer.Drop(nullptr, page));
    EXPECT_TRUE(warmer.Drop(pages.bytes, 0));
}

} // namespace
