/*
 * Serves small blocks from two pools, one for the shared arena and one for the object arena, each
 * with 64 size classes in 16-byte steps. Requests for the Heap arena or above 1024 bytes go
 * straight to KitMalloc. Take pops a class's free list or carves the next block from that class's
 * current slab. Give pushes the block back, keeping the list link in the block's first bytes.
 * Slabs are chained per pool and freed only together by FreeSlabs, which also resets the pool.
 */
#include "foundation/SmallBlockPool.h"

#include "foundation/KitMemory.h"

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KIT_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define KIT_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
// Reads a byte of a block being returned, so that returning it twice is reported.
#define KIT_TOUCH(block) ((void)*static_cast<volatile unsigned char*>(block))
#else
#define KIT_POISON(block, size) ((void)(block), (void)(size))
#define KIT_UNPOISON(block, size) ((void)(block), (void)(size))
#define KIT_TOUCH(block) ((void)(block))
#endif

namespace kit
{

namespace
{

constexpr size_t kGranule = 16;
// 1024 / 16 = 64 classes; class i hands out blocks of 16(i + 1) bytes.
constexpr size_t kClasses = SmallBlockPool::kLargestPooled / kGranule;
// Slabs grow with use (a few kilobytes for a small document, 256 KB at most), so a short-lived
// process pays little and a large scene asks the heap rarely.
constexpr size_t kFirstSlab = size_t(4) << 10;
constexpr size_t kLargestSlab = size_t(256) << 10;

struct Slab
{
    Slab* next;
    size_t size;
};
// Keeps the first block carved after the header at a multiple of 16 bytes from the slab start.
static_assert(sizeof(Slab) % kGranule == 0);

struct SizeClass
{
    void* free = nullptr; // linked through the blocks' first bytes
    unsigned char* cursor = nullptr;
    unsigned char* limit = nullptr;
    size_t nextSlab = kFirstSlab;
};

struct Pool
{
    SizeClass classes[kClasses];
    Slab* slabs = nullptr;
    int64_t blocksOut = 0;
    bool discarding = false;
};

// PoolOf maps Objects to index 1 and every other arena to index 0.
Pool gPools[2];

Pool& PoolOf(SmallBlockPool::Arena arena)
{
    return gPools[arena == SmallBlockPool::Arena::Objects ? 1 : 0];
}

size_t ClassOf(size_t size)
{
    // Size 0 falls in class 0 with sizes 1..16; for example, size 17 gives (17 - 1) / 16 = 1, a
    // 32-byte block.
    return size == 0 ? 0 : (size - 1) / kGranule;
}

void* Carve(Pool& pool, SizeClass& sizeClass, size_t blockSize)
{
    // A new slab is opened when the current one cannot fit a block; the old slab's leftover tail
    // stays unused.
    if (size_t(sizeClass.limit - sizeClass.cursor) < blockSize)
    {
        const size_t slabSize = sizeClass.nextSlab;
        Slab* slab = static_cast<Slab*>(KitMalloc(slabSize));
        if (!slab)
            return nullptr;
        slab->next = pool.slabs;
        slab->size = slabSize;
        pool.slabs = slab;
        // Grows 4 KB, 8, 16 … up to 256 KB, then stays there.
        if (sizeClass.nextSlab < kLargestSlab)
            sizeClass.nextSlab *= 2;
        sizeClass.cursor = reinterpret_cast<unsigned char*>(slab + 1);
        sizeClass.limit = reinterpret_cast<unsigned char*>(slab) + slabSize;
        // Uncarved space stays poisoned until Take unpoisons each block it hands out.
        KIT_POISON(sizeClass.cursor, size_t(sizeClass.limit - sizeClass.cursor));
    }
    void* block = sizeClass.cursor;
    sizeClass.cursor += blockSize;
    return block;
}

void FreeSlabs(Pool& pool)
{
    for (Slab* slab = pool.slabs; slab;)
    {
        Slab* next = slab->next;
        KIT_UNPOISON(slab, slab->size);
        KitFree(slab);
        slab = next;
    }
    // Clears every free list, cursor, counter and the discarding flag, so the next Take starts
    // again from a 4 KB slab.
    pool = Pool();
}

} // namespace

namespace SmallBlockPool
{

void* Take(size_t size, Arena arena)
{
    // These blocks are not counted in blocksOut.
    if (!Pooled(size) || arena == Arena::Heap)
        return KitMalloc(size);
    Pool& pool = PoolOf(arena);
    const size_t index = ClassOf(size);
    const size_t blockSize = (index + 1) * kGranule;
    SizeClass& sizeClass = pool.classes[index];
    void* block = sizeClass.free;
    if (block)
    {
        KIT_UNPOISON(block, blockSize);
        // Pops the list by reading the next link from the block's first pointer-sized bytes.
        std::memcpy(&sizeClass.free, block, sizeof(void*));
    }
    else
    {
        block = Carve(pool, sizeClass, blockSize);
        if (!block)
            return nullptr;
        KIT_UNPOISON(block, blockSize);
    }
    ++pool.blocksOut;
    return block;
}

void Give(void* block, size_t size, Arena arena)
{
    if (!block)
        return;
    if (!Pooled(size) || arena == Arena::Heap)
    {
        KitFree(block);
        return;
    }
    Pool& pool = PoolOf(arena);
    const size_t index = ClassOf(size);
    // While discarding, blocks are neither relinked nor uncounted, so blocksOut stays up until
    // ReleaseDiscarded resets the pool.
    if (pool.discarding)
    {
        // Not kept for reuse, but still dead to the sanitizer: a teardown that reads what it
        // already gave back is reported as on the normal path.
        KIT_TOUCH(block);
        KIT_POISON(block, (index + 1) * kGranule);
        return;
    }
    SizeClass& sizeClass = pool.classes[index];
    std::memcpy(block, &sizeClass.free, sizeof(void*));
    sizeClass.free = block;
    // Poisoned only after the link is written, since writing into poisoned memory would be
    // reported.
    KIT_POISON(block, (index + 1) * kGranule);
    --pool.blocksOut;
}

int64_t BlocksOut(Arena arena)
{
    return PoolOf(arena).blocksOut;
}

bool ReleaseIfIdle()
{
    for (Pool& pool : gPools)
        if (pool.blocksOut == 0 && !pool.discarding)
            FreeSlabs(pool);
    // Reports only the shared pool; the object pool may still hold slabs.
    return gPools[0].blocksOut == 0;
}

void Discard(Arena arena)
{
    PoolOf(arena).discarding = true;
}

bool Discarding(Arena arena)
{
    return PoolOf(arena).discarding;
}

void ReleaseDiscarded(Arena arena)
{
    Pool& pool = PoolOf(arena);
    // Does nothing unless Discard was called on this arena first.
    if (pool.discarding)
        FreeSlabs(pool);
}

} // namespace SmallBlockPool

} // namespace kit
