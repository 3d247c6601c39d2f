// Hands out the zero-filled 1024-byte blocks that hold animation keys, keeping up to a target
// number of returned blocks ready so that a curve that is cleared and refilled does not go back
// to the heap. One thread at a time.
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

    // A zeroed block; null when memory runs out.
    void* TakeBlock();
    // Keeps the block (zeroed again) as a spare while fewer than the target are held, else frees
    // it; null does nothing.
    void GiveBack(void* block);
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
