/*
 * Serves slots inline from the current block, and falls back to these slower paths when there is
 * no current block or a freed slot lies outside it. The block table stays sorted by base address
 * at every insertion, which BlockOf's binary search needs. available_ counts the free slots over
 * all blocks and decides whether a new block is added.
 */
#include "geomproc/ChunkAllocator.h"

#include "foundation/KitMemory.h"

#include <algorithm>
#include <cstdint>

namespace kit
{

ChunkAllocator::ChunkAllocator(size_t elementSize, size_t blockSize)
    : elementSize_(std::max<size_t>(elementSize, sizeof(void*))),
      blockSize_(std::max(blockSize, elementSize_)), slotsPerBlock_(blockSize_ / elementSize_)
{
}

ChunkAllocator::~ChunkAllocator()
{
    for (const Block& block : blocks_)
        KitFree(block.base);
}

int32_t ChunkAllocator::BlockOf(const void* slot) const
{
    const uintptr_t address = uintptr_t(slot);
    const Block* found = std::upper_bound(blocks_.begin(), blocks_.end(), address,
                                          [this](uintptr_t a, const Block& block)
                                          { return a < uintptr_t(block.base) + blockSize_; });
    return int32_t(found - blocks_.begin());
}

bool ChunkAllocator::AddBlock()
{
    char* base = static_cast<char*>(KitMalloc(blockSize_));
    if (!base)
        return false;
    const Block* place =
        std::lower_bound(blocks_.begin(), blocks_.end(), uintptr_t(base),
                         [](const Block& block, uintptr_t b) { return uintptr_t(block.base) < b; });
    const int32_t position = blocks_.InsertAt(int32_t(place - blocks_.begin()), {base, nullptr, 0});
    if (position < 0)
    {
        KitFree(base);
        return false;
    }
    // Taken after the insertion, which can move the table's entries.
    current_ = &blocks_[position];
    available_ += int64_t(SlotsPerBlock());
    return true;
}

void* ChunkAllocator::AllocateFromNewBlock()
{
    if (available_ == 0)
    {
        if (!AddBlock())
            return nullptr;
    }
    else
    {
        // Some block still has room although none is current, so the first block with a free slot
        // is searched from the start; available_ > 0 ensures the loop finds one.
        current_ = blocks_.begin();
        while (!HasFreeSlot(*current_))
            ++current_;
    }
    return Allocate();
}

void ChunkAllocator::FreeElsewhere(void* slot)
{
    const int32_t index = BlockOf(slot);
    Block& block = blocks_[index];
    *static_cast<void**>(slot) = block.freeList;
    block.freeList = slot;
    ++available_;
    // With no current block, the freed slot's block becomes current, so the next Allocate takes
    // this slot inline.
    if (!current_)
        current_ = &block;
}

void ChunkAllocator::Reset()
{
    for (Block& block : blocks_)
    {
        block.freeList = nullptr;
        block.used = 0;
    }
    available_ = int64_t(blocks_.Count()) * int64_t(SlotsPerBlock());
    current_ = blocks_.IsEmpty() ? nullptr : blocks_.begin();
}

} // namespace kit
