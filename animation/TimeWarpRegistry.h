// The process-wide table of time-warp channel nodes by id that a legacy reader installs while it
// reads its takes: the reading of a channel's "TimeWarpID" looks warps up here. The table stays
// its installer's; install it through TimeWarpRegistryScope, which takes it out again on every
// way out of the read, so the pointer never outlives the table.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/SortedPointerMap.h"

#include <cstdint>

namespace kit
{

class AnimCurveChannelNode;

using TimeWarpMap = SortedPointerMap<void*, AnimCurveChannelNode*>;

// The map key of a warp id.
inline void* TimeWarpKey(int32_t id)
{
    return reinterpret_cast<void*>(intptr_t(id));
}

// Installs the table (null takes it out).
void SetTimeWarpRegistry(const TimeWarpMap* map);
const TimeWarpMap* TimeWarpRegistry();
// The warp of the first entry with the id; null without table or entry.
AnimCurveChannelNode* TimeWarpOfId(int32_t id);
// The id of the first entry holding the node; false without table, node or entry.
bool IdOfTimeWarp(const AnimCurveChannelNode* node, int32_t& id);

// The time warps a reader read from a take's "TimeWarps" block, by id: the table holds each warp
// (channels that name a warp hold it too) and lets go of them when it goes, their links to each
// other cut first so that warps that warp each other go as well.
class TimeWarpTable
{
public:
    TimeWarpTable() = default;
    ~TimeWarpTable();
    TimeWarpTable(const TimeWarpTable&) = delete;
    TimeWarpTable& operator=(const TimeWarpTable&) = delete;

    // Takes the warp under the id (a later one of the same id is found first); false when
    // memory runs out, the warp then destroyed unless something else holds it.
    bool Add(int32_t id, AnimCurveChannelNode* warp);
    const TimeWarpMap& Map() const { return map_; }

private:
    TimeWarpMap map_;
    KitArray<AnimCurveChannelNode*> held_;
};

// Installs a table for its lifetime; whatever was installed before comes back after.
class TimeWarpRegistryScope
{
public:
    explicit TimeWarpRegistryScope(const TimeWarpMap* map) : previous_(TimeWarpRegistry())
    {
        SetTimeWarpRegistry(map);
    }
    ~TimeWarpRegistryScope() { SetTimeWarpRegistry(previous_); }
    TimeWarpRegistryScope(const TimeWarpRegistryScope&) = delete;
    TimeWarpRegistryScope& operator=(const TimeWarpRegistryScope&) = delete;

private:
    const TimeWarpMap* previous_;
};

} // namespace kit
