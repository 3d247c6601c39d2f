#include "FreshPages.h"
#include "fileio/PageDrops.h"
#include "fileio/PageWarmer.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

namespace
{

using kit::PageSpan;
using kit_test::FreshPages;

// Every other page of a region, each span reaching into the pages beside it, more spans than
// one system call takes: the whole pages inside the spans go, the pages beside them stay.
std::vector<PageSpan> EveryOtherPage(const FreshPages& pages, size_t count)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    std::vector<PageSpan> spans;
    for (size_t i = 1; i < count; i += 2)
        spans.push_back(PageSpan{pages.bytes + i * page - 10, page + 20});
    return spans;
}

void ReadAll(const FreshPages& pages)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    for (size_t offset = 0; offset < pages.size; offset += page)
        (void)*static_cast<volatile const uint8_t*>(pages.bytes + offset);
}

size_t ResidentOfEvery(const FreshPages& pages, size_t first, size_t count)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    size_t resident = 0;
    for (size_t i = first; i < count; i += 2)
        resident += pages.Resident(i * page, page);
    return resident;
}

constexpr size_t kPages = 2 * 1500;

TEST(PageDrops, DropsTheWholePagesOfManySpans)
{
    FreshPages pages(kPages);
    ASSERT_NE(pages.bytes, MAP_FAILED);
    ReadAll(pages);
    const std::vector<PageSpan> spans = EveryOtherPage(pages, kPages);
    kit::DropWholePages(spans.data(), spans.size());
    EXPECT_EQ(ResidentOfEvery(pages, 1, kPages), 0u);
    EXPECT_EQ(ResidentOfEvery(pages, 0, kPages), kPages / 2);
    // Spans holding no whole page drop nothing.
    const PageSpan parts[] = {{pages.bytes + 10, 100}, {pages.bytes, 0}};
    kit::DropWholePages(parts, 2);
    EXPECT_EQ(pages.Resident(0, 1), 1u);
}

// The warming thread takes many spans at once and drops them alike.
TEST(PageDrops, TheWarmingThreadDropsManySpansAtOnce)
{
    FreshPages pages(kPages);
    ASSERT_NE(pages.bytes, MAP_FAILED);
    ReadAll(pages);
    const std::vector<PageSpan> spans = EveryOtherPage(pages, kPages);
    kit::PageWarmer warmer;
    ASSERT_TRUE(warmer.DropSpans(spans.data(), spans.size()));
    warmer.WaitIdle();
    EXPECT_EQ(ResidentOfEvery(pages, 1, kPages), 0u);
    EXPECT_EQ(ResidentOfEvery(pages, 0, kPages), kPages / 2);
    EXPECT_TRUE(warmer.DropSpans(nullptr, 0));
}

} // namespace
