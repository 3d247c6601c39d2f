#include "foundation/SmallBlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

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

TEST(SmallBlockPool, DiscardedArenaGoesWholeAndLeavesTheSharedOneAlone)
{
    using SmallBlockPool::Arena;
    const int64_t sharedBefore = SmallBlockPool::BlocksOut(Arena::Shared);
    void* shared = SmallBlockPool::Take(48, Arena::Shared);
    ASSERT_NE(shared, nullptr);
    std::memset(shared, 0x5A, 48);

    const int64_t objectsBefore = SmallBlockPool::BlocksOut(Arena::Objects);
    void* kept = SmallBlockPool::Take(48, Arena::Objects);
    void* given = SmallBlockPool::Take(48, Arena::Objects);
    void* large = SmallBlockPool::Take(SmallBlockPool::kLargestPooled + 16, Arena::Objects);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(given, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_NE(kept, shared);
    // Nothing else in this binary takes object-arena blocks, so it may be discarded here.
    ASSERT_EQ(objectsBefore, 0);
    EXPECT_EQ(SmallBlockPool::BlocksOut(Arena::Objects), 2);

    SmallBlockPool::Discard(Arena::Objects);
    EXPECT_TRUE(SmallBlockPool::Discarding(Arena::Objects));
    EXPECT_FALSE(SmallBlockPool::Discarding(Arena::Shared));
    // A return is ignored: the block is not handed out again while the arena is discarded.
    SmallBlockPool::Give(given, 48, Arena::Objects);
    EXPECT_EQ(SmallBlockPool::BlocksOut(Arena::Objects), 2);
#if defined(__SANITIZE_ADDRESS__)
    // Yet it is dead to the sanitizer: a teardown reading it again is reported.
    EXPECT_TRUE(__asan_address_is_poisoned(given));
    EXPECT_FALSE(__asan_address_is_poisoned(kept));
#endif
    void* fresh = SmallBlockPool::Take(48, Arena::Objects);
    EXPECT_NE(fresh, given);
    // A heap block still goes back to the heap (the leak checker sees it otherwise).
    SmallBlockPool::Give(large, SmallBlockPool::kLargestPooled + 16, Arena::Objects);

    SmallBlockPool::ReleaseDiscarded(Arena::Objects);
    EXPECT_FALSE(SmallBlockPool::Discarding(Arena::Objects));
    EXPECT_EQ(SmallBlockPool::BlocksOut(Arena::Objects), 0);
    // The shared arena's block is untouched and still counted.
    EXPECT_EQ(static_cast<unsigned char*>(shared)[47], 0x5A);
    EXPECT_EQ(SmallBlockPool::BlocksOut(Arena::Shared), sharedBefore + 1);
    SmallBlockPool::Give(shared, 48, Arena::Shared);

    // The released arena serves again.
    void* again = SmallBlockPool::Take(48, Arena::Objects);
    ASSERT_NE(again, nullptr);
    SmallBlockPool::Give(again, 48, Arena::Objects);
    EXPECT_EQ(SmallBlockPool::BlocksOut(Arena::Objects), 0);
}

TEST(SmallBlockPool, HeapArenaNeverTouchesThePools)
{
    using namespace kit;
    const int64_t shared = SmallBlockPool::BlocksOut(SmallBlockPool::Arena::Shared);
    const int64_t objects = SmallBlockPool::BlocksOut(SmallBlockPool::Arena::Objects);
    void* small = SmallBlockPool::Take(16, SmallBlockPool::Arena::Heap);
    ASSERT_NE(small, nullptr);
    std::memset(small, 0xAB, 16);
    EXPECT_EQ(SmallBlockPool::BlocksOut(SmallBlockPool::Arena::Shared), shared);
    EXPECT_EQ(SmallBlockPool::BlocksOut(SmallBlockPool::Arena::Objects), objects);
    SmallBlockPool::Give(small, 16, SmallBlockPool::Arena::Heap);
    EXPECT_EQ(SmallBlockPool::BlocksOut(SmallBlockPool::Arena::Shared), shared);
}
