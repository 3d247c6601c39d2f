/*
 * Reads the scene-wide settings blocks shared by the 5.x and 6.x readers into the scene's light
 * settings, camera settings and global settings. InRecord is the common frame: it selects a named
 * record, enters its children, runs the block's reader, then leaves and releases. That way each
 * block returns the cursor to the level it started at. The caller's Rules switch the few places
 * where the versions differ: opaque fog, the timeline span and markers without children.
 */
#include "readers/legacy/LegacySettingsBlocks.h"

#include "fileio/FieldFile.h"
#include "foundation/Color4d.h"
#include "foundation/TimeMode.h"
#include "scene/FbxGlobalSettings.h"
#include "scene/FbxScene.h"
#include "scene/LegacyCameraSettings.h"
#include "scene/LegacyLightSettings.h"

#include <algorithm>

namespace kit
{

namespace
{

using LegacySettingsBlocks::InRecord;

// The timeline's end when the file gives none: one second.
constexpr int64_t kOneSecondTicks = 46186158000;

// Four doubles of the record, zero when it is missing.
Color4d ColorOf(FieldFile& file, const char* name)
{
    // A missing record gives zero alpha too, so the colour is fully transparent black.
    double4 colour{{0, 0, 0, 0}};
    if (file.SelectField(name))
    {
        file.NextDouble4(colour.v);
        file.ReleaseField();
    }
    return Color4d(colour);
}

void ReadShadowPlanes(FieldFile& file, LegacyLightSettings& light)
{
    // The planes are cleared even when the file has no "ShadowPlanes" record.
    light.ClearShadowPlanes();
    InRecord(file, "ShadowPlanes",
             [&]
             {
                 const int32_t count = file.IntOf("Count", 0);
                 // A count of zero or less also skips "UseShadow" and "ShadowIntensity", which
                 // then keep their earlier values.
                 if (count <= 0)
                     return;
                 // The count is only a claim: no more passes than there are planes.
                 const int32_t planes = std::min(count, file.RecordCountOf("Plane"));
                 for (int32_t i = 0; i < planes && file.SelectField("Plane"); ++i)
                 {
                     LightShadowPlane plane;
                     double values[6];
                     // A "Plane" record holds six doubles, the origin's x, y, z then the normal's,
                     // followed by the enable flag.
                     file.NextDoubles(values, 6);
                     plane.origin = Vec4d(values[0], values[1], values[2]);
                     plane.normal = Vec4d(values[3], values[4], values[5]);
                     plane.enable = file.NextBool();
                     light.AppendShadowPlane(plane);
                     file.ReleaseField();
                 }
                 // The shadow switch and intensity are read after the planes, at the level of
                 // "ShadowPlanes".
                 light.WriteShadowEnable(file.BoolOf("UseShadow", false));
                 light.WriteShadowIntensity(file.DoubleOf("ShadowIntensity", 0.0));
             });
}

} // namespace

namespace LegacySettingsBlocks
{

void InRecord(FieldFile& file, const char* name, const std::function<void()>& read)
{
    if (!file.SelectField(name))
        return;
    // A record that does not open is still released, so the cursor moves past it.
    if (file.EnterChildren())
    {
        read();
        file.LeaveChildren();
    }
    file.ReleaseField();
}

void ReadLighting(FieldFile& file, FbxScene& scene, const Rules& rules)
{
    LegacyLightSettings& light = scene.LightSettings();
    // Because everything is reset first, a lighting block missing from the file leaves the reset
    // values and not those of an earlier read.
    light.ResetAll();
    if (file.SelectField("AmbientRenderSettings"))
    {
        // If the record does not open, the colour stays as constructed and is still written.
        Color4d colour;
        if (file.EnterChildren())
        {
            colour = ColorOf(file, "AmbientLightColor");
            file.LeaveChildren();
        }
        file.ReleaseField();
        light.WriteAmbientColor(colour);
        if (FbxGlobalSettings* settings = scene.GlobalSettingsOf())
            settings->WriteAmbientColor(colour);
    }
    InRecord(file, "FogOptions",
             [&]
             {
                 light.WriteFogEnable(file.BoolOf("FlogEnable", false));
                 light.WriteFogMode(file.IntOf("FogMode", 0));
                 light.WriteFogDensity(file.DoubleOf("FogDensity", 0.0));
                 light.WriteFogStart(file.DoubleOf("FogStart", 0.0));
                 light.WriteFogEnd(file.DoubleOf("FogEnd", 0.0));
                 Color4d colour = ColorOf(file, "FogColor");
                 if (rules.opaqueFog)
                     colour.a = 1.0;
                 light.WriteFogColor(colour);
             });
    ReadShadowPlanes(file, light);
}

void ReadTimeSettings(FieldFile& file, FbxScene& scene, const Rules& rules)
{
    // Without global settings, the "Settings" record is not even selected.
    if (FbxGlobalSettings* settings = scene.GlobalSettingsOf())
        InRecord(file, "Settings", [&] { ReadTimeFields(file, *settings, rules); });
}

void ReadTimeFields(FieldFile& file, FbxGlobalSettings& settings, const Rules& rules)
{
    // The default "0.0" stands for a missing rate.
    const KitString rate(file.StringOf("FrameRate", "0.0"));
    // Without a rate, the legacy code names the mode; without either the mode stays (a mode
    // looked up as if it were a legacy code would be another one).
    int32_t mode = settings.TimeModeOf();
    // For example, a rate of "24" picks the mode of that name. A rate of "0.0" with "TimeMode" 6
    // uses legacy code 6. With neither, the current mode stays.
    if (!(rate == "0.0"))
        mode = TimeModeFromName(rate.ConstChars());
    else if (file.RecordCountOf("TimeMode") > 0)
        mode = TimeModeFromLegacyCode(file.IntOf("TimeMode", 0));
    settings.WriteTimeMode(mode);
    // A missing field falls back to the current value, so protocol and snapping stay as they were.
    settings.WriteTimeProtocol(file.IntOf("TimeFormat", settings.TimeProtocolOf()));
    settings.WriteSnapOnFrameMode(file.IntOf("SnapOnFrames", settings.SnapOnFrameModeOf()));
    if (rules.timeline)
        settings.WriteTimelineSpan(
            TimeSpan(TimeValue(file.Int64Of("TimeLineStartTime", 0)),
                     TimeValue(file.Int64Of("TimeLineStopTime", kOneSecondTicks))));
    // The count is taken before the list is cleared, and the loop makes that many attempts even
    // when a selection fails.
    const int markers = file.RecordCountOf("TimeMarker");
    settings.ClearTimeMarkers();
    for (int i = 0; i < markers; ++i)
    {
        if (file.SelectField("TimeMarker"))
        {
            SceneTimeMarker marker;
            // The name is the record's first value with its prefix stripped.
            marker.name = StripNamePrefix(file.NextString());
            if (file.EnterChildren())
            {
                marker.time = file.TimeOf("Time");
                // Without "Loop", the marker keeps its constructed loop flag.
                marker.loop = file.IntOf("Loop", marker.loop ? 1 : 0) != 0;
                file.LeaveChildren();
                // A marker goes in only after its children are read, unless the rules accept one
                // without them.
                settings.AppendTimeMarker(marker);
            }
            else if (rules.markersWithoutChildren)
                settings.AppendTimeMarker(marker);
            file.ReleaseField();
        }
        // Each pass reads the next "ReferenceTimeIndex", against the markers read so far.
        if (settings.CountTimeMarkers() > 0)
            settings.WriteCurrentTimeMarker(
                file.IntOf("ReferenceTimeIndex", settings.CurrentTimeMarkerOf()));
    }
}

void ReadRendererSetting(FieldFile& file, FbxScene& scene,
                         KitString (*cameraName)(const char* fileName))
{
    FbxGlobalSettings* settings = scene.GlobalSettingsOf();
    LegacyCameraSettings* cameras = scene.CameraSettings();
    InRecord(file, "RendererSetting",
             [&]
             {
                 // The current default camera name is the fallback, so when "DefaultCamera" is
                 // missing the current name is written back through cameraName.
                 const KitString fallback = settings ? settings->DefaultCameraName() : KitString();
                 const KitString name = cameraName(
                     StripNamePrefix(file.StringOf("DefaultCamera", fallback.ConstChars()))
                         .ConstChars());
                 if (settings)
                     settings->WriteDefaultCameraName(name.ConstChars());
                 if (cameras)
                 {
                     cameras->WriteDefaultCamera(name.ConstChars());
                     // Without "DefaultViewingMode", the current viewing mode is kept.
                     cameras->WriteViewingMode(
                         file.IntOf("DefaultViewingMode", cameras->ViewingModeOf()));
                 }
             });
}

} // namespace LegacySettingsBlocks

} // namespace kit
