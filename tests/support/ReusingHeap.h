// Makes the kit's heap, while it lives, keep one block when it is released and hand it out
// again for the next request of its size, as a heap that reuses a freed block at once does: a
// test can then make a new object at the address of one just destroyed.
#pragma once

#include "foundation/KitMemory.h"

#include <cstddef>

namespace kit_test
{

class ReusingHeap
{
public:
    ReusingHeap(void* block, size_t size)
        : malloc_(kit::MemoryHooks::CurrentMalloc()), free_(kit::MemoryHooks::CurrentFree())
    {
        State() = Reuse{block, size, false, false};
        kit::MemoryHooks::SetMalloc(Malloc);
        kit::MemoryHooks::SetFree(Free);
    }
    ~ReusingHeap()
    {
        kit::MemoryHooks::SetMalloc(malloc_);
        kit::MemoryHooks::SetFree(free_);
        // Released but not handed out again: nobody else will.
        if (State().held)
            kit::MemoryHooks::RuntimeFree()(State().block);
    }
    ReusingHeap(const ReusingHeap&) = delete;
    ReusingHeap& operator=(const ReusingHeap&) = delete;

    // Whether the block was released and then handed out again.
    bool Reused() const { return State().reused; }

private:
    struct Reuse
    {
        void* block;
        size_t size;
        bool held;
        bool reused;
    };
    static Reuse& State()
    {
        static Reuse reuse;
        return reuse;
    }
    static void* Malloc(size_t size)
    {
        Reuse& reuse = State();
        if (!reuse.held || size != reuse.size)
            return kit::MemoryHooks::RuntimeMalloc()(size);
        reuse.held = false;
        reuse.reused = true;
        return reuse.block;
    }
    static void Free(void* block)
    {
        Reuse& reuse = State();
        if (block && block == reuse.block && !reuse.reused && !reuse.held)
            reuse.held = true;
        else
            kit::MemoryHooks::RuntimeFree()(block);
    }

    kit::MallocHandler malloc_;
    kit::FreeHandler free_;
};

} // namespace kit_test
