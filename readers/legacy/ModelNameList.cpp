/*
 * Keeps entries unsorted until Sorted is asked for. added_ gives each entry a reading order that
 * breaks ties between equal names.
 */
#include "readers/legacy/ModelNameList.h"

#include <algorithm>
#include <cstring>

namespace kit
{

void ModelNameList::Add(const char* name, FbxNode* node)
{
    // The counter rewinds only on Clear, never on Remove, so orders stay unique.
    entries_.push_back({KitString(name), node, added_++});
    sorted_ = false;
}

void ModelNameList::Remove(const std::unordered_set<const FbxNode*>& nodes)
{
    // Removal keeps the order of the remaining entries, so a sorted list stays sorted.
    if (!nodes.empty())
        std::erase_if(entries_, [&nodes](const Entry& entry) { return nodes.count(entry.node); });
}

void ModelNameList::Clear()
{
    entries_.clear();
    added_ = 0;
    sorted_ = true;
}

const std::vector<ModelNameList::Entry>& ModelNameList::Sorted()
{
    if (!sorted_)
    {
        std::sort(entries_.begin(), entries_.end(),
                  [](const Entry& a, const Entry& b)
                  {
                      int order = std::strcmp(a.name.ConstChars(), b.name.ConstChars());
                      // Equal names put the greater order first: "Cube" read with orders 3 and 7
                      // sorts 7, then 3.
                      return order != 0 ? order < 0 : a.order > b.order;
                  });
        sorted_ = true;
    }
    return entries_;
}

} // namespace kit
