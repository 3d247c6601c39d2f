// The repairs a scene gets once a 7.x file is read: producer cameras and the camera switcher
// written as plain nodes move into the scene's camera settings, and older files' layered-texture
// alphas and spot-light angles move to where later files keep them.
#include "fileio/FieldFile.h"
#include "fileio/LayeredTextureAlphas.h"
#include "readers/fbx7/Fbx7ReaderImpl.h"
#include "scene/FbxCamera.h"
#include "scene/FbxCameraSwitcher.h"
#include "scene/FbxLight.h"
#include "scene/FbxScene.h"
#include "scene/LegacyCameraSettings.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace kit
{

namespace
{

// The angle an older file kept under another name, unless the light has its own value.
void CopyOlderAngle(FbxLight& light, const char* olderName, const PropertyRef& angle)
{
    const PropertyRef older = light.FindPropertyByPath(olderName, true);
    if (older.Exists() && !angle.IsValueOverridden())
        angle.CopyValueFrom(older);
}

} // namespace

void Fbx7ReaderImpl::TakeOverProducerCameras(FbxScene& scene)
{
    LegacyCameraSettings* settings = scene.CameraSettings();
    if (!settings)
        return;
    // The pass goes over the nodes in name order, but only parentless nodes with a camera or a
    // camera switcher do anything: ordering just those spares a scene of many nodes a sort of
    // all their names.
    std::vector<const NodeName*> names;
    for (const NodeName& entry : nodeNames_)
        if (!entry.node->ParentNode() &&
            (entry.node->CameraAttribute() || entry.node->CameraSwitcherAttribute()))
            names.push_back(&entry);
    std::stable_sort(names.begin(), names.end(),
                     [](const NodeName* a, const NodeName* b)
                     { return std::strcmp(a->name.ConstChars(), b->name.ConstChars()) < 0; });
    KitArray<FbxNode*> taken;
    // A switcher's first owner need not be the node that carried it here: the nodes destroyed
    // on the way are passed over, wherever they stand in the list.
    std::unordered_set<FbxNode*> dropped;
    for (const NodeName* entry : names)
    {
        FbxNode* node = entry->node;
        if (dropped.count(node) || node->ParentNode())
            continue;
        if (FbxCamera* camera = node->CameraAttribute())
        {
            if (settings->CopyIntoProducerCamera(node->ReadName(), camera))
                taken.Append(node);
        }
        else if (FbxCameraSwitcher* switcher = node->CameraSwitcherAttribute())
        {
            FbxNodeAttribute* previous = settings->CameraSwitcher();
            // Taking the same switcher again would destroy the node that carries it.
            if (previous == switcher)
                continue;
            if (FbxNode* owner = previous ? previous->OwnerNodeAt(0) : nullptr)
            {
                UnregisterObject(owner);
                dropped.insert(owner);
            }
            settings->WriteCameraSwitcher(switcher);
        }
    }
    for (int i = taken.Count() - 1; i >= 0; --i)
        if (dropped.insert(taken[i]).second)
        {
            UnregisterObject(taken[i]);
            taken[i]->DropObject(false);
        }
    std::erase_if(nodeNames_,
                  [&dropped](const NodeName& entry) { return dropped.count(entry.node); });
}

void Fbx7ReaderImpl::FixOldLayeredTextures(FbxScene& scene)
{
    int32_t major = 0;
    int32_t minor = 0;
    int32_t revision = 0;
    SplitFormatVersion(file_->FormatVersion(), major, minor, revision);
    if (major >= 7 && minor >= 2)
        return;
    CopyTextureAlphasToLayers(scene);
}

void Fbx7ReaderImpl::CopyOlderLightAngles(FbxScene& scene)
{
    KitArray<FbxLight*> lights;
    scene.CollectMembers(lights);
    for (int i = 0; i < lights.Count(); ++i)
    {
        CopyOlderAngle(*lights[i], "HotSpot", lights[i]->innerAngle);
        CopyOlderAngle(*lights[i], "Cone angle", lights[i]->outerAngle);
    }
}

} // namespace kit
