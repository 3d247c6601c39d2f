#pragma once
// A pool of fixed-size blocks: returned blocks are handed out again before any new one is
// allocated, and go back to the heap only through FreeAll or the destructor. Blocks still
// handed out when the pool dies are the holder's to release (KitFree). A concurrent pool
// may be used from several threads; any other pool by one thread at a time.
// The pool never checks that a returned block came from it.

#include "foundation/AtomicOps.h"
#include "foundation/LockedStack.h"

#include <cstddef>
#include <cstdint>

namespace kit
{

class MemoryPool
{
public:
    // Allocates count blocks up front (none when blockSize is 0). A pool that is neither
    // resizable nor given blocks hands out only blocks that were returned to it.
    MemoryPool(size_t blockSize, int64_t count, bool resizable, bool concurrent);
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;
    ~MemoryPool();

    // A block of the block size, or null.
    void* TakeBlock();
    // Puts a block on the free store; a null block is ignored.
    void ReturnBlock(void* block);
    // Releases every free block.
    void FreeAll();
    // A free block (null when none) without changing the free count.
    void* PopFree();

    int64_t FreeCount() const { return freeCount_.load(); }
    size_t BlockSize() const { return blockSize_; }

private:
    void* AllocateBlock() const;
    void PushFree(void* block);

    int64_t maximum_;
    AtomicWord freeCount_{0};
    LockedStack sharedFree_;    // concurrent pools
    void* localFree_ = nullptr; // other pools: the same intrusive list, without a lock
    size_t blockSize_;
    bool resizable_;
    bool concurrent_;
};

} // namespace kit
