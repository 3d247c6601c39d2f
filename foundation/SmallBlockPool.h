// The kit's heap for its many small records (objects, property values and definitions, entry
// blocks, property pages, link holders, small hash tables): blocks of up to kLargestPooled bytes in 16-byte size classes,
// carved from large slabs and kept on a free list per class when returned, so making and
// dropping millions of them costs neither a heap call each nor heap fragmentation. Larger
// requests go to KitMalloc. Slabs come from KitMalloc; they go back to the heap only through
// ReleaseIfIdle, when no block is out. A block is returned with the size it was taken with.
// Process-wide and single-threaded, like the object layer that uses it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit
{

namespace SmallBlockPool
{
constexpr size_t kLargestPooled = 1024;

// A block of at least size bytes, aligned for any scalar; null when memory runs out.
void* Take(size_t size);
// Returns a block taken with the same size; null is accepted.
void Give(void* block, size_t size);
// Blocks taken and not returned (pooled sizes only).
int64_t BlocksOut();
// Frees every slab when no block is out; true when it did (or held none).
bool ReleaseIfIdle();
} // namespace SmallBlockPool

} // namespace kit
