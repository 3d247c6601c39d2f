/*
 * Exercises the growable array and its pointer variant through their public calls: insertion with
 * an index clipped to the ends, two growth policies, insertion of an element taken from the array
 * itself, resizing that zero-fills and frees at zero, and refusal of sizes that fail to allocate
 * or overflow. A failing allocation is simulated by swapping the process-wide realloc hook and
 * putting the runtime one back. The checks between the swap and the restore are non-fatal, so
 * later tests always get the real allocator.
 */
#include "foundation/KitArray.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace kit;

namespace
{
// Copies the contents through begin/end into a std::vector, so a whole array compares in one
// EXPECT.
std::vector<int> Values(const KitArray<int>& array)
{
    return {array.begin(), array.end()};
}
} // namespace

TEST(KitArray, InsertClipsTheIndex)
{
    KitArray<int> array;
    // Trace: 10 at 0 gives [10]; 20 at 1 gives [10,20]; 30 at 5 is clipped to 2; -1 inserts
    // nothing and returns -1; 5 at 0 gives [5,10,20,30]; 15 at 2 gives [5,10,15,20,30].
    EXPECT_EQ(array.InsertAt(0, 10), 0);
    EXPECT_EQ(array.InsertAt(1, 20), 1);
    EXPECT_EQ(array.InsertAt(5, 30), 2); // beyond the end appends
    EXPECT_EQ(array.InsertAt(-1, 40), -1);
    EXPECT_EQ(array.InsertAt(0, 5), 0);
    EXPECT_EQ(array.InsertAt(2, 15), 2);
    EXPECT_EQ(Values(array), (std::vector<int>{5, 10, 15, 20, 30}));
}

