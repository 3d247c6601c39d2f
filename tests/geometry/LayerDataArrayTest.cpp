/*
 * Checks how LayerDataArray stores its elements and guards them: room grows in blocks of four
 * elements, a count that grows again shows zeroed room, values can be inserted and removed, typed
 * copies write only as many bytes as the caller's type, searches compare bytes, and LockRead,
 * LockWrite, LockData and ReleaseData keep count of the locks. The helpers read values back
 * through CopyAt as Integer, append one value at a time and report CapacityBlocks. A realloc hook
 * that always returns null shows that a failed grow leaves the values and lock state unchanged.
 * The last case swaps a whole block between two LayerElementBuffer objects.
 */
#include "geometry/LayerDataArray.h"
#include "foundation/KitMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kit;

namespace
{

// Reads through CopyAt rather than the raw block, so every value passes the Integer conversion;
// Count is taken once before the loop, and a write-locked array, whose Count is -1, gives an empty
// vector.
std::vector<int32_t> Ints(const LayerDataArray& array)
{
    std::vector<int32_t> values;
    const int32_t count = array.Count();
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t value = -1;
        array.CopyAt(i, &value, TypeCode::Integer);
        values.push_back(value);
    }
    return values;
}

// Appends one value per call, so the room grows exactly as repeated Append calls make it grow.
void AppendInts(LayerDataArray& array, std::initializer_list<int32_t> values)
{
    for (int32_t value : values)
        array.Append(&value, TypeCode::Integer);
}

int32_t Blocks(const LayerDataArray& array)
{
    return array.Buffer()->CapacityBlocks();
}

// Installed through MemoryHooks::SetRealloc so that every reallocation inside a buffer fails.
void* FailingRealloc(void*, size_t)
{
    return nullptr;
}

} // namespace

TEST(LayerDataArray, NewArrayIsEmptyWithoutBlock)
{
    // A new array allocates nothing: Data stays null until the first resize or append, and a
    // Double4 element is four doubles, 32 bytes.
    LayerDataArray array(TypeCode::Double4);
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Status(), LayerArrayStatus::Success);
    EXPECT_EQ(array.Buffer()->Data(), nullptr);
    EXPECT_EQ(array.ElementSize(), 32);
    EXPECT_FALSE(array.IsLocked());
}

