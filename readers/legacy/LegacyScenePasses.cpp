/*
 * Passes run over a scene after a legacy read. They fold camera nodes named after producer cameras
 * into the scene's camera settings, index a node tree by name, copy older light-angle properties,
 * and renumber the camera switcher's animated index to scene camera positions. Each pass works
 * directly on the scene's camera settings, lights or animation stacks and keeps no state between
 * calls. Folding destroys nodes, so the caller's forget is told of each node before it goes, and
 * the name list is trimmed only after the walk.
 */
#include "readers/legacy/LegacyScenePasses.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/PropertyAnimation.h"
#include "objects/ObjectCast.h"
#include "readers/legacy/ModelNameList.h"
#include "scene/FbxCamera.h"
#include "scene/FbxCameraSwitcher.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"
#include "scene/LegacyCameraSettings.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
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
    // Camera nodes whose camera was taken are destroyed only after the walk, so the sorted entries
    // stay valid while the loop runs.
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
            // Only a node whose camera the settings accepted is queued for destruction; any other
            // stays an ordinary camera node.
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
                // Marking the owner makes the walk skip it if it comes later, and keeps the last
                // loop from destroying it a second time.
                dropped.insert(owner);
            }
            settings->WriteCameraSwitcher(switcher);
        }
    }
    // Nodes are destroyed in reverse order of taking. The insert's result is false for a node
    // already dropped as a former switcher owner, so no node is forgotten or destroyed twice.
    for (size_t i = taken.size(); i > 0; --i)
        if (dropped.insert(taken[i - 1]).second)
        {
            forget(taken[i - 1]);
            taken[i - 1]->DropObject(false);
        }
    // At this point dropped holds both the taken nodes and the former switcher owners, so the list
    // loses every destroyed node in one call.
    nodes.Remove(dropped);
}

std::unordered_map<std::string, FbxNode*> NodesBelowByName(FbxNode* root)
{
    std::unordered_map<std::string, FbxNode*> byName;
    std::vector<FbxNode*> pending;
    // Children are pushed last to first so the first child pops first, which gives the order of a
    // recursive depth-first walk.
    for (int i = root ? root->CountChildren() : 0; i > 0; --i)
        pending.push_back(root->ChildAt(i - 1));
    while (!pending.empty())
    {
        FbxNode* node = pending.back();
        pending.pop_back();
        // emplace leaves an existing entry alone, so a later node with the same name is ignored.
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
        // A light without the older property keeps its current angle.
        if (hotSpot.Exists())
            light->innerAngle.CopyValueFrom(hotSpot);
        const PropertyRef cone = light->LookupProperty("Cone angle", true);
        if (cone.Exists())
            light->outerAngle.CopyValueFrom(cone);
    }
}

void RemapCameraSwitcherIndices(FbxScene& scene, SwitcherIndexPlaces places)
{
    LegacyCameraSettings* settings = scene.CameraSettings();
    FbxCameraSwitcher* switcher =
        settings ? ObjectCast<FbxCameraSwitcher>(settings->CameraSwitcher()) : nullptr;
    const int names = switcher ? switcher->CameraNameCount() : 0;
    // With no switcher, or a switcher with no names, there is nothing to remap.
    if (names <= 0)
        return;
    // The file's 1-based index k names camera k of the switcher's list; it becomes the 1-based
    // position of the scene camera of that name (or of the node of a camera without name).
    KitArray<FbxCamera*> cameras;
    scene.CollectMembers(cameras);
    std::unordered_map<std::string, int> positionByName;
    for (int i = 0; i < cameras.Count(); ++i)
    {
        const char* name = cameras[i]->ReadName();
        FbxNode* owner = cameras[i]->OwnerNodeAt(0);
        if (!*name && owner)
            name = owner->ReadName();
        // Positions follow the order the scene collects its cameras: with cameras A, B and C, B
        // gets 2. emplace keeps the first camera of a repeated name.
        positionByName.emplace(name, i + 1);
    }
    // table[k] holds the scene position for file index k, or -1 when the name matches no scene
    // camera. Slot 0 is never used. For example, switcher names [C, A] with scene cameras A, B, C
    // give the table {-1, 3, 1}.
    std::vector<int> table(size_t(names) + 1, -1);
    for (int k = 1; k <= names; ++k)
    {
        auto found = positionByName.find(switcher->CameraNameAt(k - 1));
        if (found != positionByName.end())
            table[size_t(k)] = found->second;
    }
    auto remap = [&](float value)
    {
        // The value is truncated, so 2.7 reads as index 2. An index out of range or without a
        // match returns the original value, fraction included.
        const double index = std::trunc(double(value));
        if (!(index >= 1 && index <= names) || table[size_t(index)] == -1)
            return value;
        return float(table[size_t(index)]);
    };
    const bool everyLayer = places == SwitcherIndexPlaces::kEveryLayerCurveNode;
    KitArray<FbxAnimStack*> stacks;
    scene.CollectMembers(stacks);
    for (FbxAnimStack* stack : stacks)
    {
        // In 5.x files only layer 0 of each stack is visited; a stack without layers is skipped in
        // either layout.
        const int layers = everyLayer ? stack->LayerCount() : std::min(stack->LayerCount(), 1);
        for (int l = 0; l < layers; ++l)
        {
            FbxAnimCurveNode* node = PropertyAnimation::CurveNodeInLayer(switcher->cameraIndex,
                                                                         stack->LayerAt(l), false);
            if (!node)
                continue;
            // The keys live on channel 0's first curve, which may be absent; then only the channel
            // value can change.
            FbxAnimCurve* curve = node->CurveOnChannelProperty(0, 0);
            if (everyLayer)
            {
                // Written only when remapped: an index naming no camera keeps its exact value.
                const float value = node->ChannelValueAt(0, 0.0f);
                if (remap(value) != value)
                    node->WriteChannelValue(0, remap(value));
            }
            else if (curve)
                curve->SetDefaultValueOf(remap(curve->DefaultValueOf(0)), 0);
            // In both layouts every key goes through the same table.
            for (int i = 0, count = curve ? curve->KeyTotal() : 0; i < count; ++i)
                curve->SetValueOfKey(i, remap(curve->ValueOfKey(i)));
        }
    }
}

} // namespace kit
