/*
 * A free list of fixed-size blocks. A concurrent pool keeps it in a locked stack; any other pool
 * threads it through the blocks' own first bytes. freeCount_ tracks the blocks on the list, going
 * up in ReturnBlock and down whenever TakeBlock or FreeAll pops one.
 */
#include "foundation/MemoryPool.h"

#include "foundation/KitMemory.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kit
{

MemoryPool::MemoryPool(size_t blockSize, int64_t count, bool resizable, bool concurrent)
    : maximum_(resizable ? std::numeric_limits<int64_t>::max() : count), blockSize_(blockSize),
      resizable_(resizable), concurrent_(concurrent)
{
    if (blockSize == 0)
        return;
    // Preallocation goes through ReturnBlock so the free count matches, and it stops quietly at
    // the first failed allocation.
    for (int64_t i = 0; i < count; ++i)
    {
        void* block = AllocateBlock();
        if (!block)
            break;
        ReturnBlock(block);
    }
}

MemoryPool::~MemoryPool()
{
    FreeAll();
}

void* MemoryPool::AllocateBlock() const
{
    // Free blocks carry the free-list link in their first bytes, so none is smaller
    // than a pointer.
    return KitMalloc(std::max(blockSize_, sizeof(void*)));
}

void MemoryPool::PushFree(void* block)
{
    if (concurrent_)
    {
        sharedFree_.Push(block);
        return;
    }
    // The old head is written into the block itself, so the block becomes the new list head.
    std::memcpy(block, &localFree_, sizeof localFree_);
    localFree_ = block;
}

void* MemoryPool::PopFree()
{
    if (concurrent_)
        return sharedFree_.Pop();
    void* block = localFree_;
    if (block)
        std::memcpy(&localFree_, block, sizeof localFree_);
    return block;
}

void* MemoryPool::TakeBlock()
{
    // A reused block takes priority over a fresh allocation.
    if (void* block = PopFree())
    {
        AtomicOps::Decrement(freeCount_);
        return block;
    }
    if (freeCount_.load() < maximum_ || resizable_)
        return AllocateBlock();
    return nullptr;
}

void MemoryPool::ReturnBlock(void* block)
{
    if (!block)
        return;
    PushFree(block);
    AtomicOps::Increment(freeCount_);
}

void MemoryPool::FreeAll()
{
    while (void* block = PopFree())
    {
        AtomicOps::Decrement(freeCount_);
        KitFree(block);
    }
}

} // namespace kit
