/*
 * Checks the block pool. Blocks come back last in, first out; a resizable pool allocates when its
 * free store is empty, while a fixed empty one returns null. Preallocated and returned blocks are
 * counted, blocks smaller than a pointer still hold the free link, and the concurrent mode never
 * hands one block to two threads. The constructor arguments as used here are block size,
 * preallocated count, resizable and concurrent, and a block the test still holds is freed with
 * KitFree.
 */
#include "foundation/KitMemory.h"
#include "foundation/MemoryPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

using namespace kit;

TEST(MemoryPool, ResizablePoolReusesTheReturnedBlock)
{
    MemoryPool pool(24, 0, true, false);
    void* first = pool.TakeBlock();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pool.FreeCount(), 0);
    pool.ReturnBlock(first);
    EXPECT_EQ(pool.FreeCount(), 1);
    // The returned block is the next one taken; the test then owns it and frees it.
    EXPECT_EQ(pool.TakeBlock(), first);
    KitFree(first);
}

TEST(MemoryPool, FixedEmptyPoolGivesOnlyReturnedBlocks)
{
    MemoryPool pool(24, 0, false, false);
    EXPECT_EQ(pool.TakeBlock(), nullptr);
    void* outside = KitMalloc(24);
    // A block from KitMalloc can be returned to the pool, which then hands it out like one of its
    // own.
    pool.ReturnBlock(outside);
    EXPECT_EQ(pool.TakeBlock(), outside);
    EXPECT_EQ(pool.TakeBlock(), nullptr);
    KitFree(outside);
}

TEST(MemoryPool, CountsPreallocatedAndReturnedBlocks)
{
    for (bool concurrent : {false, true})
    {
        MemoryPool pool(16, 3, false, concurrent);
        EXPECT_EQ(pool.FreeCount(), 3);
        std::vector<void*> taken;
        // The fourth TakeBlock still returns a block although only three were made up front and
        // the pool is not resizable.
        for (int i = 0; i < 4; ++i)
            taken.push_back(pool.TakeBlock());
        EXPECT_EQ(pool.FreeCount(), 0);
        for (void* block : taken)
        {
            ASSERT_NE(block, nullptr);
            std::memset(block, 0xAB, 16);
        }
        for (void* block : taken)
            pool.ReturnBlock(block);
        EXPECT_EQ(pool.FreeCount(), 4);
        // Last in, first out; PopFree leaves the count to its caller.
        void* popped = pool.PopFree();
        EXPECT_EQ(popped, taken.back());
        EXPECT_EQ(pool.FreeCount(), 4);
        KitFree(popped);
        pool.FreeAll();
        // FreeAll frees the three blocks still stored and lowers the count by three, from 4 to 1,
        // since PopFree took one without lowering it.
        EXPECT_EQ(pool.FreeCount(), 1);
    }
}

TEST(MemoryPool, ZeroBlockSizeAllocatesNothingUpFront)
{
    // Block size 0 skips the five preallocated blocks.
    MemoryPool pool(0, 5, false, false);
    EXPECT_EQ(pool.FreeCount(), 0);
}

TEST(MemoryPool, BlocksSmallerThanAPointerHoldTheFreeLink)
{
    // Under the address sanitizer a free link written past a 2-byte block would fail here.
    for (bool concurrent : {false, true})
    {
        MemoryPool pool(2, 2, true, concurrent);
        void* a = pool.TakeBlock();
        void* b = pool.TakeBlock();
        pool.ReturnBlock(a);
        pool.ReturnBlock(b);
        // Two-byte blocks still come back in last-in, first-out order.
        EXPECT_EQ(pool.TakeBlock(), b);
        EXPECT_EQ(pool.TakeBlock(), a);
        pool.ReturnBlock(a);
        pool.ReturnBlock(b);
    }
}

TEST(MemoryPool, ConcurrentPoolNeverHandsOneBlockToTwoThreads)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 4000;
    // 16-byte blocks give room for the two stamped words; the pool grows once the 16 preallocated
    // run short.
    MemoryPool pool(sizeof(uint64_t) * 2, 16, true, true);
    std::atomic<int> clashes{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
    {
        workers.emplace_back(
            [&pool, &clashes, t]
            {
                void* held[3] = {};
                for (int round = 0; round < kRounds; ++round)
                {
                    for (void*& slot : held)
                    {
                        slot = pool.TakeBlock();
                        auto* words = static_cast<uint64_t*>(slot);
                        // Each thread holds three blocks and stamps both words with a value from
                        // its thread and round; a block shared with another thread would show a
                        // different stamp after the yield.
                        words[0] = words[1] = static_cast<uint64_t>(t) * 1000003u + round;
                    }
                    std::this_thread::yield();
                    for (void*& slot : held)
                    {
                        auto* words = static_cast<uint64_t*>(slot);
                        uint64_t mark = static_cast<uint64_t>(t) * 1000003u + round;
                        if (words[0] != mark || words[1] != mark)
                            clashes.fetch_add(1);
                        pool.ReturnBlock(slot);
                    }
                }
            });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(clashes.load(), 0);

    // Every block is back on the free store, each once.
    std::vector<void*> free;
    while (void* block = pool.PopFree())
        free.push_back(block);
    // PopFree drains the store without lowering the count, so the drained number must equal
    // FreeCount; sorting and adjacent_find then show no block was stored twice.
    EXPECT_EQ(static_cast<int64_t>(free.size()), pool.FreeCount());
    std::sort(free.begin(), free.end());
    EXPECT_EQ(std::adjacent_find(free.begin(), free.end()), free.end());
    for (void* block : free)
        KitFree(block);
}
