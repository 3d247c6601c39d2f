// The camera switcher of a 7.x file: the top-level "Switcher" block, and after the read the
// translation of its camera indices from the file's list of camera names to the scene's cameras.
#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/PropertyAnimation.h"
#include "fileio/FieldFile.h"
#include "foundation/ProcessHashKey.h"
#include "readers/fbx7/Fbx7ReaderImpl.h"
#include "scene/FbxCamera.h"
#include "scene/FbxCameraSwitcher.h"
#include "scene/FbxScene.h"
#include "scene/LegacyCameraSettings.h"

#include <cmath>
#include <string_view>
#include <unordered_map>

namespace kit
{

namespace
{

// A camera answers to its own name, or to its node's when it has none.
const char* CameraName(const FbxCamera& camera)
{
    if (*camera.ReadName())
        return camera.ReadName();
    const FbxNode* node = camera.OwnerNodeAt(0);
    return node ? node->ReadName() : "";
}

// For each name of the switcher's list, the 1-based index of the scene's first camera of that
// name; -1 when none has it. Both lists come from the file: one look-up per name, no scan.
KitArray<int32_t> CameraIndexTable(const FbxScene& scene, const FbxCameraSwitcher& switcher)
{
    KitArray<FbxCamera*> cameras;
    scene.CollectMembers(cameras);
    std::unordered_map<std::string_view, int32_t, KeyedTextHash> firstByName;
    firstByName.reserve(size_t(cameras.Count()));
    for (int c = 0; c < cameras.Count(); ++c)
        firstByName.emplace(CameraName(*cameras[c]), c + 1);
    KitArray<int32_t> table;
    table.SetSize(switcher.CameraNameCount());
    for (int i = 0; i < table.Count(); ++i)
    {
        auto found = firstByName.find(switcher.CameraNameAt(i));
        table[i] = found == firstByName.end() ? -1 : found->second;
    }
    return table;
}

// The scene's index for a file index; false when the file index names no known camera.
bool Translate(const KitArray<int32_t>& table, double value, int32_t& translated)
{
    // Compared as a double: a file value far outside int range must not overflow the cast.
    if (!(value >= 1.0 && value <= double(table.Count())))
        return false;
    translated = table[int(value) - 1];
    return translated != -1;
}

} // namespace

void Fbx7ReaderImpl::ReadCameraSwitcher(FbxScene& scene)
{
    LegacyCameraSettings* settings = scene.CameraSettings();
    auto* switcher = ObjectAs<FbxCameraSwitcher>(settings ? settings->CameraSwitcher() : nullptr);
    FieldFile& file = *file_;
    if (!switcher || !file.SelectField("Switcher"))
        return;
    if (file.EnterChildren())
    {
        ReadCameraSwitcherFields(*switcher);
        file.LeaveChildren();
    }
    file.ReleaseField();
}

void Fbx7ReaderImpl::ResolveSwitcherCameras(FbxScene& scene)
{
    LegacyCameraSettings* settings = scene.CameraSettings();
    FbxNodeAttribute* held = settings ? settings->CameraSwitcher() : nullptr;
    FbxNode* owner = held ? held->OwnerNodeAt(0) : nullptr;
    FbxCameraSwitcher* switcher = owner ? owner->CameraSwitcherAttribute() : nullptr;
    if (!switcher || switcher->CameraNameCount() == 0)
        return;
    const KitArray<int32_t> table = CameraIndexTable(scene, *switcher);
    KitArray<FbxAnimStack*> stacks;
    scene.CollectMembers(stacks);
    for (int s = 0; s < stacks.Count(); ++s)
        for (int l = 0, layers = stacks[s]->LayerCount(); l < layers; ++l)
        {
            FbxAnimCurveNode* node = PropertyAnimation::CurveNodeInLayer(
                switcher->cameraIndex, stacks[s]->LayerAt(l), false);
            if (!node)
                continue;
            int32_t translated = 0;
            if (Translate(table, std::trunc(node->ChannelValueAt(0, 0.0f)), translated))
                node->WriteChannelValue(0, translated);
            FbxAnimCurve* curve = node->CurveOnChannelProperty(0, 0);
            for (int k = 0, keys = curve ? curve->KeyTotal() : 0; k < keys; ++k)
                if (Translate(table, std::trunc(curve->ValueOfKey(k)), translated))
                    curve->SetValueOfKey(k, float(translated));
        }
}

} // namespace kit
