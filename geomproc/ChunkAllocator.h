// A pool of fixed-size slots carved out of large blocks, so that the many small records of the
// triangulator's half-edge mesh cost no heap call each: one KitMalloc per block, freed slots
// reused through per-block free lists, and a block table sorted by address so that a freed slot
// finds its block by binary search. Blocks are returned only by Reset's reuse or destruction.
//
// Slot contents are not cleared. Allocate gives null when a new block cannot be had.
#pragma once

#include "foundation/KitArray.h"

#include <cstddef>
#include <cstdint>

namespace kit
{

class ChunkAllocator
{
public:
    // Element sizes below 8 become 8 (a free slot holds the next one); a block holds at least
    // one element.
    ChunkAllocator(size_t elementSize, size_t blockSize);
    ChunkAllocator(const ChunkAllocator&) = delete;
    ChunkAllocator& operator=(const ChunkAllocator&) = delete;
    // Frees every block without visiting a slot.
    ~ChunkAllocator();

    void* Allocate()
    {
        Block* block = current_;
        if (!block) [[unlikely]]
            return AllocateFromNewBlock();
        void* slot = block->freeList;
        if (slot)
        {
            block->freeList = *static_cast<void**>(slot);
            if (!block->freeList && size_t(block->used) == slotsPerBlock_)
                current_ = nullptr;
        }
        else
        {
            slot = block->base + size_t(block->used++) * elementSize_;
            if (size_t(block->used) == slotsPerBlock_)
                current_ = nullptr;
        }
        --available_;
        return slot;
    }
    void Free(void* slot)
    {
        Block* block = current_;
        if (block && uintptr_t(slot) - uintptr_t(block->base) < blockSize_)
        {
            *static_cast<void**>(slot) = block->freeList;
            block->freeList = slot;
            ++available_;
            return;
        }
        FreeElsewhere(slot);
    }
    // Every slot becomes free again; the blocks stay for the next user.
    void Reset();

    size_t ElementSize() const { return elementSize_; }
    size_t SlotsPerBlock() const { return slotsPerBlock_; }
    int32_t BlockCount() const { return blocks_.Count(); }
    // Slots that can be handed out without a new block.
    int64_t Available() const { return available_; }

private:
    struct Block
    {
        char* base;
        void* freeList; // the most recently freed slot; each holds the next in its first bytes
        int32_t used;   // slots handed out from the untouched part
    };
    bool HasFreeSlot(const Block& block) const
    {
        return block.freeList || size_t(block.used) < slotsPerBlock_;
    }
    // The block holding the address: the first whose end lies above it.
    int32_t BlockOf(const void* slot) const;
    // Makes the first block with a free slot current, adding one when none has, then
    // allocates from it; null when no block can be had.
    void* AllocateFromNewBlock();
    // Frees a slot of a block that is not current.
    void FreeElsewhere(void* slot);
    bool AddBlock();

    size_t elementSize_;
    size_t blockSize_;
    size_t slotsPerBlock_;
    int64_t available_ = 0;
    Block* current_ = nullptr; // the block that serves allocations, in the table
    KitArray<Block> blocks_;   // sorted by base address
};

} // namespace kit
