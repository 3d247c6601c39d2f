// While it lives, the kit's allocator grants the given number of KitMalloc, KitCalloc and
// KitRealloc calls and refuses every later one, so that tests can show what each allocation
// failure does. Releases go through as usual.
#pragma once

#include "foundation/KitMemory.h"

#include <cstddef>

namespace kit_test
{

class FailingAllocations
{
public:
    explicit FailingAllocations(long granted)
        : malloc_(kit::MemoryHooks::CurrentMalloc()), calloc_(kit::MemoryHooks::CurrentCalloc()),
          realloc_(kit::MemoryHooks::CurrentRealloc())
    {
        Remaining() = granted;
        kit::MemoryHooks::SetMalloc(Malloc);
        kit::MemoryHooks::SetCalloc(Calloc);
        kit::MemoryHooks::SetRealloc(Realloc);
    }
    ~FailingAllocations()
    {
        kit::MemoryHooks::SetMalloc(malloc_);
        kit::MemoryHooks::SetCalloc(calloc_);
        kit::MemoryHooks::SetRealloc(realloc_);
    }
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // Whether a call was refused.
    bool Refused() const { return Remaining() < 0; }

private:
    static long& Remaining()
    {
        static long remaining = 0;
        return remaining;
    }
    static bool Grant() { return --Remaining() >= 0; }
    static void* Malloc(size_t size)
    {
        return Grant() ? kit::MemoryHooks::RuntimeMalloc()(size) : nullptr;
    }
    static void* Calloc(size_t count, size_t size)
    {
        return Grant() ? kit::MemoryHooks::RuntimeCalloc()(count, size) : nullptr;
    }
    static void* Realloc(void* block, size_t size)
    {
        return Grant() ? kit::MemoryHooks::RuntimeRealloc()(block, size) : nullptr;
    }

    kit::MallocHandler malloc_;
    kit::CallocHandler calloc_;
    kit::ReallocHandler realloc_;
};

} // namespace kit_test
