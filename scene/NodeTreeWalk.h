// The one walk over a node tree. A file decides how deep a tree is and may link nodes into
// loops, so the walk keeps its path on an explicit stack and enters each node once: any depth
// and any loop end. Nodes are met depth first, parent before children, children in index
// order; the child count is asked again at every step.
#pragma once

#include "foundation/KitArray.h"
#include "scene/FbxNode.h"
#include "scene/NodeMarks.h"

namespace kit
{

// What a walk does after a visit.
enum class NodeWalkStep
{
    kEnterChildren,
    kSkipChildren,
    kStop,
};

// Calls visit(node, depth) for the start node (depth 0) and every node below it that the walk
// enters; the visit's step says whether to go into the node's children, keep out of them, or
// end the walk. Returns the node whose visit ended it, or null.
template <class Visit> const FbxNode* WalkNodeTreeSteps(const FbxNode* start, Visit&& visit)
{
    if (!start)
        return nullptr;
    struct Step
    {
        const FbxNode* node;
        int nextChild;
    };
    // A node whose mark cannot be made is not entered: the walk could not tell it from a loop.
    NodeMarks entered;
    KitArray<Step> path;
    entered.Mark(start, 0);
    const NodeWalkStep first = visit(start, 0);
    if (first == NodeWalkStep::kStop)
        return start;
    if (first == NodeWalkStep::kSkipChildren)
        return nullptr;
    path.Append({start, 0});
    while (!path.IsEmpty())
    {
        Step& top = path.Last();
        const FbxNode* child = top.node->ChildAt(top.nextChild++);
        if (!child)
        {
            path.TakeLast();
            continue;
        }
        if (!entered.Mark(child, 0).second)
            continue;
        const NodeWalkStep step = visit(child, path.Count());
        if (step == NodeWalkStep::kStop)
            return child;
        if (step == NodeWalkStep::kEnterChildren)
            path.Append({child, 0});
    }
    return nullptr;
}

// Calls visit(node, depth) for the start node (depth 0) and every node below it; a visit that
// returns false ends the walk. Returns the node whose visit ended it, or null.
template <class Visit> const FbxNode* WalkNodeTree(const FbxNode* start, Visit&& visit)
{
    return WalkNodeTreeSteps(start,
                             [&visit](const FbxNode* node, int depth)
                             {
                                 return visit(node, depth) ? NodeWalkStep::kEnterChildren
                                                           : NodeWalkStep::kStop;
                             });
}

// The start node and every node below it, each once, in walk order.
inline void CollectSubtree(const FbxNode* start, KitArray<FbxNode*>& nodes)
{
    WalkNodeTree(start,
                 [&nodes](const FbxNode* node, int)
                 {
                     nodes.Append(const_cast<FbxNode*>(node));
                     return true;
                 });
}

} // namespace kit
