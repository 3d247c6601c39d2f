// The index of a page's own properties by (parent id, pooled name). Names are pooled, so a
// pointer stands for the exact bytes. Of siblings sharing a name the first inserted is kept, as
// a scan in id order would find it.
#pragma once

#include "foundation/FlatHashTable.h"
#include "objects/PropertyNamePool.h"

#include <cstdint>

namespace kit
{

class PropertyNameIndex
{
public:
    int32_t Count() const { return table_.Count(); }
    bool InPooledBlock() const { return table_.InPooledBlock(); }
    // -1 when absent.
    int32_t Find(int32_t parentId, PooledName name) const;
    // Keeps an existing id for the same key (and remembers that a duplicate was met); false only
    // when memory runs out.
    bool Insert(int32_t parentId, PooledName name, int32_t id);
    // Removes the key when it maps to the id; true when it did.
    bool Erase(int32_t parentId, PooledName name, int32_t id);
    // Whether an insertion ever met an existing key since the last Clear.
    bool SawDuplicate() const { return sawDuplicate_; }
    void Clear();
    // Changes whenever a key is added or removed, so callers may keep what they looked up.
    uint32_t Version() const { return version_; }

private:
    struct Slot
    {
        PooledName name;
        int32_t parentId;
        int32_t id; // -1: free
    };
    struct Traits
    {
        static bool IsEmpty(const Slot& slot) { return slot.id < 0; }
        static Slot Empty() { return Slot{nullptr, -1, -1}; }
        static uint64_t HashOf(const Slot& slot) { return Hash(slot.parentId, slot.name); }
    };

    static uint64_t Hash(int32_t parentId, PooledName name);
    Slot* FindSlot(int32_t parentId, PooledName name) const;

    FlatHashTable<Slot, Traits, SmallBlockPool::Arena::Objects> table_;
    uint32_t version_ = 0;
    // Last, so that the page holding the index can put a byte of its own in the tail padding.
    bool sawDuplicate_ = false;
};

} // namespace kit
