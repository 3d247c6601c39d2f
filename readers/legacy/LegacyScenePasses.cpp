#include "readers/legacy/LegacyScenePasses.h"

#include "readers/legacy/ModelNameList.h"
#include "scene/FbxCamera.h"
#include "scene/FbxCameraSwitcher.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"
#include "scene/LegacyCameraSettings.h"

#include <unordered_set>
#include <vector>

namespace kit
{

void FoldProducerCameraNodes(FbxScene& scene, ModelNameList& nodes,
                             const std::function<void(FbxNode*)>& forget)
{
    LegacyCameraSettings* settings = scene.CameraSettings();
    if (!settings)
        return;
    std::vector<FbxNode*> taken;
    // The nodes destroyed on the way: the walk passes over them, wherever they stand in it.
    std::unordered_set<const FbxNode*> dropped;
    for (const ModelNameList::Entry& entry : nodes.Sorted())
    {
        FbxNode* node = entry.node;
        if (dropped.count(node))
            continue;
        if (FbxCamera* camera = node->CameraAttribute())
        {
            if (settings->CopyIntoProducerCamera(node->ReadName(), camera))
                taken.push_back(node);
        }
        else if (FbxCameraSwitcher* switcher = node->CameraSwitcherAttribute())
        {
            FbxNodeAttribute* previous = settings->CameraSwitcher();
            // Taking the same switcher again would destroy the node that carries it.
            if (previous == switcher)
                continue;
            // The settings destroy the previous switcher's node.
            if (FbxNode* owner = previous ? previous->OwnerNodeAt(0) : nullptr)
            {
                forget(owner);
                dropped.insert(owner);
            }
            settings->WriteCameraSwitcher(switcher);
        }
    }
    for (size_t i = taken.size(); i > 0; --i)
        if (dropped.insert(taken[i - 1]).second)
        {
            forget(taken[i - 1]);
            taken[i - 1]->DropObject(false);
        }
    nodes.Remove(dropped);
}

std::unordered_map<std::string, FbxNode*> NodesBelowByName(FbxNode* root)
{
    std::unordered_map<std::string, FbxNode*> byName;
    std::vector<FbxNode*> pending;
    for (int i = root ? root->CountChildren() : 0; i > 0; --i)
        pending.push_back(root->ChildAt(i - 1));
    while (!pending.empty())
    {
        FbxNode* node = pending.back();
        pending.pop_back();
        byName.emplace(node->ReadName(), node);
        for (int i = node->CountChildren(); i > 0; --i)
            pending.push_back(node->ChildAt(i - 1));
    }
    return byName;
}

void CopyOlderLightAngles(FbxScene& scene)
{
    KitArray<FbxLight*> lights;
    scene.CollectMembers(lights);
    for (FbxLight* light : lights)
    {
        const PropertyRef hotSpot = light->LookupProperty("HotSpot", true);
        if (hotSpot.Exists())
            light->innerAngle.CopyValueFrom(hotSpot);
        const PropertyRef cone = light->LookupProperty("Cone angle", true);
        if (cone.Exists())
            light->outerAngle.CopyValueFrom(cone);
    }
}

} // namespace kit