TEST(KitArray, GrowthDoublesOrGrowsByOne)
{
    KitArray<int> doubling, exact;
    std::vector<int> doublingCapacities, exactCapacities;
    for (int i = 0; i < 5; ++i)
    {
        // Default growth doubles when full (1, 2, 4, then the fourth insert still fits in 4, then
        // 8). With the third argument true, the capacity grows to the count exactly.
        doubling.InsertAt(i, i);
        exact.InsertAt(i, i, true);
        doublingCapacities.push_back(doubling.Capacity());
        exactCapacities.push_back(exact.Capacity());
    }
    EXPECT_EQ(doublingCapacities, (std::vector<int>{1, 2, 4, 4, 8}));
    EXPECT_EQ(exactCapacities, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(KitArray, InsertingAnElementOfTheSameArray)
{
    // Full array: the buffer moves while the element is inserted.
    KitArray<int> array;
    for (int value : {1, 2, 3, 4})
        array.Append(value);
    // Four appends under doubling leave capacity 4, so the next insert must reallocate while
    // array[3] still refers into the old buffer.
    ASSERT_EQ(array.Count(), array.Capacity());
    array.InsertAt(0, array[3]);
    EXPECT_EQ(Values(array), (std::vector<int>{4, 1, 2, 3, 4}));
    // Room left: the element lies among those that move up.
    array.InsertAt(1, array[2]);
    // After the first insert the capacity is 8: inserting array[2] (value 2) at index 1 must copy
    // the value before the shift moves that slot.
    EXPECT_EQ(Values(array), (std::vector<int>{4, 2, 1, 2, 3, 4}));
}

TEST(KitArray, SetSize)
{
    KitArray<int> array;
    // SetSize(0) on an empty array allocates nothing. A negative size is refused. Growth
    // zero-fills the new slots. Shrinking sets the capacity to the new size exactly, and 0 frees
    // the buffer.
    EXPECT_TRUE(array.SetSize(0));
    EXPECT_EQ(array.Items(), nullptr);
    EXPECT_FALSE(array.SetSize(-1));
    EXPECT_TRUE(array.SetSize(3));
    EXPECT_EQ(array.Count(), 3);
    EXPECT_EQ(array.Capacity(), 3);
    EXPECT_EQ(Values(array), (std::vector<int>{0, 0, 0}));
    array[0] = 7;
    EXPECT_TRUE(array.SetSize(1));
    EXPECT_EQ(array.Capacity(), 1);
    EXPECT_TRUE(array.SetSize(2));
    EXPECT_EQ(Values(array), (std::vector<int>{7, 0}));
    EXPECT_TRUE(array.SetSize(0));
    EXPECT_EQ(array.Items(), nullptr);
    EXPECT_EQ(array.Capacity(), 0);
}

namespace
{
// Fails every request, so any growth the array attempts fails.
void* FailingRealloc(void*, size_t)
{
    return nullptr;
}
} // namespace

TEST(KitArray, FailedGrowthLeavesTheArray)
{
    KitArray<int> array;
    array.Append(1);
    MemoryHooks::SetRealloc(FailingRealloc);
    EXPECT_EQ(array.InsertAt(0, 2), -1);
    EXPECT_FALSE(array.SetSize(5));
    MemoryHooks::SetRealloc(MemoryHooks::RuntimeRealloc());
    // A failed InsertAt returns -1 and a failed SetSize returns false, with the count, capacity
    // and contents as they were.
    EXPECT_EQ(array.Count(), 1);
    EXPECT_EQ(array.Capacity(), 1);
    EXPECT_EQ(array[0], 1);
}

TEST(KitArray, SizeOverflowFailsWithoutAllocating)
{
    struct Huge
    {
        // 16 GiB per element, never allocated: only its size enters the byte-count arithmetic.
        char bytes[size_t(1) << 34];
    };
    KitArray<Huge> array;
    // 2^30 elements of 2^34 bytes wrap a 64-bit size.
    EXPECT_FALSE(array.SetSize(1 << 30));
    // INT32_MAX elements of 2^34 bytes also exceed 64 bits, so the reserve fails too and the
    // capacity stays 0.
    EXPECT_FALSE(array.ReserveCapacity(INT32_MAX));
    EXPECT_EQ(array.Capacity(), 0);
}

TEST(KitArray, PointerArrayMembers)
{
    int a = 1, b = 2, c = 3;
    PointerArray<int> array(4);
    EXPECT_EQ(array.Count(), 0);
    EXPECT_GE(array.Capacity(), 4);
    for (int* p : {&a, &b, &c, &b})
        array.Append(p);
    // Contents a, b, c, b. A forward search from 2 finds the second b at 3, and a start past the
    // count or below 0 gives -1. A backward start past the end still finds 3, while c at 2 lies
    // above start 1. AppendUnique of a present pointer returns its index 2.
    EXPECT_EQ(array.Find(&b), 1);
    EXPECT_EQ(array.Find(&b, 2), 3);
    EXPECT_EQ(array.Find(&b, 9), -1);
    EXPECT_EQ(array.Find(&b, -1), -1);
    EXPECT_EQ(array.FindBackward(&b, 99), 3);
    EXPECT_EQ(array.FindBackward(&b, 2), 1);
    EXPECT_EQ(array.FindBackward(&c, 1), -1);
    EXPECT_EQ(array.AppendUnique(&c), 2);

    PointerArray<int> copy(array);
    EXPECT_TRUE(copy == array);
    // The copy a,b,c,b loses a to TakeFirst and its last b to TakeLast, leaving b,c. Removing c
    // succeeds once.
    EXPECT_EQ(copy.TakeFirst(), &a);
    EXPECT_EQ(copy.TakeLast(), &b);
    EXPECT_FALSE(copy == array);
    EXPECT_TRUE(copy.Remove(&c));
    EXPECT_FALSE(copy.Remove(&c));
    EXPECT_EQ(copy.Count(), 1);

    PointerArray<int> removed;
    removed.Append(&b);
    removed.Append(&a);
    // Each listed pointer removes one occurrence, the first: a,b,c,b loses a and the first b,
    // leaving c,b.
    array.RemoveEach(removed);
    EXPECT_EQ(array.Count(), 2);
    EXPECT_EQ(array[0], &c);
    EXPECT_EQ(array[1], &b);
    // Appending the array to itself gives c,b,c,b. RemoveRange(1,2) leaves c,b, and a range
    // running past the end is cut at the count.
    EXPECT_TRUE(array.AppendArray(array));
    EXPECT_EQ(array.Count(), 4);
    array.RemoveRange(1, 2);
    EXPECT_EQ(array.Count(), 2);
    EXPECT_EQ(array[1], &b);
    array.RemoveRange(1, 50);
    EXPECT_EQ(array.Count(), 1);

    EXPECT_TRUE(array.Grow(2));
    EXPECT_EQ(array.Count(), 3);
    EXPECT_TRUE(array.Shrink(1));
    EXPECT_EQ(array.Count(), 2);
    // A reserve of 0 is refused. SetAt at index 5 extends the count to 6, and Fit trims the
    // capacity to that count.
    EXPECT_FALSE(array.ReserveCapacity(0));
    EXPECT_TRUE(array.ReserveCapacity(8));
    array.SetAt(5, &a);
    EXPECT_EQ(array.Count(), 6);
    array.SetLast(&c);
    EXPECT_EQ(array.Last(), &c);
    EXPECT_TRUE(array.Fit());
    EXPECT_EQ(array.Capacity(), 6);

    PointerArray<int> assigned;
    assigned = array;
    PointerArray<int>& same = assigned;
    // Self-assignment through a reference must leave the contents intact.
    assigned = same;
    EXPECT_TRUE(assigned == array);
}

namespace
{
// Counts destructor runs; the virtual destructor is what the array's delete reaches.
int gDeleted = 0;
struct Owned
{
    virtual ~Owned() { ++gDeleted; }
};
} // namespace

TEST(KitArray, DeleteAllAndFreeDestroysOwnedObjects)
{
    PointerArray<Owned> array;
    array.Append(KitNew<Owned>());
    array.Append(nullptr);
    array.Append(KitNew<Owned>());
    // Deletes each non-null entry, skipping the null one, then frees the storage.
    array.DeleteAllAndFree();
    EXPECT_EQ(gDeleted, 2);
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Items(), nullptr);
}
