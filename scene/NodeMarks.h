// A mark per node met, in one flat table: the walks over a node tree meet each node a few times
// and must not pay a heap block per node for it.
#pragma once

#include "foundation/FlatHashTable.h"
#include "scene/FbxNode.h"

#include <cstdint>
#include <utility>

namespace kit
{

class NodeMarks
{
public:
    // The node's mark, made with the given value when the node has none; null when the table
    // cannot grow. The second is true for a mark made now.
    std::pair<int*, bool> Mark(const FbxNode* node, int value)
    {
        const uint64_t hash = Traits::HashOf({node, 0});
        const int32_t before = table_.Count();
        Slot* slot = table_.FindOrInsert(hash, {node, value},
                                         [node](const Slot& held) { return held.node == node; });
        return {slot ? &slot->mark : nullptr, table_.Count() != before};
    }

private:
    struct Slot
    {
        const FbxNode* node;
        int mark;
    };
    struct Traits
    {
        static bool IsEmpty(const Slot& slot) { return slot.node == nullptr; }
        static Slot Empty() { return {}; }
        static uint64_t HashOf(const Slot& slot)
        {
            return (uint64_t(reinterpret_cast<uintptr_t>(slot.node)) * 0x9e3779b97f4a7c15ull) >> 32;
        }
    };
    FlatHashTable<Slot, Traits, SmallBlockPool::Arena::Heap> table_;
};

} // namespace kit
