// The process-wide table of time-warp channel nodes by id that a legacy reader installs while it
// reads its takes: the reading of a channel's "TimeWarpID" looks warps up here. The table stays
// its installer's; install it through TimeWarpRegistryScope, which takes it out again on every
// way out of the read, so the pointer never outlives the table.
#pragma once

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
