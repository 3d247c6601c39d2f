#include "objects/PropertyNameIndex.h"

#include "foundation/KitMemory.h"

namespace kit
{

uint64_t PropertyNameIndex::Hash(int32_t parentId, PooledName name)
{
    uint64_t key = reinterpret_cast<uintptr_t>(name) ^
                   (static_cast<uint64_t>(static_cast<uint32_t>(parentId)) << 32);
    // Mix so that neighbouring pool addresses spread over the table.
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    return key;
}

int32_t PropertyNameIndex::Find(int32_t parentId, PooledName name) const
{
    if (!slots_)
        return -1;
    for (uint32_t i = static_cast<uint32_t>(Hash(parentId, name)) & mask_;; i = (i + 1) & mask_)
    {
        const Slot& slot = slots_[i];
        if (slot.id < 0)
            return -1;
        if (slot.parentId == parentId && slot.name == name)
            return slot.id;
    }
}

bool PropertyNameIndex::Grow()
{
    uint32_t capacity = slots_ ? mask_ + 1 : 0;
    if (slots_ && static_cast<uint32_t>(count_ + 1) * 2 <= capacity)
        return true;
    if (capacity > (1u << 30))
        return false;
    uint32_t newCapacity = capacity ? capacity * 2 : 64;
    Slot* fresh = static_cast<Slot*>(KitMalloc(sizeof(Slot) * newCapacity));
    if (!fresh)
        return false;
    for (uint32_t i = 0; i < newCapacity; ++i)
        fresh[i].id = -1;
    uint32_t newMask = newCapacity - 1;
    for (uint32_t j = 0; j < capacity; ++j)
    {
        if (slots_[j].id < 0)
            continue;
        uint32_t i = static_cast<uint32_t>(Hash(slots_[j].parentId, slots_[j].name)) & newMask;
        while (fresh[i].id >= 0)
            i = (i + 1) & newMask;
        fresh[i] = slots_[j];
    }
    KitFree(slots_);
    slots_ = fresh;
    mask_ = newMask;
    return true;
}

bool PropertyNameIndex::Insert(int32_t parentId, PooledName name, int32_t id)
{
    if (Find(parentId, name) >= 0)
    {
        sawDuplicate_ = true;
        return true;
    }
    if (!Grow())
        return false;
    uint32_t i = static_cast<uint32_t>(Hash(parentId, name)) & mask_;
    while (slots_[i].id >= 0)
        i = (i + 1) & mask_;
    slots_[i] = Slot{name, parentId, id};
    ++count_;
    return true;
}

bool PropertyNameIndex::Erase(int32_t parentId, PooledName name, int32_t id)
{
    if (!slots_)
        return false;
    uint32_t i = static_cast<uint32_t>(Hash(parentId, name)) & mask_;
    for (;; i = (i + 1) & mask_)
    {
        if (slots_[i].id < 0)
            return false;
        if (slots_[i].parentId == parentId && slots_[i].name == name)
            break;
    }
    if (slots_[i].id != id)
        return false;
    // Backward-shift deletion keeps every probe run unbroken without tombstones.
    uint32_t hole = i;
    for (uint32_t j = (hole + 1) & mask_; slots_[j].id >= 0; j = (j + 1) & mask_)
    {
        uint32_t home = static_cast<uint32_t>(Hash(slots_[j].parentId, slots_[j].name)) & mask_;
        // Move j into the hole unless its home lies cyclically in (hole, j].
        bool homeBetween = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!homeBetween)
        {
            slots_[hole] = slots_[j];
            hole = j;
        }
    }
    slots_[hole].id = -1;
    --count_;
    return true;
}

void PropertyNameIndex::Clear()
{
    KitFree(slots_);
    slots_ = nullptr;
    mask_ = 0;
    count_ = 0;
    sawDuplicate_ = false;
}

} // namespace kit
