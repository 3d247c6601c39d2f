#include "animation/TimeWarpRegistry.h"

#include "animation/AnimCurveChannelNode.h"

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

TimeWarpTable::~TimeWarpTable()
{
    // Warps that warp each other hold each other: their content goes first, while the table's
    // holds keep every warp alive, then the holds.
    for (AnimCurveChannelNode* warp : held_)
        warp->ClearContent();
    for (AnimCurveChannelNode* warp : held_)
        AnimCurveChannelNode::Release(warp);
}

bool TimeWarpTable::Add(int32_t id, AnimCurveChannelNode* warp)
{
    if (!warp)
        return false;
    warp->Hold();
    if (held_.Append(warp) < 0)
    {
        AnimCurveChannelNode::Release(warp);
        return false;
    }
    if (!map_.Insert(TimeWarpKey(id), warp))
    {
        held_.TakeLast();
        AnimCurveChannelNode::Release(warp);
        return false;
    }
    return true;
}

} // namespace kit