TEST(LayerDataArray, ResizeExactSizesRoomInBlocksOfFour)
{
    LayerDataArray array(TypeCode::Double4);
    // Five elements in blocks of four need ceil(5 / 4) = 2 blocks, and each new element reads as a
    // zero vector.
    ASSERT_TRUE(array.ResizeExact(5));
    EXPECT_EQ(Blocks(array), 2);
    EXPECT_EQ(array.Count(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(array.GetVectorAt(i), Vec4d());

    LayerDataArray empty(TypeCode::Integer);
    // Even a count of 0 reserves one block.
    ASSERT_TRUE(empty.ResizeExact(0));
    EXPECT_EQ(Blocks(empty), 1);
    EXPECT_EQ(empty.Count(), 0);
}

TEST(LayerDataArray, AppendDoublesTheRoomWhenFull)
{
    LayerDataArray array(TypeCode::Integer);
    std::vector<int32_t> blocks;
    // Append returns the index of the new element and doubles the room only when it finds it full:
    // 1 block for indices 0 to 3, 2 from index 4 and 4 at index 8.
    for (int32_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(array.Append(&i, TypeCode::Integer), i);
        blocks.push_back(Blocks(array));
    }
    EXPECT_EQ(blocks, (std::vector<int32_t>{1, 1, 1, 1, 2, 2, 2, 2, 4}));
    EXPECT_EQ(Ints(array), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(LayerDataArray, ChangeCountKeepsRoomAndRejoinedElementsReadZero)
{
    LayerDataArray array(TypeCode::Integer);
    AppendInts(array, {1, 2, 3, 4, 5, 6});
    // Shrinking the count keeps both blocks; growing back to 6 shows zeros for elements 2 to 5,
    // not the 3, 4, 5, 6 stored there before.
    ASSERT_TRUE(array.ChangeCount(2));
    EXPECT_EQ(Blocks(array), 2);
    EXPECT_EQ(array.Count(), 2);
    ASSERT_TRUE(array.ChangeCount(6));
    EXPECT_EQ(Ints(array), (std::vector<int32_t>{1, 2, 0, 0, 0, 0}));
    // A negative count is taken as 0 rather than refused.
    ASSERT_TRUE(array.ChangeCount(-3));
    EXPECT_EQ(array.Count(), 0);
}

// Removals and doubling leave stale or unwritten room behind the count: growing back into it
// without a reallocation must still show zeros, not old values or uninitialised memory.
TEST(LayerDataArray, ResizeExactWithinTheRoomReadsZero)
{
    LayerDataArray array(TypeCode::Integer);
    AppendInts(array, {1, 2, 3, 4, 5, 6, 7, 8});
    int32_t taken;
    // Three TakeLast calls remove 8, 7 and then 6, leaving 5 elements in 2 blocks; taken holds the
    // last value removed.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(array.TakeLast(&taken, TypeCode::Integer));
    EXPECT_EQ(taken, 6);
    ASSERT_EQ(Blocks(array), 2);
    // Eight elements fit in the two blocks already held, so no reallocation takes place, yet the
    // three regained elements must read 0.
    ASSERT_TRUE(array.ResizeExact(8));
    EXPECT_EQ(Ints(array), (std::vector<int32_t>{1, 2, 3, 4, 5, 0, 0, 0}));

    LayerDataArray grown(TypeCode::Integer);
    AppendInts(grown, {1, 2, 3, 4, 5}); // doubling to 2 blocks leaves 3 elements unwritten
    ASSERT_TRUE(grown.ResizeExact(7));
    EXPECT_EQ(Ints(grown), (std::vector<int32_t>{1, 2, 3, 4, 5, 0, 0}));
}

TEST(LayerDataArray, ValuesInsertTakeAndOverwrite)
{
    LayerDataArray array(TypeCode::Integer);
    AppendInts(array, {10, 30});
    int32_t value = 20;
    // Inserting at 1 shifts the 30 right. Index 4 lies beyond the three elements, so that insert
    // returns -1 with NoData.
    EXPECT_EQ(array.InsertValueAt(1, &value, TypeCode::Integer), 1);
    EXPECT_EQ(array.InsertValueAt(4, &value, TypeCode::Integer), -1);
    EXPECT_EQ(array.Status(), LayerArrayStatus::NoData);
    value = 40;
    // OverwriteLast replaces the 30 with 40; OverwriteAt fails for index 3, out of range, and for
    // a Double value in an Integer array, the last failure leaving TypeMismatch.
    EXPECT_TRUE(array.OverwriteLast(&value, TypeCode::Integer));
    EXPECT_FALSE(array.OverwriteAt(3, &value, TypeCode::Integer));
    EXPECT_FALSE(array.OverwriteAt(0, &value, TypeCode::Double));
    EXPECT_EQ(array.Status(), LayerArrayStatus::TypeMismatch);
    EXPECT_EQ(Ints(array), (std::vector<int32_t>{10, 20, 40}));

    // Inserting an element of the array itself while the room doubles.
    AppendInts(array, {50});
    // The array now holds 4 elements in 4 slots, so this Append doubles the room while its source
    // points into the block being moved; the 10 at the end shows the value was read correctly.
    void* first = array.ElementPointer(0, TypeCode::Integer);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(array.Append(first, TypeCode::Integer), 4);
    EXPECT_EQ(Ints(array), (std::vector<int32_t>{10, 20, 40, 50, 10}));

    int32_t taken = 0;
    // TakeAt removes the element at index 1 and shifts the rest down.
    EXPECT_TRUE(array.TakeAt(1, &taken, TypeCode::Integer));
    EXPECT_EQ(taken, 20);
    value = 50;
    // RemoveValue removes the first element whose bytes match; if no element matches, it fails
    // with ReadRefused.
    EXPECT_TRUE(array.RemoveValue(&value, TypeCode::Integer));
    value = 99;
    EXPECT_FALSE(array.RemoveValue(&value, TypeCode::Integer));
    EXPECT_EQ(array.Status(), LayerArrayStatus::ReadRefused);
    EXPECT_EQ(Ints(array), (std::vector<int32_t>{10, 40, 10}));
}

TEST(LayerDataArray, CopyAtOutOfRangeZeroFillsAndFails)
{
    LayerDataArray array(TypeCode::Double4);
    ASSERT_TRUE(array.ResizeExact(2));
    // Both -1 and the count, 2, are out of range: CopyAt fails with NoData and zero-fills the
    // destination instead of leaving the sevens.
    for (int32_t index : {-1, 2})
    {
        Vec4d destination(7.0, 7.0, 7.0, 7.0);
        EXPECT_FALSE(array.CopyAt(index, &destination, TypeCode::Double4)) << index;
        EXPECT_EQ(array.Status(), LayerArrayStatus::NoData);
        EXPECT_EQ(destination, Vec4d());
    }
    // An out-of-range GetColorAt gives a colour whose alpha is 0 as well.
    EXPECT_EQ(array.GetColorAt(5), Color4d(0.0, 0.0, 0.0, 0.0));
}

// The caller's type decides how many bytes a copy may write: a 32-byte element never lands in
// a 4-byte destination.
TEST(LayerDataArray, CopyAtHonoursTheCallersType)
{
    LayerDataArray vectors(TypeCode::Double4);
    const Vec4d point(1.0, 2.0, 3.0, 4.0);
    ASSERT_EQ(vectors.Append(&point, TypeCode::Double4), 0);

    struct Guarded
    {
        int32_t value;
        uint8_t guard[28];
    } destination;
    // The fill makes any byte the copy writes show up in the guard.
    std::memset(&destination, 0xAB, sizeof(destination));
    // An Integer destination for a Double4 element fails with TypeMismatch and zeroes only its 4
    // bytes; the 28 guard bytes keep their fill.
    EXPECT_FALSE(vectors.CopyAt(0, &destination.value, TypeCode::Integer));
    EXPECT_EQ(vectors.Status(), LayerArrayStatus::TypeMismatch);
    EXPECT_EQ(destination.value, 0);
    for (uint8_t byte : destination.guard)
        ASSERT_EQ(byte, 0xAB);

    Vec4d copy;
    // TypeCode::None copies in the array's own type, all 32 bytes of the element.
    EXPECT_TRUE(vectors.CopyAt(0, &copy, TypeCode::None));
    EXPECT_EQ(copy, point);

    // An int array read as colours leaves the colour zero instead of reading past its element.
    LayerDataArray ints(TypeCode::Integer);
    AppendInts(ints, {5});
    EXPECT_EQ(ints.GetColorAt(0), Color4d(0.0, 0.0, 0.0, 0.0));
}

// A buffer given to an array replaces its own, values and all, and goes with the array; a
// buffer given in turn replaces the first one.
TEST(LayerDataArray, GivenBuffersReplaceTheValues)
{
    LayerDataArray array(TypeCode::Integer);
    AppendInts(array, {1, 2, 3});
    // The buffer's argument is the element size, 4 bytes for an int32_t.
    auto* given = KitNew<LayerElementBuffer>(int32_t(sizeof(int32_t)));
    ASSERT_NE(given, nullptr);
    // Buffer() now returns the given buffer, and since that buffer starts empty, the count drops
    // from 3 to 0.
    array.ReplaceBuffer(given);
    EXPECT_EQ(array.Buffer(), given);
    EXPECT_EQ(array.Count(), 0);
    AppendInts(array, {7});
    auto* second = KitNew<LayerElementBuffer>(int32_t(sizeof(int32_t)));
    ASSERT_NE(second, nullptr);
    // The second buffer replaces the first, so the 7 is gone and only 8 and 9 remain.
    array.ReplaceBuffer(second);
    AppendInts(array, {8, 9});
    EXPECT_EQ(Ints(array), (std::vector<int32_t>{8, 9}));
}

TEST(LayerDataArray, ArrayWithoutBufferReportsNoData)
{
    // A String array has no buffer: Count is 0 yet Status is NoData, resizes fail, and GetColorAt
    // gives opaque white, not the zero colour an out-of-range index gives.
    LayerDataArray strings(TypeCode::String);
    EXPECT_EQ(strings.Buffer(), nullptr);
    EXPECT_EQ(strings.Count(), 0);
    EXPECT_EQ(strings.Status(), LayerArrayStatus::NoData);
    EXPECT_FALSE(strings.ResizeExact(3));
    EXPECT_EQ(strings.GetColorAt(0), Color4d(1.0, 1.0, 1.0, 1.0));
}

TEST(LayerDataArray, SearchesCompareBytes)
{
    LayerDataArray array(TypeCode::Integer);
    AppendInts(array, {4, 7, 4, 9, 4});
    const int32_t four = 4;
    EXPECT_EQ(array.IndexOf(&four), 0);
    // IndexOfAfter searches only past the given index: after 0 it finds 2; after 4, the last
    // index, nothing is left to search (ReadRefused), and 5 lies past the count (NoData).
    // IndexOfBefore searches backwards in the same way.
    EXPECT_EQ(array.IndexOfAfter(0, &four), 2);
    EXPECT_EQ(array.IndexOfAfter(4, &four), -1);
    EXPECT_EQ(array.Status(), LayerArrayStatus::ReadRefused);
    EXPECT_EQ(array.IndexOfAfter(5, &four), -1);
    EXPECT_EQ(array.Status(), LayerArrayStatus::NoData);
    EXPECT_EQ(array.IndexOfBefore(4, &four), 2);
    EXPECT_EQ(array.IndexOfBefore(0, &four), -1);

    LayerDataArray same(TypeCode::Integer);
    AppendInts(same, {4, 7, 4, 9, 4});
    // Equals compares counts and bytes, so removing one element breaks equality, while two empty
    // arrays compare equal even with different element types.
    EXPECT_TRUE(array.Equals(same));
    int32_t last;
    same.TakeLast(&last, TypeCode::Integer);
    EXPECT_FALSE(array.Equals(same));
    EXPECT_TRUE(LayerDataArray(TypeCode::Integer).Equals(LayerDataArray(TypeCode::Double)));
}

TEST(LayerDataArray, LocksRefuseConflictingOperations)
{
    LayerDataArray array(TypeCode::Integer);
    AppendInts(array, {1, 2});
    // Under a write lock Count reports -1, and LockRead refuses by returning 0; otherwise LockRead
    // returns the new number of readers.
    ASSERT_TRUE(array.LockWrite());
    EXPECT_EQ(array.Count(), -1);
    EXPECT_EQ(array.LockRead(), 0);
    EXPECT_TRUE(array.IsLocked());
    array.UnlockWrite();

    EXPECT_EQ(array.LockRead(), 1);
    EXPECT_EQ(array.LockRead(), 2);
    // While any reader holds the array, LockWrite fails and a resize fails with WriteRefused.
    EXPECT_FALSE(array.LockWrite());
    EXPECT_FALSE(array.ResizeExact(4));
    EXPECT_EQ(array.Status(), LayerArrayStatus::WriteRefused);
    EXPECT_EQ(array.UnlockRead(), 1);
    EXPECT_EQ(array.UnlockRead(), 0);
    // A release with no reader left returns -1 and leaves the array unlocked.
    EXPECT_EQ(array.UnlockRead(), -1);
    EXPECT_FALSE(array.IsLocked());

    // RawData hands out the block and leaves the array locked, with no matching release.
    EXPECT_NE(array.RawData(), nullptr);
    EXPECT_TRUE(array.IsLocked()); // for good
}

TEST(LayerDataArray, ReadAccessRefusesWritesUntilReleased)
{
    LayerDataArray array(TypeCode::Integer);
    AppendInts(array, {1, 2, 3});
    // With the array's own type, LockData returns the block itself rather than a copy.
    void* values = array.LockData(kReadAccess, TypeCode::Integer);
    ASSERT_EQ(values, array.Buffer()->Data());
    int32_t four = 4;
    // Append under a read access fails with Refused, not with the WriteRefused that ResizeExact
    // gives.
    EXPECT_EQ(array.Append(&four, TypeCode::Integer), -1);
    EXPECT_EQ(array.Status(), LayerArrayStatus::Refused);
    // ReleaseData takes the pointer by reference and sets it to null, so a released view cannot be
    // used again.
    array.ReleaseData(values, TypeCode::Integer);
    EXPECT_EQ(values, nullptr);
    EXPECT_EQ(array.Append(&four, TypeCode::Integer), 3);
    EXPECT_FALSE(array.IsLocked());
}

TEST(LayerDataArray, ConvertedReadCopyLeavesTheArrayAlone)
{
    LayerDataArray array(TypeCode::Integer);
    AppendInts(array, {1, -2, 3});
    // Another type gives a converted copy, and AccessStride follows it: 8 bytes per double while
    // the copy is out, back to 4 after the release.
    void* copy = array.LockData(kReadAccess, TypeCode::Double);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, array.Buffer()->Data());
    EXPECT_EQ(array.AccessStride(), 8);
    const double* doubles = static_cast<const double*>(copy);
    EXPECT_EQ(doubles[1], -2.0);
    array.ReleaseData(copy, TypeCode::Double);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(array.AccessStride(), 4);
    EXPECT_EQ(Ints(array), (std::vector<int32_t>{1, -2, 3}));
    EXPECT_FALSE(array.IsLocked());
}

TEST(LayerDataArray, ConvertedWriteCopyIsWrittenBack)
{
    LayerDataArray array(TypeCode::Integer);
    AppendInts(array, {1, 2, 3});
    // With read-write access the converted copy is written back on release, truncating toward
    // zero: 2.5 gives 2, 5.0 gives 5 and 7.5 gives 7.
    void* copy = array.LockData(kReadWriteAccess, TypeCode::Double);
    ASSERT_NE(copy, nullptr);
    double* doubles = static_cast<double*>(copy);
    for (int i = 0; i < 3; ++i)
        doubles[i] *= 2.5;
    array.ReleaseData(copy, TypeCode::Double);
    EXPECT_EQ(Ints(array), (std::vector<int32_t>{2, 5, 7}));
    EXPECT_FALSE(array.IsLocked());
}

// A write-only access lets the count change while the copy is out; the write-back takes only
// the values the copy holds.
TEST(LayerDataArray, WriteBackAfterTheCountGrewStaysInTheCopy)
{
    LayerDataArray array(TypeCode::Integer);
    AppendInts(array, {1, 2});
    // A write-only copy starts zeroed, so element 0 writes back as 0 and only element 1 carries 9.
    void* copy = array.LockData(kWriteOnlyAccess, TypeCode::Double);
    ASSERT_NE(copy, nullptr);
    static_cast<double*>(copy)[1] = 9.0;
    EXPECT_FALSE(array.ChangeCount(6));
    EXPECT_EQ(array.Status(), LayerArrayStatus::Refused);
    array.ReleaseData(copy, TypeCode::Double);
    // Elements 2 to 5 lie outside the copy's two values, so they read 0.
    EXPECT_EQ(Ints(array), (std::vector<int32_t>{0, 9, 0, 0, 0, 0}));
}

TEST(LayerDataArray, RawAccessEdgeCases)
{
    LayerDataArray array(TypeCode::Integer);
    AppendInts(array, {1, 2, 3});
    // A write-only access of the same type exposes a zeroed view; the old 1, 2, 3 are not visible
    // through it.
    void* zeroed = array.LockData(kWriteOnlyAccess, TypeCode::Integer);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(static_cast<int32_t*>(zeroed)[0], 0);
    EXPECT_EQ(static_cast<int32_t*>(zeroed)[2], 0);
    int32_t elsewhere = 0;
    void* foreign = &elsewhere;
    // A pointer the array did not hand out sets ForeignPointer, is left unchanged and does not
    // release the lock, so the real release below is still needed.
    array.ReleaseData(foreign, TypeCode::Integer);
    EXPECT_EQ(array.Status(), LayerArrayStatus::ForeignPointer);
    EXPECT_EQ(foreign, &elsewhere);
    array.ReleaseData(zeroed, TypeCode::Integer);
    EXPECT_FALSE(array.IsLocked());

    LayerDataArray empty(TypeCode::Integer);
    // An empty array has no block to hand out: LockData returns null and takes no lock.
    EXPECT_EQ(empty.LockData(kReadAccess, TypeCode::Integer), nullptr);
    EXPECT_EQ(empty.LockData(kReadWriteAccess, TypeCode::Integer), nullptr);
    EXPECT_FALSE(empty.IsLocked());

    // Conversions the value table does not list give null and leave no lock.
    LayerDataArray references(TypeCode::Reference);
    const void* object = &elsewhere;
    // A Reference array stores the pointer values themselves, so Append is given the address of
    // the pointer.
    references.Append(&object, TypeCode::Reference);
    EXPECT_EQ(references.LockData(kReadAccess, TypeCode::Double), nullptr);
    EXPECT_FALSE(references.IsLocked());
    void* own = references.LockData(kReadAccess, TypeCode::None);
    EXPECT_EQ(*static_cast<const void**>(own), object);
    references.ReleaseData(own, TypeCode::None);
}

TEST(LayerDataArray, AssignCopiesSameTypeOnly)
{
    LayerDataArray source(TypeCode::Integer);
    AppendInts(source, {3, 1, 4});
    LayerDataArray copy(TypeCode::Integer);
    AppendInts(copy, {9});
    // AssignInt replaces the 9 with the three source values.
    EXPECT_TRUE(copy.AssignInt(source));
    EXPECT_EQ(Ints(copy), (std::vector<int32_t>{3, 1, 4}));

    LayerDataArray doubles(TypeCode::Double);
    // An Integer source into a Double array fails with TypeMismatch, yet leaves the array resized
    // to the source's three elements, each reading 0.
    EXPECT_FALSE(doubles.AssignDouble(source));
    EXPECT_EQ(doubles.Status(), LayerArrayStatus::TypeMismatch);
    EXPECT_EQ(doubles.Count(), 3);
    double value = -1.0;
    doubles.CopyAt(2, &value, TypeCode::Double);
    EXPECT_EQ(value, 0.0);
}

// An allocation failure inside the buffer changes nothing and is reported as a failure.
TEST(LayerDataArray, AllocationFailureIsReported)
{
    LayerDataArray array(TypeCode::Integer);
    AppendInts(array, {1, 2, 3, 4});
    // The results are stored and checked only after the runtime realloc is restored below, so
    // nothing an assertion allocates goes through the failing hook.
    MemoryHooks::SetRealloc(FailingRealloc);
    // 100 elements need 25 blocks where one is held, so the buffer must reallocate and fails.
    const bool resized = array.ResizeExact(100);
    const LayerArrayStatus resizeStatus = array.Status();
    int32_t five = 5;
    // Four elements fill the one block, so this Append must double the room and fails with -1.
    const int32_t appended = array.Append(&five, TypeCode::Integer);
    const LayerArrayStatus appendStatus = array.Status();
    const bool grown = array.Grow(10);
    MemoryHooks::SetRealloc(MemoryHooks::RuntimeRealloc());

    EXPECT_FALSE(resized);
    EXPECT_EQ(resizeStatus, LayerArrayStatus::OutOfMemory);
    EXPECT_EQ(appended, -1);
    EXPECT_EQ(appendStatus, LayerArrayStatus::OutOfMemory);
    EXPECT_FALSE(grown);
    EXPECT_EQ(Ints(array), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_FALSE(array.IsLocked());
}

TEST(LayerDataArray, ElementPointersStayInsideTheCount)
{
    LayerDataArray array(TypeCode::Integer);
    AppendInts(array, {1, 2});
    // An index equal to the count, or a negative one, gives null.
    EXPECT_EQ(array.ElementPointer(2, TypeCode::Integer), nullptr);
    EXPECT_EQ(array.ElementPointer(-1, TypeCode::Integer), nullptr);
    // ElementPointerInWrite gives pointers only while the array is write-locked, and only within
    // the count.
    EXPECT_EQ(array.ElementPointerInWrite(0, TypeCode::Integer), nullptr); // not write-locked
    ASSERT_TRUE(array.LockWrite());
    int32_t* second = static_cast<int32_t*>(array.ElementPointerInWrite(1, TypeCode::Integer));
    ASSERT_NE(second, nullptr);
    *second = 8;
    EXPECT_EQ(array.ElementPointerInWrite(2, TypeCode::Integer), nullptr);
    array.UnlockWrite();
    EXPECT_EQ(Ints(array), (std::vector<int32_t>{1, 8}));
}

// A swap moves the values, count and room of a buffer to another of the same element size
// without copying them; another size refuses and changes nothing.
TEST(LayerElementBuffer, SwapValuesMovesTheBlock)
{
    // Element sizes 4, 4 and 8; only buffers of equal element size can swap.
    LayerElementBuffer values(4), empty(4), wider(8);
    ASSERT_TRUE(values.ResizeExact(5));
    for (int32_t i = 0; i < 5; ++i)
        std::memcpy(values.At(i), &i, 4);
    const uint8_t* block = values.Data();
    // The sizes differ, so nothing moves: 5 values stay and the wider buffer stays empty.
    EXPECT_FALSE(values.SwapValues(wider));
    EXPECT_EQ(values.Count(), 5);
    EXPECT_EQ(wider.Count(), 0);
    // After the swap, values has no block, and empty holds the same block pointer with its count
    // of 5 and 2 blocks of room, so nothing was copied.
    ASSERT_TRUE(values.SwapValues(empty));
    EXPECT_EQ(values.Count(), 0);
    EXPECT_EQ(values.Data(), nullptr);
    EXPECT_EQ(empty.Count(), 5);
    EXPECT_EQ(empty.CapacityBlocks(), 2);
    EXPECT_EQ(empty.Data(), block);
    int32_t last = 0;
    std::memcpy(&last, empty.At(4), 4);
    EXPECT_EQ(last, 4);
}
