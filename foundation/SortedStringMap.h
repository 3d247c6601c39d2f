// A sorted table from NUL-terminated text keys to values, searched by binary search. Keys are
// private copies; by default they compare ignoring ASCII case. Equal keys may repeat: a new
// one goes before the equal keys already there, and which of them a look-up finds is not fixed.
#pragma once

#include "foundation/SortedTable.h"

namespace kit
{

// The keys' order: bytes compared as unsigned values, ASCII case ignored unless asked for.
constexpr int SortedKeyCompare(const char* a, const char* b, bool caseSensitive)
{
    for (;; ++a, ++b)
    {
        auto x = static_cast<unsigned char>(*a);
        auto y = static_cast<unsigned char>(*b);
        if (!caseSensitive)
        {
            x = x >= 'A' && x <= 'Z' ? x + ('a' - 'A') : x;
            y = y >= 'A' && y <= 'Z' ? y + ('a' - 'A') : y;
        }
        if (x != y)
            return x < y ? -1 : 1;
        if (!x)
            return 0;
    }
}

template <class V> class SortedStringMap : public SortedTable<char*, V>
{
    using Base = SortedTable<char*, V>;

public:
    explicit SortedStringMap(int blockSize = 20, bool caseSensitive = false)
        : Base(blockSize), caseSensitive_(caseSensitive)
    {
    }
    ~SortedStringMap() { RemoveAll(); }

    // Adds a copy of the key with the value at its sorted place; false when memory runs out.
    bool Insert(const char* key, const V& value)
    {
        key = key ? key : "";
        if (!this->RoomForOne())
            return false;
        char* copy = KitDuplicateText(key);
        if (!copy)
            return false;
        this->StoreAt(Find(key), copy, value);
        return true;
    }

    // The value of an entry with the key and its index, or V() and -1.
    V Lookup(const char* key, int* index = nullptr) const
    {
        int at = key ? Find(key) : this->count_;
        bool found = at < this->count_ && Compare(this->entries_[at].key, key) == 0;
        if (index)
            *index = found ? at : -1;
        return found ? this->entries_[at].value : V();
    }

    // Removes an entry of the key; true when one was found.
    bool Erase(const char* key)
    {
        int index;
        Lookup(key, &index);
        if (index < 0)
            return false;
        EraseAt(index);
        return true;
    }

    // The value and key at an index, or V() (and no key) for an index outside [0, count).
    V EntryAt(int index, const char** key = nullptr) const
    {
        if (index < 0 || index >= this->count_)
            return V();
        if (key)
            *key = this->entries_[index].key;
        return this->entries_[index].value;
    }
    // The pair of an entry with the key, or null.
    const typename Base::Pair* FindRaw(const char* key) const
    {
        int index;
        Lookup(key, &index);
        return index < 0 ? nullptr : this->entries_ + index;
    }
    // The index must be valid.
    V& ValueSlotAt(int index) { return this->entries_[index].value; }
    void EraseAt(int index)
    {
        KitFree(this->entries_[index].key);
        this->RemovePairAt(index);
    }

    void RemoveAll()
    {
        for (int i = 0; i < this->count_; ++i)
            KitFree(this->entries_[i].key);
        this->FreeEntries();
    }

private:
    int Compare(const char* a, const char* b) const
    {
        return SortedKeyCompare(a, b, caseSensitive_);
    }
    int Find(const char* key) const
    {
        return this->LowerBound([&](const char* entry) { return Compare(entry, key) < 0; });
    }

    bool caseSensitive_;
};

} // namespace kit
