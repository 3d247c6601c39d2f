// Ordered map from text keys (unique, unsigned byte order) to values, typically pointers. The map
// owns its keys and entries but never what pointer values refer to. Entry pointers stay valid
// until their entry is erased.
#pragma once

#include "foundation/KitMemory.h"
#include "foundation/KitString.h"

#include <cstring>
#include <map>
#include <utility>

namespace kit
{

template <class V> class KitStringMap
{
    struct Less
    {
        using is_transparent = void;
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };
    using Tree = std::map<KitString, V, Less, KitAllocator<std::pair<const KitString, V>>>;

public:
    using Entry = std::pair<const KitString, V>;

    // Inserts a copy of the key with the value and returns (entry, true); a present key returns
    // its entry and false and keeps the stored value. A null key counts as "".
    std::pair<Entry*, bool> Put(const char* key, const V& value)
    {
        key = key ? key : "";
        auto place = tree_.lower_bound(key);
        if (place != tree_.end() && std::strcmp(place->first, key) == 0)
            return {&*place, false};
        return {&*tree_.emplace_hint(place, KitString(key), value), true};
    }

    Entry* Find(const char* key)
    {
        auto found = tree_.find(key ? key : "");
        return found == tree_.end() ? nullptr : &*found;
    }
    const Entry* Find(const char* key) const { return const_cast<KitStringMap*>(this)->Find(key); }

    // True when the key was present; a null key erases nothing.
    bool Erase(const char* key)
    {
        if (!key)
            return false;
        auto found = tree_.find(key);
        if (found == tree_.end())
            return false;
        tree_.erase(found);
        return true;
    }
    void EraseAll() { tree_.clear(); }

    // The entry with the smallest key, and the next one in key order; null at the end.
    Entry* First() { return tree_.empty() ? nullptr : &*tree_.begin(); }
    Entry* Next(const Entry* entry)
    {
        if (!entry)
            return nullptr;
        auto next = tree_.upper_bound(entry->first.ConstChars());
        return next == tree_.end() ? nullptr : &*next;
    }
    // The first entry in key order whose value equals the given one.
    Entry* FindByValue(const V& value)
    {
        for (Entry& entry : tree_)
            if (entry.second == value)
                return &entry;
        return nullptr;
    }

    int Count() const { return int(tree_.size()); }
    static V ValueOf(const Entry* entry) { return entry ? entry->second : V(); }

    auto begin() { return tree_.begin(); }
    auto end() { return tree_.end(); }
    auto begin() const { return tree_.begin(); }
    auto end() const { return tree_.end(); }

private:
    Tree tree_;
};

} // namespace kit
