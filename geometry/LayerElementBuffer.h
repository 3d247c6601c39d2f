// The value block behind a LayerDataArray: count elements of one size packed without gaps, in
// room counted in blocks of four elements. Resizes size the room to the blocks needed; inserts
// double it. Every element that joins the count without being written reads as zero. A failed
// allocation leaves count, room and values as they were and is reported by the result.
//
// Two hooks let a derived buffer keep its values in step with something else (the material
// element mirrors a node's materials): BeforeAccess runs whenever the owning array takes a lock
// or is about to read or resize, AfterWrite whenever it gives a write lock back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit
{

class LayerElementBuffer
{
public:
    static constexpr int32_t kBlockElements = 4;

    explicit LayerElementBuffer(int32_t elementSize) : elementSize_(elementSize) {}
    LayerElementBuffer(const LayerElementBuffer&) = delete;
    LayerElementBuffer& operator=(const LayerElementBuffer&) = delete;
    // Frees the block.
    virtual ~LayerElementBuffer();

    virtual void AfterWrite() {}
    virtual void BeforeAccess() {}

    int32_t ElementSize() const { return elementSize_; }
    int32_t Count() const { return count_; }
    int32_t CapacityBlocks() const { return capacityBlocks_; }
    // Null while no block exists.
    uint8_t* Data() const { return block_; }
    // The element's address; the index must lie within the room.
    uint8_t* At(int32_t index) const { return block_ + size_t(index) * size_t(elementSize_); }

    // Appends n zeroed elements (nothing for n <= 0); room grows to the blocks the new count needs.
    bool AppendZeroed(int32_t n);
    // Inserts a copy of the value at min(index, count), later elements moving up; doubles the
    // room when full. The value must not lie in this buffer. The position used, or -1.
    int32_t InsertAt(int32_t index, const void* value);
    // Removes the element, later ones moving down; the index must be below the count.
    void RemoveAt(int32_t index);
    // Lowers the count to n (0 <= n <= count); the room and the values past n stay.
    void Truncate(int32_t n) { count_ = n; }
    // Count n (negative counts as 0) in room of exactly the blocks n needs (at least one).
    bool ResizeExact(int32_t n);
    // Count n in room for n, for a caller that then writes all n elements itself: the old values
    // are dropped without being copied and the new ones are left unwritten.
    bool ResizeForOverwrite(int32_t n);
    // Zeroes the first count elements in place.
    void ZeroValues();
    // Frees the block: count and room 0.
    void Free();
    // Exchanges count, room and block with a buffer of the same element size, as a move of
    // every value without copying any; false, nothing changed, for another size. The hooks do
    // not run: for plain buffers.
    bool SwapValues(LayerElementBuffer& other);

private:
    // Reallocates to the given room, keeping the values below the count; false on failure.
    bool Reallocate(int64_t blocks);
    // Zeroes the elements from first up to (not including) end.
    void ZeroRange(int64_t first, int64_t end);

    int32_t elementSize_;
    int32_t count_ = 0;
    int32_t capacityBlocks_ = 0;
    uint8_t* block_ = nullptr;
};

// Blocks of room that n elements need: at least one.
int64_t LayerBlocksFor(int64_t n);

} // namespace kit
