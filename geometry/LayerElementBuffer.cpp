/*
 * Stores one layer array's values in a single heap block. The block's room is counted in whole
 * blocks of kBlockElements elements of one fixed size, with count_ of them in use. AppendZeroed
 * and ResizeExact size the room to the blocks a count needs, and zero it from the count to its
 * end. InsertAt doubles the room instead.
 */
#include "geometry/LayerElementBuffer.h"

#include "foundation/KitMemory.h"

#include <cstring>
#include <utility>

namespace kit
{

namespace
{
// The room of the largest count an array can hold.
constexpr int64_t kMaxBlocks = (int64_t(INT32_MAX) + LayerElementBuffer::kBlockElements - 1) /
                               LayerElementBuffer::kBlockElements;
} // namespace

int64_t LayerBlocksFor(int64_t n)
{
    // Rounds up with a minimum of one, so a count of 0 keeps a block; with B elements per block, B
    // + 1 elements need 2.
    const int64_t blocks =
        (n + LayerElementBuffer::kBlockElements - 1) / LayerElementBuffer::kBlockElements;
    return blocks < 1 ? 1 : blocks;
}

LayerElementBuffer::~LayerElementBuffer()
{
    KitFree(block_);
}

bool LayerElementBuffer::Reallocate(int64_t blocks)
{
    size_t bytes;
    // Refused past the room of INT32_MAX elements or when the byte size would overflow size_t.
    if (blocks > kMaxBlocks ||
        !KitSizeMul(size_t(blocks) * kBlockElements, size_t(elementSize_), &bytes))
        return false;
    void* block = KitRealloc(block_, bytes);
    if (!block)
        return false;
    block_ = static_cast<uint8_t*>(block);
    capacityBlocks_ = int32_t(blocks);
    return true;
}

void LayerElementBuffer::ZeroRange(int64_t first, int64_t end)
{
    if (end > first)
        std::memset(At(int32_t(first)), 0, size_t(end - first) * size_t(elementSize_));
}

bool LayerElementBuffer::AppendZeroed(int32_t n)
{
    if (n <= 0)
        return true;
    const int64_t count = int64_t(count_) + n;
    if (count > INT32_MAX)
        return false;
    const int64_t blocks = LayerBlocksFor(count);
    if (blocks > capacityBlocks_ && !Reallocate(blocks))
        return false;
    // Zeroes to the end of the room, not only to the new count.
    ZeroRange(count_, blocks * kBlockElements);
    count_ = int32_t(count);
    return true;
}

int32_t LayerElementBuffer::InsertAt(int32_t index, const void* value)
{
    if (count_ == INT32_MAX)
        return -1;
    if (int64_t(count_) >= int64_t(capacityBlocks_) * kBlockElements)
    {
        // The room doubles, from one block when empty, capped at kMaxBlocks.
        int64_t blocks = capacityBlocks_ == 0 ? 1 : int64_t(capacityBlocks_) * 2;
        if (blocks > kMaxBlocks)
            blocks = kMaxBlocks;
        if (!Reallocate(blocks))
            return -1;
    }
    // A negative or too large index appends.
    const int32_t position = index < 0 || index > count_ ? count_ : index;
    std::memmove(At(position + 1), At(position), size_t(count_ - position) * size_t(elementSize_));
    std::memcpy(At(position), value, size_t(elementSize_));
    ++count_;
    return position;
}

void LayerElementBuffer::RemoveAt(int32_t index)
{
    // Requires 0 <= index < count.
    std::memmove(At(index), At(index + 1), size_t(count_ - index - 1) * size_t(elementSize_));
    --count_;
}

bool LayerElementBuffer::ResizeExact(int32_t n)
{
    if (n < 0)
        n = 0;
    const int64_t blocks = LayerBlocksFor(n);
    if (blocks != capacityBlocks_ && !Reallocate(blocks))
        return false;
    // Whatever lies past the new count, and whatever joins it, reads as zero.
    ZeroRange(n < count_ ? n : count_, blocks * kBlockElements);
    count_ = n;
    return true;
}

bool LayerElementBuffer::ResizeForOverwrite(int32_t n)
{
    if (n < 0)
        n = 0;
    const int64_t blocks = LayerBlocksFor(n);
    if (blocks != capacityBlocks_)
    {
        // Freed first: the old values are not wanted, so they are neither copied nor kept
        // beside the new block.
        Free();
        // If this fails the buffer is left empty with no block; nothing here zeroes the new room,
        // so the caller writes all n elements.
        if (!Reallocate(blocks))
            return false;
    }
    count_ = n;
    return true;
}

void LayerElementBuffer::ZeroValues()
{
    ZeroRange(0, count_);
}

bool LayerElementBuffer::SwapValues(LayerElementBuffer& other)
{
    // elementSize_ is not swapped, so both sides must share it for their blocks to stay readable.
    if (other.elementSize_ != elementSize_)
        return false;
    std::swap(count_, other.count_);
    std::swap(capacityBlocks_, other.capacityBlocks_);
    std::swap(block_, other.block_);
    return true;
}

void LayerElementBuffer::Free()
{
    KitFree(block_);
    block_ = nullptr;
    count_ = 0;
    capacityBlocks_ = 0;
}

} // namespace kit
