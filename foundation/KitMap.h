// Ordered maps keyed by an object pointer (unsigned address order) or a signed 32-bit integer.
// Insert finds the entry of a key or makes it; the map owns its entries but never what pointer
// keys or values refer to. Entry pointers stay valid until their entry is erased.
#pragma once

#include "foundation/KitMemory.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace kit
{

template <class K, class V> class KitMap
{
    using Tree = std::map<K, V, std::less<K>, KitAllocator<std::pair<const K, V>>>;

public:
    using Entry = std::pair<const K, V>;

    // Returns (entry, true) after inserting the key with the value, or (entry, false) for a
    // present key, whose value is left unchanged.
    std::pair<Entry*, bool> Insert(const K& key, const V& value = V())
    {
        auto [place, inserted] = tree_.try_emplace(key, value);
        return {&*place, inserted};
    }
    Entry* Lookup(const K& key)
    {
        auto found = tree_.find(key);
        return found == tree_.end() ? nullptr : &*found;
    }
    const Entry* Lookup(const K& key) const { return const_cast<KitMap*>(this)->Lookup(key); }
    bool Erase(const K& key) { return tree_.erase(key) != 0; }
    // Removes an entry of this map (from Insert or Lookup); null does nothing.
    void EraseNode(const Entry* entry)
    {
        if (entry)
            tree_.erase(entry->first);
    }
    void Clear() { tree_.clear(); }
    void Destroy() { Clear(); }
    int Count() const { return int(tree_.size()); }

    auto begin() { return tree_.begin(); }
    auto end() { return tree_.end(); }
    auto begin() const { return tree_.begin(); }
    auto end() const { return tree_.end(); }

private:
    Tree tree_;
};

template <class V> using KitIntMap = KitMap<int32_t, V>;

} // namespace kit
