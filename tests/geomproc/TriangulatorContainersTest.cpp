#include "geomproc/ChunkAllocator.h"
#include "geomproc/DescribedArray.h"

#include "support/FailingHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace kit;
using kit_test::FailingHeap;

TEST(ChunkAllocator, BlocksAndFreeLists)
{
    ChunkAllocator pool(24, 240); // ten slots per block
    ASSERT_EQ(pool.SlotsPerBlock(), 10u);
    std::vector<void*> slots;
    for (int32_t i = 0; i < 11; ++i)
        slots.push_back(pool.Allocate());
    EXPECT_EQ(pool.BlockCount(), 2);
    EXPECT_EQ(pool.Available(), 9);

    // A freed slot of the current block is the next one handed out.
    pool.Free(slots[10]);
    EXPECT_EQ(pool.Allocate(), slots[10]);

    // A slot of the full block goes on that block's list; the current block serves first.
    pool.Free(slots[3]);
    std::vector<void*> later;
    for (int32_t i = 0; i < 10; ++i)
        later.push_back(pool.Allocate());
    EXPECT_EQ(later.back(), slots[3]);
    EXPECT_EQ(pool.BlockCount(), 2);
    EXPECT_EQ(pool.Available(), 0);

    // Reset keeps the blocks and hands every slot out again.
    pool.Reset();
    EXPECT_EQ(pool.Available(), 20);
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.BlockCount(), 2);
}

TEST(ChunkAllocator, SmallElementsHoldTheFreeList)
{
    ChunkAllocator pool(2, 64);
    EXPECT_EQ(pool.ElementSize(), 8u);
    void* first = pool.Allocate();
    void* second = pool.Allocate();
    pool.Free(first);
    pool.Free(second);
    EXPECT_EQ(pool.Allocate(), second);
    EXPECT_EQ(pool.Allocate(), first);
}

TEST(ChunkAllocator, NoBlockGivesNull)
{
    ChunkAllocator pool(16, 1024);
    {
        FailingHeap failing = FailingHeap::GrantFirst(0);
        EXPECT_EQ(pool.Allocate(), nullptr);
    }
    EXPECT_EQ(pool.BlockCount(), 0);
    EXPECT_NE(pool.Allocate(), nullptr);
}

TEST(DescribedArray, GrowthAndResize)
{
    DescribedArrayOf<int32_t> array;
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 128; ++i)
    {
        ASSERT_TRUE(array.Push(i));
        if (capacities.empty() || capacities.back() != array.Capacity())
            capacities.push_back(array.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{8, 16, 24, 32, 64, 128}));
    EXPECT_EQ(array.Pop(), 127);
    EXPECT_EQ(array.Count(), 127);

    array.Clear();
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Capacity(), 128);
    EXPECT_TRUE(array.Reserve(100));
    EXPECT_EQ(array.Capacity(), 128);
    EXPECT_TRUE(array.Reserve(200));
    EXPECT_EQ(array.Capacity(), 200);

    // Growing past the capacity sets it exactly and initialises the new elements.
    EXPECT_TRUE(array.Resize(250, [](void* elements, int32_t count)
                             { std::fill_n(static_cast<int32_t*>(elements), count, 7); }));
    EXPECT_EQ(array.Capacity(), 250);
    EXPECT_EQ(array[0], 7);
    EXPECT_EQ(array[249], 7);
    EXPECT_TRUE(array.Resize(3));
    EXPECT_EQ(array.Count(), 3);
    EXPECT_EQ(array.Capacity(), 250);

    const int32_t value = 42;
    ASSERT_NE(array.AppendCopy(&value), nullptr);
    EXPECT_EQ(array[3], 42);
}

TEST(DescribedArray, DescriptorRunsOnElementsThatLeave)
{
    static int32_t destroyed = 0;
    static const ElementDescriptor counted = {
        [](void* destination, const void* source)
        { *static_cast<int64_t*>(destination) = *static_cast<const int64_t*>(source); },
        [](void*, int32_t count) { destroyed += count; }, int32_t(sizeof(int64_t))};
    destroyed = 0;
    {
        DescribedArray array(counted);
        const int64_t value = 5;
        for (int32_t i = 0; i < 10; ++i)
            ASSERT_NE(array.AppendCopy(&value), nullptr);
        EXPECT_EQ(*static_cast<int64_t*>(array.At(9)), 5);
        EXPECT_TRUE(array.Resize(6));
        EXPECT_EQ(destroyed, 4);
        array.Clear();
        EXPECT_EQ(destroyed, 10);
        array.AppendCopy(&value);
    }
    EXPECT_EQ(destroyed, 11);
}

TEST(DescribedArray, FailedGrowthChangesNothing)
{
    DescribedArrayOf<int32_t> array;
    for (int32_t i = 0; i < 8; ++i)
        ASSERT_TRUE(array.Push(i));
    FailingHeap failing = FailingHeap::GrantFirst(0);
    EXPECT_FALSE(array.Push(8));
    EXPECT_EQ(array.Append(), nullptr);
    EXPECT_FALSE(array.Reserve(100));
    EXPECT_FALSE(array.Resize(100));
    EXPECT_EQ(array.Count(), 8);
    EXPECT_EQ(array.Capacity(), 8);
    EXPECT_EQ(array[7], 7);
}
