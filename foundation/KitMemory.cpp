#include "foundation/KitMemory.h"

#include <cstdlib>
#include <cstring>

namespace kit
{

namespace
{
// Constant-initialised, so they hold the run-time functions before any other code runs.
MallocHandler gMalloc = &::malloc;
CallocHandler gCalloc = &::calloc;
ReallocHandler gRealloc = &::realloc;
FreeHandler gFree = &::free;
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
    return gMalloc ? gMalloc(size) : ::malloc(size);
}

void* KitCalloc(size_t count, size_t size)
{
    // A replaced handler may not test the product itself.
    size_t bytes;
    if (!KitSizeMul(count, size, &bytes))
        return nullptr;
    return gCalloc ? gCalloc(count, size) : ::calloc(count, size);
}

void* KitRealloc(void* block, size_t size)
{
    return gRealloc ? gRealloc(block, size) : ::realloc(block, size);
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
