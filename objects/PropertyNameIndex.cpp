#include "objects/PropertyNameIndex.h"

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

namespace
{
// Whether a slot holds the key.
auto HoldsKey(int32_t parentId, PooledName name)
{
    return [parentId, name](const auto& slot)
    { return slot.parentId == parentId && slot.name == name; };
}
} // namespace

PropertyNameIndex::Slot* PropertyNameIndex::FindSlot(int32_t parentId, PooledName name) const
{
    return table_.Find(Hash(parentId, name), HoldsKey(parentId, name));
}

int32_t PropertyNameIndex::Find(int32_t parentId, PooledName name) const
{
    const Slot* slot = FindSlot(parentId, name);
    return slot ? slot->id : -1;
}

bool PropertyNameIndex::Insert(int32_t parentId, PooledName name, int32_t id)
{
    // One probe run finds the key or stores it: a class page inserts every property it builds.
    const int32_t before = table_.Count();
    const Slot* slot = table_.FindOrInsert(Hash(parentId, name), Slot{name, parentId, id},
                                           HoldsKey(parentId, name));
    if (!slot)
        return false;
    if (table_.Count() == before)
        sawDuplicate_ = true;
    else
        ++version_;
    return true;
}

bool PropertyNameIndex::Erase(int32_t parentId, PooledName name, int32_t id)
{
    Slot* slot = FindSlot(parentId, name);
    if (!slot || slot->id != id)
        return false;
    table_.Erase(slot);
    ++version_;
    return true;
}

void PropertyNameIndex::Clear()
{
    table_.Clear();
    sawDuplicate_ = false;
    ++version_;
}

} // namespace kit
