#include "scene/SceneCycleCheck.h"

#include "foundation/KitArray.h"
#include "objects/ConnectionHolder.h"
#include "scene/FbxScene.h"
#include "scene/NodeMarks.h"

#include <utility>

namespace kit
{

bool SceneCycleCheck::FindCycle() const
{
    const FbxNode* root = scene_ ? scene_->RootNodeOf() : nullptr;
    if (!root)
        return false;

    // A node is on the current path until all its children are done; a file decides how deep
    // the path gets, so it lives on an explicit stack.
    enum State : int
    {
        kOnPath,
        kFinished
    };
    // A check whose marks cannot grow cannot vouch for the scene and reports a cycle.
    NodeMarks states;
    struct Step
    {
        const FbxNode* node;
        const ConnectionEnd* end;
        int nextLink;
    };
    KitArray<Step> path;
    states.Mark(root, kOnPath);
    path.Append({root, root->RootProperty().End(), 0});
    bool cycle = false;
    while (!path.IsEmpty() && !cycle)
    {
        Step& top = path.Last();
        if (!top.end || top.nextLink >= top.end->SourceCount())
        {
            if (int* state = states.Mark(top.node, kFinished).first)
                *state = kFinished;
            path.TakeLast();
            continue;
        }
        const FbxNode* child = FbxNode::OfLinkEnd(top.end->SourceAt(top.nextLink++));
        if (!child)
            continue;
        auto [state, entered] = states.Mark(child, kOnPath);
        if (!state || !entered)
        {
            cycle = !state || *state == kOnPath;
            continue;
        }
        path.Append({child, child->RootProperty().End(), 0});
    }
    if (cycle && status_)
        status_->SetFormatted(KitStatus::MalformedScene, "Cycle(s) detected in the scene graph");
    return cycle;
}

bool SceneCycleCheck::IsAcyclicWithLooseNodes() const
{
    if (FindCycle())
        return false;
    if (!scene_ || !FindParentLoop())
        return true;
    if (status_)
        status_->SetFormatted(KitStatus::MalformedScene, "Cycle(s) detected in the scene graph");
    return false;
}

bool SceneCycleCheck::FindParentLoop() const
{
    // Each node remembers the first walk that met it: a walk meeting its own mark again went
    // round a loop, one meeting an older mark joins a chain already followed.
    NodeMarks walkOf;
    const ConnectionEnd* members = scene_->RootProperty().End();
    for (int walk = 0, count = members ? members->SourceCount() : 0; walk < count; ++walk)
    {
        const FbxNode* node = FbxNode::OfLinkEnd(members->SourceAt(walk));
        while (node)
        {
            auto [mark, made] = walkOf.Mark(node, walk);
            if (!mark || (!made && *mark == walk))
                return true;
            if (!made)
                break;
            node = FbxNode::FirstDestinationNode(node->RootProperty().End());
        }
    }
    return false;
}

} // namespace kit
