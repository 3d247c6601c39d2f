/*
 * Tests check the kit's memory entry points against replaceable handlers. KitMalloc, KitCalloc,
 * KitRealloc and KitFree route through whatever MemoryHooks holds, while the Raw variants go
 * straight to the runtime. CountingHandlers installs counting wrappers for one test's scope and
 * puts the runtime functions back on exit, so every counting test starts from zero. Restoring the
 * runtime functions is also what lets StartsWithRuntimeFunctions hold whatever order the tests run
 * in. Other tests cover an empty slot falling back to the runtime, calloc refusing an overflowing
 * size, text duplication, FreeAndNull, and KitNew/KitDelete through a base class.
 */
#include "foundation/KitMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace kit;

namespace
{

int gMallocCalls = 0;
int gCallocCalls = 0;
int gReallocCalls = 0;
int gFreeCalls = 0;
// Counts frees of null on their own, which shows whether KitFree hands null on to the handler.
int gNullFrees = 0;

void* CountingMalloc(size_t size)
{
    ++gMallocCalls;
    return std::malloc(size);
}
void* CountingCalloc(size_t count, size_t size)
{
    ++gCallocCalls;
    return std::calloc(count, size);
}
void* CountingRealloc(void* block, size_t size)
{
    ++gReallocCalls;
    return std::realloc(block, size);
}
void CountingFree(void* block)
{
    ++gFreeCalls;
    if (!block)
        ++gNullFrees;
    std::free(block);
}

// The constructor zeroes the counters before it installs the wrappers.
struct CountingHandlers
{
    CountingHandlers()
    {
        gMallocCalls = gCallocCalls = gReallocCalls = gFreeCalls = gNullFrees = 0;
        MemoryHooks::SetMalloc(CountingMalloc);
        MemoryHooks::SetCalloc(CountingCalloc);
        MemoryHooks::SetRealloc(CountingRealloc);
        MemoryHooks::SetFree(CountingFree);
    }
    ~CountingHandlers()
    {
        // Puts back the runtime functions, not whatever was installed before.
        MemoryHooks::SetMalloc(MemoryHooks::RuntimeMalloc());
        MemoryHooks::SetCalloc(MemoryHooks::RuntimeCalloc());
        MemoryHooks::SetRealloc(MemoryHooks::RuntimeRealloc());
        MemoryHooks::SetFree(MemoryHooks::RuntimeFree());
    }
};

} // namespace

TEST(KitMemory, StartsWithRuntimeFunctions)
{
    EXPECT_EQ(MemoryHooks::CurrentMalloc(), MemoryHooks::RuntimeMalloc());
    EXPECT_EQ(MemoryHooks::CurrentCalloc(), MemoryHooks::RuntimeCalloc());
    EXPECT_EQ(MemoryHooks::CurrentRealloc(), MemoryHooks::RuntimeRealloc());
    EXPECT_EQ(MemoryHooks::CurrentFree(), MemoryHooks::RuntimeFree());
}

TEST(KitMemory, EntryPointsGoThroughReplacedHandlers)
{
    CountingHandlers handlers;
    void* a = KitMalloc(8);
    void* b = KitCalloc(4, 4);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // 4 by 4 is 16 bytes, and calloc must zero all of them.
    EXPECT_EQ(std::memcmp(b, "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), 0);
    a = KitRealloc(a, 64);
    KitFree(a);
    KitFree(b);
    KitFree(nullptr);
    EXPECT_EQ(gMallocCalls, 1);
    EXPECT_EQ(gCallocCalls, 1);
    EXPECT_EQ(gReallocCalls, 1);
    // Three frees reach the handler, one of them for null.
    EXPECT_EQ(gFreeCalls, 3);
    EXPECT_EQ(gNullFrees, 1);
}

TEST(KitMemory, RawFunctionsBypassTheHandlers)
{
    CountingHandlers handlers;
    void* a = KitRawMalloc(8);
    void* b = KitRawCalloc(4, 4);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::memcmp(b, "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), 0);
    a = KitRawRealloc(a, 64);
    ASSERT_NE(a, nullptr);
    KitRawFree(a);
    KitRawFree(b);
    // None of the wrappers ran, so the Raw calls never consult the hooks.
    EXPECT_EQ(gMallocCalls + gCallocCalls + gReallocCalls + gFreeCalls, 0);
}

TEST(KitMemory, NullSlotFallsBackToRuntime)
{
    // With a slot set to nullptr, the entry point calls the runtime function instead. No
    // CountingHandlers is active here, so the runtime functions are restored by hand at the end.
    MemoryHooks::SetMalloc(nullptr);
    MemoryHooks::SetFree(nullptr);
    void* block = KitMalloc(16);
    EXPECT_NE(block, nullptr);
    KitFree(block);
    MemoryHooks::SetMalloc(MemoryHooks::RuntimeMalloc());
    MemoryHooks::SetFree(MemoryHooks::RuntimeFree());
}

TEST(KitMemory, CallocRefusesAnOverflowingProduct)
{
    CountingHandlers handlers;
    // SIZE_MAX / 2 times 4 overflows size_t, so KitCalloc returns null before the handler is ever
    // called.
    EXPECT_EQ(KitCalloc(SIZE_MAX / 2, 4), nullptr);
    EXPECT_EQ(gCallocCalls, 0);
}

TEST(KitMemory, DuplicateText)
{
    // Null gives null, and "" gives a new block holding only the terminator. Copies are released
    // with KitFree.
    EXPECT_EQ(KitDuplicateText(nullptr), nullptr);
    char* empty = KitDuplicateText("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], 0);
    char* copy = KitDuplicateText("Lcl Rotation");
    EXPECT_STREQ(copy, "Lcl Rotation");
    KitFree(empty);
    KitFree(copy);

    EXPECT_EQ(KitDuplicateWideText(nullptr), nullptr);
    char16_t* wide = KitDuplicateWideText(u"w\u00e9");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide), u"w\u00e9");
    KitFree(wide);
}

TEST(KitMemory, FreeAndNullClearsThePointer)
{
    // FreeAndNull sets the pointer to null, so the second call frees nothing. FreeIfNotNull skips
    // null, which leaves exactly one free.
    CountingHandlers handlers;
    char* block = static_cast<char*>(KitMalloc(4));
    FreeAndNull(block);
    EXPECT_EQ(block, nullptr);
    FreeAndNull(block);
    FreeIfNotNull(nullptr);
    EXPECT_EQ(gFreeCalls, 1);
}

namespace
{
struct Base
{
    virtual ~Base() = default;
    int base = 1;
};
struct Other
{
    virtual ~Other() = default;
    int other = 2;
};
int gDestroyed = 0;
// Other is listed first and Base second. Both have virtual destructors, so deleting through Base
// runs ~Derived.
struct Derived : Other, Base
{
    ~Derived() override { ++gDestroyed; }
};
} // namespace

TEST(KitMemory, KitDeleteReleasesTheWholeBlockThroughABase)
{
    CountingHandlers handlers;
    Base* object = KitNew<Derived>();
    ASSERT_NE(object, nullptr);
    // The base sits inside the block, not at its start; ASan would catch a wrong release.
    KitDelete(object);
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_EQ(gMallocCalls, 1);
    EXPECT_EQ(gFreeCalls, 1);
    // Runs after the counts are checked, so it only has to return without harm.
    KitDelete(static_cast<Base*>(nullptr));
}
