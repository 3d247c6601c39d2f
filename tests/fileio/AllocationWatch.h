// Records the largest block the kit's allocator is asked for while it lives, so that tests can
// show that a size announced by a file is checked before anything is allocated for it.
#pragma once

#include "foundation/KitMemory.h"

#include <cstddef>

namespace kit_test
{

class AllocationWatch
{
public:
    AllocationWatch()
        : malloc_(kit::MemoryHooks::CurrentMalloc()), realloc_(kit::MemoryHooks::CurrentRealloc())
    {
        Largest() = 0;
        kit::MemoryHooks::SetMalloc(WatchMalloc);
        kit::MemoryHooks::SetRealloc(WatchRealloc);
    }
    ~AllocationWatch()
    {
        kit::MemoryHooks::SetMalloc(malloc_);
        kit::MemoryHooks::SetRealloc(realloc_);
    }
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    size_t LargestRequest() const { return Largest(); }

private:
    static size_t& Largest()
    {
        static size_t largest = 0;
        return largest;
    }
    static void* WatchMalloc(size_t size)
    {
        Largest() = size > Largest() ? size : Largest();
        return kit::MemoryHooks::RuntimeMalloc()(size);
    }
    static void* WatchRealloc(void* block, size_t size)
    {
        Largest() = size > Largest() ? size : Largest();
        return kit::MemoryHooks::RuntimeRealloc()(block, size);
    }

    kit::MallocHandler malloc_;
    kit::ReallocHandler realloc_;
};

} // namespace kit_test
