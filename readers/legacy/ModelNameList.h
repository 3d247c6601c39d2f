// The nodes that a read made from "Model" records, by name without prefix, for the walks after
// the read: names compare case-sensitively, and a walk sees them sorted, equal names the last
// read first. A file may hold a hundred thousand models, so entries are appended and sorted
// once when first walked rather than inserted in order.
#pragma once

#include "foundation/KitString.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace kit
{

class FbxNode;

class ModelNameList
{
public:
    struct Entry
    {
        KitString name;
        FbxNode* node;
        // Reading order, which orders equal names.
        int64_t order;
    };

    void Add(const char* name, FbxNode* node);
    // Forgets every entry of these nodes, in one pass.
    void Remove(const std::unordered_set<const FbxNode*>& nodes);
    void Clear();
    int Count() const { return int(entries_.size()); }
    const std::vector<Entry>& Sorted();

private:
    std::vector<Entry> entries_;
    int64_t added_ = 0;
    bool sorted_ = true;
};

} // namespace kit
