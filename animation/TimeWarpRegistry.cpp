#include "animation/TimeWarpRegistry.h"

namespace kit
{

namespace
{
const TimeWarpMap* gRegistry = nullptr;
} // namespace

void SetTimeWarpRegistry(const TimeWarpMap* map)
{
    gRegistry = map;
}

const TimeWarpMap* TimeWarpRegistry()
{
    return gRegistry;
}

AnimCurveChannelNode* TimeWarpOfId(int32_t id)
{
    // Keys are ids widened from 32 bits, so the first entry in index order whose key reads as
    // the id is the first of the equal keys, which the map's own search finds.
    return gRegistry ? gRegistry->Lookup(TimeWarpKey(id)) : nullptr;
}

bool IdOfTimeWarp(const AnimCurveChannelNode* node, int32_t& id)
{
    if (!gRegistry || !node)
        return false;
    void* key = nullptr;
    for (int i = 0; i < gRegistry->Count(); ++i)
        if (gRegistry->EntryAt(i, &key) == node)
        {
            id = int32_t(intptr_t(key));
            return true;
        }
    return false;
}

} // namespace kit
