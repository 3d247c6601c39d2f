// The temporary index of a page's properties by (parent id, pooled name), kept only while a run of
// look-ups by name is open. Names are pooled, so a pointer stands for the exact bytes. Of siblings
// sharing a name the first inserted is kept, as a scan in id order would find it.
#pragma once

#include "objects/PropertyNamePool.h"

#include <cstdint>

namespace kit
{

class PropertyNameIndex
{
public:
    PropertyNameIndex() = default;
    PropertyNameIndex(const PropertyNameIndex&) = delete;
    PropertyNameIndex& operator=(const PropertyNameIndex&) = delete;
    ~PropertyNameIndex() { Clear(); }

    int32_t Count() const { return count_; }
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

private:
    struct Slot
    {
        PooledName name;
        int32_t parentId;
        int32_t id; // -1: free
    };

    static uint64_t Hash(int32_t parentId, PooledName name);
    bool Grow();

    Slot* slots_ = nullptr;
    uint32_t mask_ = 0;
    int32_t count_ = 0;
    bool sawDuplicate_ = false;
};

} // namespace kit
