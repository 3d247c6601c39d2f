// The scene-wide settings blocks of 5.x files: ambient light, fog, shadow planes, the default
// camera and viewing mode, the time settings with their markers, and the producer cameras of
// older files. They stand inside "Version5" in 5.8 and later files, at the top level before.
// Each reader leaves the cursor where it found it; a missing block changes nothing.
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FieldFile.h"
#include "foundation/Color4d.h"
#include "foundation/TimeMode.h"
#include "objects/ObjectCast.h"
#include "scene/FbxCamera.h"
#include "scene/FbxGlobalSettings.h"
#include "scene/FbxScene.h"
#include "scene/LegacyCameraSettings.h"
#include "scene/LegacyLightSettings.h"

#include <algorithm>
#include <cstring>

namespace kit
{

namespace
{

// Runs read inside the next record of the name at the cursor, when it exists and opens.
template <class Read> void InRecord(FieldFile& file, const char* name, Read read)
{
    if (!file.SelectField(name))
        return;
    if (file.EnterChildren())
    {
        read();
        file.LeaveChildren();
    }
    file.ReleaseField();
}

// A camera name as files write it: without its type prefix, and without the "Model::" that some
// files put before a producer camera's name.
KitString ReducedCameraName(const char* name)
{
    return Fbx5Reader::StripProducerNamePrefix(StripNamePrefix(name).ConstChars());
}

// Time mode, protocol, snapping and markers, at the cursor.
void ReadTimeFields(FieldFile& file, FbxGlobalSettings& settings)
{
    KitString rate(file.StringOf("FrameRate", "0.0"));
    int32_t mode = rate == "0.0"
                       ? int32_t(TimeModeFromLegacyCode(file.IntOf("TimeMode", settings.TimeModeOf())))
                       : int32_t(TimeModeFromName(rate.ConstChars()));
    settings.WriteTimeMode(mode);
    settings.WriteTimeProtocol(file.IntOf("TimeFormat", settings.TimeProtocolOf()));
    settings.WriteSnapOnFrameMode(file.IntOf("SnapOnFrames", settings.SnapOnFrameModeOf()));
    const int markers = file.RecordCountOf("TimeMarker");
    settings.ClearTimeMarkers();
    for (int i = 0; i < markers; ++i)
    {
        if (file.SelectField("TimeMarker"))
        {
            SceneTimeMarker marker;
            marker.name = StripNamePrefix(file.NextString());
            if (file.EnterChildren())
            {
                marker.time = file.TimeOf("Time");
                marker.loop = file.IntOf("Loop", marker.loop ? 1 : 0) != 0;
                file.LeaveChildren();
                settings.AppendTimeMarker(marker);
            }
            file.ReleaseField();
        }
        // Each pass reads the next "ReferenceTimeIndex", against the markers read so far.
        if (settings.CountTimeMarkers() > 0)
            settings.WriteCurrentTimeMarker(
                file.IntOf("ReferenceTimeIndex", settings.CurrentTimeMarkerOf()));
    }
}

} // namespace

void Fbx5Reader::ReadAmbientRenderSettings(FbxScene& scene)
{
    FieldFile& file = *file_;
    if (!file.SelectField("AmbientRenderSettings"))
        return;
    double4 colour{{0, 0, 0, 0}};
    if (file.EnterChildren())
    {
        if (file.SelectField("AmbientLightColor"))
        {
            file.NextDouble4(colour.v);
            file.ReleaseField();
        }
        file.LeaveChildren();
    }
    file.ReleaseField();
    scene.LightSettings().WriteAmbientColor(Color4d(colour));
    if (FbxGlobalSettings* settings = scene.GlobalSettingsOf())
        settings->WriteAmbientColor(Color4d(colour));
}

void Fbx5Reader::ReadFogOptions(FbxScene& scene)
{
    FieldFile& file = *file_;
    LegacyLightSettings& light = scene.LightSettings();
    InRecord(file, "FogOptions", [&] {
        light.WriteFogEnable(file.BoolOf("FlogEnable", false));
        light.WriteFogMode(file.IntOf("FogMode", 0));
        light.WriteFogDensity(file.DoubleOf("FogDensity", 0.0));
        light.WriteFogStart(file.DoubleOf("FogStart", 0.0));
        light.WriteFogEnd(file.DoubleOf("FogEnd", 0.0));
        double4 colour{{0, 0, 0, 0}};
        if (file.SelectField("FogColor"))
        {
            file.NextDouble4(colour.v);
            file.ReleaseField();
        }
        light.WriteFogColor(Color4d(colour.v[0], colour.v[1], colour.v[2], 1.0));
    });
}

void Fbx5Reader::ReadShadowPlanes(FbxScene& scene)
{
    FieldFile& file = *file_;
    LegacyLightSettings& light = scene.LightSettings();
    light.ClearShadowPlanes();
    InRecord(file, "ShadowPlanes", [&] {
        const int32_t count = file.IntOf("Count", 0);
        if (count <= 0)
            return;
        // The count comes from the file: no more passes than there are planes.
        const int32_t planes = std::min(count, file.RecordCountOf("Plane"));
        for (int32_t i = 0; i < planes; ++i)
        {
            if (!file.SelectField("Plane"))
                break;
            LightShadowPlane plane;
            double values[6];
            file.NextDoubles(values, 6);
            plane.origin = Vec4d(values[0], values[1], values[2]);
            plane.normal = Vec4d(values[3], values[4], values[5]);
            plane.enable = file.NextBool();
            light.AppendShadowPlane(plane);
            file.ReleaseField();
        }
        light.WriteShadowEnable(file.BoolOf("UseShadow", false));
        light.WriteShadowIntensity(file.DoubleOf("ShadowIntensity", 0.0));
    });
}

void Fbx5Reader::ReadTimeSettings(FbxScene& scene)
{
    FieldFile& file = *file_;
    FbxGlobalSettings* settings = scene.GlobalSettingsOf();
    if (settings)
        InRecord(file, "Settings", [&] { ReadTimeFields(file, *settings); });
}

void Fbx5Reader::ReadRendererSetting(FbxScene& scene)
{
    FieldFile& file = *file_;
    FbxGlobalSettings* settings = scene.GlobalSettingsOf();
    LegacyCameraSettings* cameras = scene.CameraSettings();
    InRecord(file, "RendererSetting", [&] {
        KitString fallback = settings ? settings->DefaultCameraName() : KitString();
        KitString name = ReducedCameraName(file.StringOf("DefaultCamera", fallback.ConstChars()));
        if (settings)
            settings->WriteDefaultCameraName(name.ConstChars());
        if (cameras)
        {
            cameras->WriteDefaultCamera(name.ConstChars());
            cameras->WriteViewingMode(file.IntOf("DefaultViewingMode", cameras->ViewingModeOf()));
        }
    });
}

void Fbx5Reader::ReadRendererSettingsAndCameras(FbxScene& scene)
{
    FieldFile& file = *file_;
    LegacyCameraSettings* cameras = scene.CameraSettings();
    if (!cameras)
        return;
    cameras->ResetProducerCameras();
    InRecord(file, "RendererSetting", [&] {
        KitString fallback = cameras->DefaultCameraName();
        KitString name = ReducedCameraName(file.StringOf("DefaultCamera", fallback.ConstChars()));
        cameras->WriteDefaultCamera(name.ConstChars());
        cameras->WriteViewingMode(file.IntOf("DefaultViewingMode", cameras->ViewingModeOf()));
    });
    InRecord(file, "Settings", [&] {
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
                        if (FbxCamera* camera = ObjectCast<FbxCamera>(cameras->ProducerCameraOf(which)))
                            ReadCamera(*camera);
                        break;
                    }
                file.LeaveChildren();
            }
            file.ReleaseField();
        }
        if (FbxGlobalSettings* settings = scene.GlobalSettingsOf())
            ReadTimeFields(file, *settings);
    });
}

} // namespace kit
