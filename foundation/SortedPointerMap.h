// A sorted table from pointer keys (unsigned address order) to pointer values, searched by
// binary search and grown by blocks. Equal keys may repeat: a new one goes before the equal keys
// already there. The map never owns what keys or values point at.
#pragma once

#include "foundation/SortedTable.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace kit
{

template <class K = void*, class V = void*> class SortedPointerMap : public SortedTable<K, V>
{
    static_assert(std::is_pointer_v<K> && std::is_pointer_v<V>);
    using Base = SortedTable<K, V>;

public:
    explicit SortedPointerMap(int blockSize = 20) : Base(blockSize) {}
    SortedPointerMap(const SortedPointerMap& other) : Base(other.blockSize_) { Assign(other); }
    SortedPointerMap& operator=(const SortedPointerMap& other) { return Assign(other); }
    // A copy of the other's entries, block count and block size; assigning a map to itself does
    // nothing.
    SortedPointerMap& Assign(const SortedPointerMap& other)
    {
        if (this != &other)
            this->CopyPairs(other);
        return *this;
    }

    // Adds the pair at its sorted place; false only when memory runs out.
    bool Insert(K key, V value)
    {
        if (!this->RoomForOne())
            return false;
        this->StoreAt(Find(key), key, value);
        return true;
    }

    // The value of an entry with the key and its index, or null and -1.
    V Lookup(K key, int* index = nullptr) const
    {
        int at = Find(key);
        bool found = at < this->count_ && this->entries_[at].key == key;
        if (index)
            *index = found ? at : -1;
        return found ? this->entries_[at].value : nullptr;
    }
    // The pair of an entry with the key, or null.
    const typename Base::Pair* FindRaw(K key) const
    {
        int index;
        Lookup(key, &index);
        return index < 0 ? nullptr : this->entries_ + index;
    }
    bool Erase(K key)
    {
        int index;
        Lookup(key, &index);
        return index >= 0 && EraseAt(index);
    }
    // The value and key at an index, or null for an index outside [0, count).
    V EntryAt(int index, K* key = nullptr) const
    {
        if (index < 0 || index >= this->count_)
            return nullptr;
        if (key)
            *key = this->entries_[index].key;
        return this->entries_[index].value;
    }
    bool EraseAt(int index)
    {
        if (index < 0 || index >= this->count_)
            return false;
        this->RemovePairAt(index);
        return true;
    }
    // Replaces the value of a present key; false when absent.
    bool SetValue(K key, V value)
    {
        int index;
        Lookup(key, &index);
        if (index < 0)
            return false;
        this->entries_[index].value = value;
        return true;
    }
    // Removes every entry holding the value; true when any.
    bool EraseValue(V value)
    {
        int kept = 0;
        for (int i = 0; i < this->count_; ++i)
            if (this->entries_[i].value != value)
                this->entries_[kept++] = this->entries_[i];
        bool any = kept != this->count_;
        this->count_ = kept;
        return any;
    }
    // Swaps key and value in every entry, then restores the key order.
    void Invert() requires std::is_convertible_v<K, V> && std::is_convertible_v<V, K>
    {
        for (int i = 0; i < this->count_; ++i)
        {
            K key = this->entries_[i].key;
            this->entries_[i].key = this->entries_[i].value;
            this->entries_[i].value = V(key);
        }
        std::sort(this->entries_, this->entries_ + this->count_,
                  [](const typename Base::Pair& a, const typename Base::Pair& b)
                  { return uintptr_t(a.key) < uintptr_t(b.key); });
    }
    void RemoveAll() { this->FreeEntries(); }

private:
    int Find(K key) const
    {
        return this->LowerBound([key](K entry) { return uintptr_t(entry) < uintptr_t(key); });
    }
};

} // namespace kit
