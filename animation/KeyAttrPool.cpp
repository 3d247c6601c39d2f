/*
 * Grows the pool a slab at a time, frees all slabs at once, or hands them to another pool,
 * resetting the carving state afterwards.
 */
#include "animation/KeyAttrPool.h"

#include "foundation/KitMemory.h"

#include <algorithm>

namespace kit
{

bool KeyAttrPool::AddSlab()
{
    const int records = nextSlabRecords_;
    // The record array begins right after the slab header in the same block.
    void* block = KitMalloc(sizeof(Slab) + size_t(records) * sizeof(KeyAttr));
    if (!block)
        return false;
    Slab* slab = static_cast<Slab*>(block);
    slab->next = slabs_;
    slabs_ = slab;
    carved_ = reinterpret_cast<KeyAttr*>(slab + 1);
    slabEnd_ = carved_ + records;
    // Sizes double from 64 up to 128, 256 and so on, and stay at 4096 once they reach it.
    nextSlabRecords_ = std::min(records * 2, kLargestSlab);
    return true;
}

void KeyAttrPool::FreeAll()
{
    while (Slab* slab = slabs_)
    {
        slabs_ = slab->next;
        KitFree(slab);
    }
    ForgetRecords();
}

// The slabs are relinked onto other in reverse order and nothing is freed here.
void KeyAttrPool::MoveSlabsTo(KeyAttrPool& other)
{
    while (Slab* slab = slabs_)
    {
        slabs_ = slab->next;
        slab->next = other.slabs_;
        other.slabs_ = slab;
    }
    ForgetRecords();
}

void KeyAttrPool::ForgetRecords()
{
    free_ = nullptr;
    carved_ = nullptr;
    slabEnd_ = nullptr;
    nextSlabRecords_ = kFirstSlab;
}

} // namespace kit
