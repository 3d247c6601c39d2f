// The kit's heap for its many small records (objects, property values and definitions, entry
// blocks, property pages, link holders, small hash tables): blocks of up to kLargestPooled bytes in
// 16-byte size classes, carved from large slabs and kept on a free list per class when returned, so
// making and dropping millions of them costs neither a heap call each nor heap fragmentation.
// Larger requests go to KitMalloc. Slabs come from KitMalloc; they go back to the heap only through
// ReleaseIfIdle, when no block is out, or ReleaseDiscarded. A block is returned with the size and
// arena it was taken with.
// Process-wide and single-threaded, like the object layer that uses it.
//
// The object layer takes its blocks from an arena of its own. When the last object manager goes,
// everything in that arena goes with it: the arena is discarded (returns become no-ops, so the
// teardown need not visit the blocks it only would give back) and then released whole.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit
{

namespace SmallBlockPool
{
constexpr size_t kLargestPooled = 1024;
// Whether a block of the size comes from the pool (larger ones go to the heap).
constexpr bool Pooled(size_t size)
{
    return size <= kLargestPooled;
}

enum class Arena
{
    Shared,
    Objects, // what object managers own: objects, property pages and their parts
    Heap,    // never pooled: every block is the heap's, so any thread may take and give
};

// A block of at least size bytes, aligned for any scalar; null when memory runs out.
void* Take(size_t size, Arena arena = Arena::Shared);
// Returns a block taken with the same size and arena; null is accepted.
void Give(void* block, size_t size, Arena arena = Arena::Shared);
// Blocks taken and not returned (pooled sizes only).
int64_t BlocksOut(Arena arena = Arena::Shared);
// Frees every slab of each arena that has no block out; true when the shared arena did (or held
// none).
bool ReleaseIfIdle();

// From here on, returns to the arena are ignored: its blocks all go at the next ReleaseDiscarded.
void Discard(Arena arena);
bool Discarding(Arena arena);
// Frees every slab of a discarded arena, whatever is out, and makes it usable again. The caller
// guarantees that no block of it is touched afterwards.
void ReleaseDiscarded(Arena arena);
} // namespace SmallBlockPool

} // namespace kit
