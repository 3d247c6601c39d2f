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

PropertyNameIndex::Slot* PropertyNameIndex::FindSlot(int32_t parentId, PooledName name) const
{
    return table_.Find(Hash(parentId, name), [parentId, name](const Slot& slot)
                       { return slot.parentId == parentId && slot.name == name; });
}

int32_t PropertyNameIndex::Find(int32_t parentId, PooledName name) const
{
    const Slot* slot = FindSlot(parentId, name);
    return slot ? slot->id : -1;
}

bool PropertyNameIndex::Insert(int32_t parentId, PooledName name, int32_t id)
{
    if (FindSlot(parentId, name))
    {
        sawDuplicate_ = true;
        return true;
    }
    ++version_;
    return table_.Insert(Hash(parentId, name), Slot{name, parentId, id}) != nullptr;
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
