#include "fileio/PageReadCounts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

using kit::PageReadCounts;

namespace
{

constexpr uint64_t kPage = 4096;
// Enough pages for runs of the smallest size handed out.
constexpr uint64_t kMin = PageReadCounts::kMinRunBytes / kPage;

std::pair<uint64_t, uint64_t> Pages(const PageReadCounts::Run& run)
{
    return {run.begin / kPage, run.end / kPage};
}

} // namespace

// Pages that no record lies on are handed out at once, whole runs of them.
TEST(PageReadCounts, PagesNoRecordLiesOnAreUnread)
{
    PageReadCounts counts;
    ASSERT_TRUE(counts.Start(100, 40 * kPage, kPage));
    counts.AddRecord(100, 3 * kPage);
    counts.AddRecord(10 * kPage + 5, 10 * kPage + 9);
    counts.AddRecord(20 * kPage, 40 * kPage + 777); // clipped to the range
    std::vector<std::pair<uint64_t, uint64_t>> unread;
    for (auto run = counts.NextUnread(0); !run.Empty(); run = counts.NextUnread(run.end))
        unread.push_back(Pages(run));
    EXPECT_EQ(unread, (std::vector<std::pair<uint64_t, uint64_t>>{{3, 10}, {11, 20}}));
}

// A page shared by records goes with the last of them; adjacent pages that reach zero are
// gathered into one run, across pages that went before, and only runs large enough are
// handed out.
TEST(PageReadCounts, PagesGoWithTheirLastRecordInGatheredRuns)
{
    PageReadCounts counts;
    ASSERT_TRUE(counts.Start(0, 8 * kMin * kPage, kPage));
    // Two records per page boundary: record i lies on [i * kPage + 100, (i + 1) * kPage + 100).
    const uint64_t records = 4 * kMin;
    for (uint64_t i = 0; i < records; ++i)
        counts.AddRecord(i * kPage + 100, (i + 1) * kPage + 100);
    // Every other record first: no page has lost all its records.
    for (uint64_t i = 0; i < records; i += 2)
        EXPECT_TRUE(counts.ReleaseRecord(i * kPage + 100, (i + 1) * kPage + 100).Empty());
    // The others free their pages in order: gathered, not handed out one by one.
    for (uint64_t i = 1; i < records; i += 2)
        EXPECT_TRUE(counts.ReleaseRecord(i * kPage + 100, (i + 1) * kPage + 100).Empty());
    EXPECT_EQ(Pages(counts.TakePending()), std::make_pair(uint64_t(0), records + 1));
    EXPECT_TRUE(counts.TakePending().Empty());
}

// A run smaller than the smallest worth dropping is not handed out; a pending run that reaches
// the largest size is handed out at once.
TEST(PageReadCounts, RunSizes)
{
    PageReadCounts counts;
    const uint64_t largest = PageReadCounts::kRunBytes / kPage;
    ASSERT_TRUE(counts.Start(0, 2 * largest * kPage, kPage));
    counts.AddRecord(0, kPage);
    counts.AddRecord(2 * kPage, 3 * kPage); // never read
    counts.AddRecord(5 * kPage, 2 * largest * kPage);
    EXPECT_TRUE(counts.ReleaseRecord(0, kPage).Empty());
    // An unread page lies between: the one-page run goes without being handed out.
    EXPECT_TRUE(counts.ReleaseRecord(5 * kPage, 2 * largest * kPage).Empty());
    EXPECT_EQ(Pages(counts.TakePending()), std::make_pair(uint64_t(5), 2 * largest));

    ASSERT_TRUE(counts.Start(0, 2 * largest * kPage, kPage));
    for (uint64_t i = 0; i < 2 * largest; i += kMin)
        counts.AddRecord(i * kPage, (i + kMin) * kPage);
    int handedOut = 0;
    for (uint64_t i = 0; i < 2 * largest; i += kMin)
    {
        const auto run = counts.ReleaseRecord(i * kPage, (i + kMin) * kPage);
        if (!run.Empty())
        {
            EXPECT_EQ(run.end - run.begin, PageReadCounts::kRunBytes);
            ++handedOut;
        }
    }
    EXPECT_EQ(handedOut, 2);
    EXPECT_TRUE(counts.TakePending().Empty());
}

// Where the caller drops single pages, a run of any size is handed out as soon as it cannot
// grow any more: a page freed further on, with pages still to be read between.
TEST(PageReadCounts, SmallestRunIsTheCallers)
{
    PageReadCounts counts;
    ASSERT_TRUE(counts.Start(0, 16 * kPage, kPage, kPage));
    // Records of three pages, each sharing its edge pages with the short records between.
    for (uint64_t i = 0; i < 4; ++i)
    {
        counts.AddRecord(4 * i * kPage + 100, (4 * i + 3) * kPage - 100);
        counts.AddRecord((4 * i + 3) * kPage - 50, (4 * i + 4) * kPage + 50);
    }
    EXPECT_TRUE(counts.ReleaseRecord(100, 3 * kPage - 100).Empty());
    EXPECT_EQ(Pages(counts.ReleaseRecord(4 * kPage + 100, 7 * kPage - 100)),
              std::make_pair(uint64_t(0), uint64_t(2)));
    EXPECT_EQ(Pages(counts.TakePending()), std::make_pair(uint64_t(5), uint64_t(6)));
}

// A record released twice, or one never added, takes no count below zero.
TEST(PageReadCounts, ExtraReleasesAreHarmless)
{
    PageReadCounts counts;
    ASSERT_TRUE(counts.Start(0, 2 * kMin * kPage, kPage));
    counts.AddRecord(0, 2 * kMin * kPage);
    EXPECT_TRUE(counts.ReleaseRecord(0, 2 * kMin * kPage).Empty());
    EXPECT_TRUE(counts.ReleaseRecord(0, 2 * kMin * kPage).Empty());
    EXPECT_TRUE(counts.ReleaseRecord(uint64_t(1) << 40, (uint64_t(1) << 40) + 1).Empty());
    EXPECT_EQ(Pages(counts.TakePending()), std::make_pair(uint64_t(0), 2 * kMin));
    counts.Stop();
    EXPECT_FALSE(counts.Active());
    EXPECT_TRUE(counts.ReleaseRecord(0, kPage).Empty());
    EXPECT_FALSE(counts.Start(0, kPage, 1000)); // not a power of two
}
