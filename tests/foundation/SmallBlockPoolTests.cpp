#include "foundation/SmallBlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace kit;

TEST(SmallBlockPool, ReturnedBlocksAreReusedPerSizeClass)
{
    const int64_t outBefore = SmallBlockPool::BlocksOut();
    void* small = SmallBlockPool::Take(24);
    void* other = SmallBlockPool::Take(100);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % 16, 0u);
    std::memset(small, 0xAB, 24);
    std::memset(other, 0xCD, 100);
    EXPECT_EQ(SmallBlockPool::BlocksOut(), outBefore + 2);

    SmallBlockPool::Give(small, 24);
    // Any size of the same 16-byte class takes the returned block back.
    EXPECT_EQ(SmallBlockPool::Take(32), small);
    SmallBlockPool::Give(small, 32);
    SmallBlockPool::Give(other, 100);
    SmallBlockPool::Give(nullptr, 8);
    EXPECT_EQ(SmallBlockPool::BlocksOut(), outBefore);
}

TEST(SmallBlockPool, LargeBlocksAndReleaseWhenIdle)
{
    // Above the largest class a block comes from the heap and is not counted.
    const int64_t outBefore = SmallBlockPool::BlocksOut();
    void* large = SmallBlockPool::Take(SmallBlockPool::kLargestPooled + 1);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(SmallBlockPool::BlocksOut(), outBefore);
    SmallBlockPool::Give(large, SmallBlockPool::kLargestPooled + 1);

    void* held = SmallBlockPool::Take(64);
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(SmallBlockPool::ReleaseIfIdle());
    SmallBlockPool::Give(held, 64);
    if (outBefore == 0)
    {
        EXPECT_TRUE(SmallBlockPool::ReleaseIfIdle());
        EXPECT_EQ(SmallBlockPool::BlocksOut(), 0);
    }
}
