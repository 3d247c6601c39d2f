/*
 * Tests an arena that hands out aligned blocks, copies texts until Release, and acts as a std::map
 * allocator.
 */
#include "foundation/BlockArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <string>

using namespace kit;

TEST(BlockArenaTest, TakesAlignedDistinctBlocksOfAnySize)
{
    BlockArena arena;
    struct Case
    {
        size_t bytes;
    } cases[] = {{1}, {15}, {16}, {17}, {4000}, {4096}, {10000}, {3}};
    // lower_bound gives the first block starting at or after the new one, and prev gives the one
    // before it. The new block must end before the first and start after the second ends.
    std::map<uintptr_t, size_t> taken; // start to end, to see that no two overlap
    for (const Case& c : cases)
    {
        auto* block = static_cast<unsigned char*>(arena.TakeAligned(c.bytes));
        ASSERT_NE(block, nullptr) << c.bytes;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u) << c.bytes;
        std::memset(block, 0xab, c.bytes);
        const uintptr_t start = reinterpret_cast<uintptr_t>(block);
        auto next = taken.lower_bound(start);
        if (next != taken.end())
        {
            EXPECT_LE(start + c.bytes, next->first) << c.bytes;
        }
        if (next != taken.begin())
        {
            EXPECT_LE(std::prev(next)->second, start) << c.bytes;
        }
        taken[start] = start + c.bytes;
    }
    // A request of SIZE_MAX must fail with null.
    EXPECT_EQ(arena.TakeAligned(SIZE_MAX), nullptr);
}

TEST(BlockArenaTest, CopiesTextsUntilReleased)
{
    BlockArena arena;
    const std::string longText(5000, 'x');
    const char* copies[] = {arena.CopyText("Geometry"), arena.CopyText(""),
                            arena.CopyText(longText.c_str())};
    EXPECT_STREQ(copies[0], "Geometry");
    EXPECT_STREQ(copies[1], "");
    EXPECT_EQ(copies[2], longText);
    // The earlier copies are not read after this.
    arena.Release();
    // Usable again after a release.
    EXPECT_STREQ(arena.CopyText("Mesh"), "Mesh");
}

TEST(BlockArenaTest, AContainerTakesItsNodesFromTheArena)
{
    BlockArena arena;
    using Entry = std::pair<const int, int>;
    {
        std::map<int, int, std::less<int>, BlockArenaAllocator<Entry>> squares{
            BlockArenaAllocator<Entry>(&arena)};
        for (int i = 0; i < 1000; ++i)
            squares[i] = i * i;
        squares.erase(7);
        EXPECT_EQ(squares.size(), 999u);
        EXPECT_EQ(squares[999], 999 * 999);
    }
    arena.Release();
}
