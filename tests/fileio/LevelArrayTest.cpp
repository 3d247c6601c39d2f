// The arrays of a parsed level: room reserved exactly, elements kept across growth, room kept
// when emptied, and a failed reservation that leaves the array as it was.
#include "fileio/LevelArray.h"
#include "foundation/KitMemory.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

using kit::LevelArray;

TEST(LevelArray, KeepsItsElementsAsItGrowsAndItsRoomWhenEmptied)
{
    LevelArray<uint64_t> array;
    EXPECT_TRUE(array.IsEmpty());
    ASSERT_TRUE(array.ReserveCapacity(3));
    EXPECT_EQ(array.Capacity(), 3);
    for (int i = 0; i < 3; ++i)
        array.SetAt(i, uint64_t(i) * 7);
    ASSERT_TRUE(array.ReserveCapacity(1000));
    EXPECT_EQ(array.Capacity(), 1000);
    // Room gained is the caller's to write.
    array.GrowCount(5);
    array[3] = 21;
    array[4] = 28;
    ASSERT_EQ(array.Count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(array[i], uint64_t(i) * 7);
    EXPECT_EQ(array.Last(), 28u);
    // A smaller reservation keeps the room there is.
    EXPECT_TRUE(array.ReserveCapacity(10));
    EXPECT_EQ(array.Capacity(), 1000);
    array.RemoveAll();
    EXPECT_TRUE(array.IsEmpty());
    EXPECT_EQ(array.Capacity(), 1000);
}

TEST(LevelArray, ReservationsThatCannotBeHadLeaveItAsItWas)
{
    LevelArray<uint64_t> array;
    ASSERT_TRUE(array.ReserveCapacity(2));
    array.SetAt(0, 11);
    array.SetAt(1, 12);
    EXPECT_FALSE(array.ReserveCapacity(0));
    const kit::ReallocHandler saved = kit::MemoryHooks::CurrentRealloc();
    kit::MemoryHooks::SetRealloc([](void*, size_t) -> void* { return nullptr; });
    const bool grew = array.ReserveCapacity(64);
    kit::MemoryHooks::SetRealloc(saved);
    EXPECT_FALSE(grew);
    ASSERT_EQ(array.Count(), 2);
    EXPECT_EQ(array.Capacity(), 2);
    EXPECT_EQ(array[0], 11u);
    EXPECT_EQ(array[1], 12u);
}

} // namespace
