// The scene-wide settings blocks of 5.x files: ambient light, fog, shadow planes, the default
// camera and viewing mode, the time settings with their markers, and the producer cameras of
// older files. They stand inside "Version5" in 5.8 and later files, at the top level before.
// The blocks 6.x files have too are read by the shared readers, under the 5.x rules.
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FieldFile.h"
#include "objects/ObjectCast.h"
#include "readers/legacy/LegacySettingsBlocks.h"
#include "scene/FbxCamera.h"
#include "scene/FbxGlobalSettings.h"
#include "scene/FbxScene.h"
#include "scene/LegacyCameraSettings.h"

#include <cstring>

namespace kit
{

namespace
{

// A camera name as files write it: without its type prefix, and without the "Model::" that some
// files put before a producer camera's name.
KitString ReducedCameraName(const char* name)
{
    return Fbx5Reader::StripProducerNamePrefix(StripNamePrefix(name).ConstChars());
}

} // namespace

void Fbx5Reader::ReadSceneSettingsBlocks(FbxScene& scene)
{
    FieldFile& file = *file_;
    if (IsOldLayout())
    {
        LegacySettingsBlocks::ReadLighting(file, scene, LegacySettingsBlocks::kFbx5Rules);
        ReadRendererSettingsAndCameras(scene);
        return;
    }
    if (!file.SelectField("Version5"))
        return;
    if (file.EnterChildren())
    {
        LegacySettingsBlocks::ReadLighting(file, scene, LegacySettingsBlocks::kFbx5Rules);
        LegacySettingsBlocks::ReadTimeSettings(file, scene, LegacySettingsBlocks::kFbx5Rules);
        LegacySettingsBlocks::ReadRendererSetting(file, scene, &StripProducerNamePrefix);
        file.LeaveChildren();
    }
    file.ReleaseField();
}

void Fbx5Reader::ReadRendererSettingsAndCameras(FbxScene& scene)
{
    FieldFile& file = *file_;
    LegacyCameraSettings* cameras = scene.CameraSettings();
    if (!cameras)
        return;
    cameras->ResetProducerCameras();
    LegacySettingsBlocks::InRecord(
        file, "RendererSetting",
        [&]
        {
            KitString fallback = cameras->DefaultCameraName();
            KitString name =
                ReducedCameraName(file.StringOf("DefaultCamera", fallback.ConstChars()));
            cameras->WriteDefaultCamera(name.ConstChars());
            cameras->WriteViewingMode(file.IntOf("DefaultViewingMode", cameras->ViewingModeOf()));
        });
    LegacySettingsBlocks::InRecord(
        file, "Settings",
        [&]
        {
            using Producer = LegacyCameraSettings;
            static constexpr Producer::ProducerCamera kCameras[] = {
                Producer::kPerspective, Producer::kTop,   Producer::kBottom, Producer::kFront,
                Producer::kBack,        Producer::kRight, Producer::kLeft};
            for (int i = 0, count = file.RecordCountOf("Camera"); i < count; ++i)
            {
                if (!file.SelectField("Camera"))
                    break;
                KitString name = ReducedCameraName(file.NextString());
                if (file.EnterChildren())
                {
                    for (Producer::ProducerCamera which : kCameras)
                        if (name == Producer::ProducerCameraName(which))
                        {
                            if (FbxCamera* camera =
                                    ObjectCast<FbxCamera>(cameras->ProducerCameraOf(which)))
                                ReadCamera(*camera);
                            break;
                        }
                    file.LeaveChildren();
                }
                file.ReleaseField();
            }
            if (FbxGlobalSettings* settings = scene.GlobalSettingsOf())
                LegacySettingsBlocks::ReadTimeFields(file, *settings,
                                                     LegacySettingsBlocks::kFbx5Rules);
        });
}

} // namespace kit
