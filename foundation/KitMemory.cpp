#include "foundation/KitMemory.h"

#include "foundation/AllocationFailures.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace kit
{

namespace
{
// Constant-initialised, so they hold the run-time functions before any other code runs.
MallocHandler gMalloc = &::malloc;
CallocHandler gCalloc = &::calloc;
ReallocHandler gRealloc = &::realloc;
FreeHandler gFree = &::free;

// File-sized arrays are written once from end to end: backed by 2 MB pages, their first touch
// costs a fraction of what 4 KB pages cost (many times less in a virtual machine). Advice on
// the aligned 2 MB stretches of the block only; a system that declines changes nothing.
void* AdviseHugePages(void* block, size_t size)
{
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    if (!block || size < kHugePage)
        return block;
    const uintptr_t first = (uintptr_t(block) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (uintptr_t(block) + size) & ~(kHugePage - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    return block;
}

thread_local uint64_t tAllocationFailures = 0;

// The block, counting a request of `size` bytes that got none.
inline void* Counted(void* block, size_t size)
{
    if (!block && size > 0)
        ++tAllocationFailures;
    return block;
}
} // namespace

namespace MemoryHooks
{
void SetMalloc(MallocHandler handler)
{
    gMalloc = handler;
}
void SetCalloc(CallocHandler handler)
{
    gCalloc = handler;
}
void SetRealloc(ReallocHandler handler)
{
    gRealloc = handler;
}
void SetFree(FreeHandler handler)
{
    gFree = handler;
}
MallocHandler CurrentMalloc()
{
    return gMalloc;
}
CallocHandler CurrentCalloc()
{
    return gCalloc;
}
ReallocHandler CurrentRealloc()
{
    return gRealloc;
}
FreeHandler CurrentFree()
{
    return gFree;
}
MallocHandler RuntimeMalloc()
{
    return &::malloc;
}
CallocHandler RuntimeCalloc()
{
    return &::calloc;
}
ReallocHandler RuntimeRealloc()
{
    return &::realloc;
}
FreeHandler RuntimeFree()
{
    return &::free;
}
} // namespace MemoryHooks

void* KitMalloc(size_t size)
{
    return Counted(AdviseHugePages(gMalloc ? gMalloc(size) : ::malloc(size), size), size);
}

void* KitCalloc(size_t count, size_t size)
{
    // A replaced handler may not test the product itself.
    size_t bytes;
    if (!KitSizeMul(count, size, &bytes))
        return Counted(nullptr, 1);
    return Counted(AdviseHugePages(gCalloc ? gCalloc(count, size) : ::calloc(count, size), bytes),
                   bytes);
}

void* KitRealloc(void* block, size_t size)
{
    return Counted(AdviseHugePages(gRealloc ? gRealloc(block, size) : ::realloc(block, size), size),
                   size);
}

uint64_t KitAllocationFailures()
{
    return tAllocationFailures;
}

void KitNoteAllocationFailure()
{
    ++tAllocationFailures;
}

void KitFree(void* block)
{
    if (gFree)
        gFree(block);
    else
        ::free(block);
}

void FreeIfNotNull(void* block)
{
    if (block)
        KitFree(block);
}

void* KitRawMalloc(size_t size)
{
    return ::malloc(size);
}

void* KitRawCalloc(size_t count, size_t size)
{
    return ::calloc(count, size);
}

void* KitRawRealloc(void* block, size_t size)
{
    return ::realloc(block, size);
}

void KitRawFree(void* block)
{
    ::free(block);
}

char* KitDuplicateText(const char* text)
{
    if (!text)
        return nullptr;
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(KitMalloc(length + 1));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

char16_t* KitDuplicateWideText(const char16_t* text)
{
    if (!text)
        return nullptr;
    size_t length = 0;
    while (text[length])
        ++length;
    size_t bytes;
    if (!KitSizeMul(length + 1, sizeof(char16_t), &bytes))
        return nullptr;
    char16_t* copy = static_cast<char16_t*>(KitMalloc(bytes));
    if (copy)
        std::memcpy(copy, text, bytes);
    return copy;
}

} // namespace kit
