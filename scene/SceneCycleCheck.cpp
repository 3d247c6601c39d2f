#include "scene/SceneCycleCheck.h"

#include "foundation/KitArray.h"
#include "foundation/KitMemory.h"
#include "scene/FbxScene.h"

#include <functional>
#include <unordered_map>

namespace kit
{

bool SceneCycleCheck::FindCycle() const
{
    const FbxNode* root = scene_ ? scene_->RootNodeOf() : nullptr;
    if (!root)
        return false;

    // A node is on the current path until all its children are done; a file decides how deep
    // the path gets, so it lives on an explicit stack.
    enum State : char
    {
        kOnPath,
        kFinished
    };
    std::unordered_map<const FbxNode*, State, std::hash<const FbxNode*>,
                       std::equal_to<const FbxNode*>,
                       KitAllocator<std::pair<const FbxNode* const, State>>>
        states;
    struct Step
    {
        const FbxNode* node;
        int nextChild;
    };
    KitArray<Step> path;
    states.emplace(root, kOnPath);
    path.Append({root, 0});
    bool cycle = false;
    while (!path.IsEmpty() && !cycle)
    {
        Step& top = path.Last();
        const FbxNode* child = top.node->ChildAt(top.nextChild++);
        if (!child)
        {
            states[top.node] = kFinished;
            path.TakeLast();
            continue;
        }
        auto [entry, entered] = states.emplace(child, kOnPath);
        if (!entered)
        {
            cycle = entry->second == kOnPath;
            continue;
        }
        path.Append({child, 0});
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
    std::unordered_map<const FbxNode*, int, std::hash<const FbxNode*>,
                       std::equal_to<const FbxNode*>,
                       KitAllocator<std::pair<const FbxNode* const, int>>>
        walkOf;
    for (int walk = 0, count = scene_->CountNodes(); walk < count; ++walk)
    {
        const FbxNode* node = scene_->NodeAt(walk);
        while (node && walkOf.emplace(node, walk).second)
            node = node->ParentNode();
        if (node && walkOf[node] == walk)
            return true;
    }
    return false;
}

} // namespace kit
