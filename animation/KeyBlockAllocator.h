// Hands out the zero-filled blocks that hold animation keys: whole 1024-byte blocks, of which it
// keeps up to a target number of returned ones ready so that a curve that is cleared and refilled
// does not go back to the heap, and smaller blocks sized to a curve read whole from a file, which
// come from and go back to the heap. One thread at a time.
#pragma once

#include <cstddef>

namespace kit
{

class KeyBlockAllocator
{
public:
    static constexpr size_t kBlockBytes = 1024;

    explicit KeyBlockAllocator(int spareTarget) : spareTarget_(spareTarget) {}
    KeyBlockAllocator(const KeyBlockAllocator&) = delete;
    KeyBlockAllocator& operator=(const KeyBlockAllocator&) = delete;
    ~KeyBlockAllocator() { SetSpareTarget(0); }

    // A zeroed block of kBlockBytes, or of fewer bytes; null when memory runs out.
    void* TakeBlock(size_t bytes = kBlockBytes);
    // A whole block is kept (zeroed again) as a spare while fewer than the target are held, else
    // freed, as a smaller one (bytes as taken) always is; null does nothing.
    void GiveBack(void* block, size_t bytes = kBlockBytes);
    // Frees spares beyond the new target.
    void SetSpareTarget(int target);
    int SpareCount() const { return spareCount_; }

private:
    struct Spare
    {
        Spare* next;
    };

    Spare* spares_ = nullptr;
    int spareCount_ = 0;
    int spareTarget_;
};

} // namespace kit
