// The scene-wide settings blocks that 5.x and 6.x files write alike (inside "Version5" from 5.8
// on): ambient light, fog and shadow planes, the time settings with their markers, and the
// default camera and viewing mode. Each reader works inside the current level of the cursor and
// leaves it where it found it; a missing block or field keeps what the scene holds. Where the
// two versions read a block differently, the rules of the file's version say how.
#pragma once

#include "foundation/KitString.h"

#include <functional>

namespace kit
{

class FbxGlobalSettings;
class FbxScene;
class FieldFile;

namespace LegacySettingsBlocks
{

// Where 5.x and 6.x files are read differently.
struct Rules
{
    // The fog colour is made opaque (5.x) instead of taking its fourth value.
    bool opaqueFog;
    // "TimeLineStartTime" and "TimeLineStopTime" give the timeline span (6.x).
    bool timeline;
    // A time marker whose record does not open still counts (6.x).
    bool markersWithoutChildren;
};
constexpr Rules kFbx5Rules{true, false, false};
constexpr Rules kFbx6Rules{false, true, true};

// Runs read inside the next record of the name at the cursor, when it exists and opens.
void InRecord(FieldFile& file, const char* name, const std::function<void()>& read);
// The scene's legacy light settings reset, then "AmbientRenderSettings" (also the global
// settings' ambient colour), "FogOptions" and "ShadowPlanes".
void ReadLighting(FieldFile& file, FbxScene& scene, const Rules& rules);
// "Settings": its time fields, as below.
void ReadTimeSettings(FieldFile& file, FbxScene& scene, const Rules& rules);
// At the cursor: frame rate or legacy time mode, protocol, snapping, the timeline span (when
// the rules have one) and the time markers.
void ReadTimeFields(FieldFile& file, FbxGlobalSettings& settings, const Rules& rules);
// "RendererSetting": the default camera (its name passed through cameraName) into the global
// and the legacy camera settings, and the viewing mode.
void ReadRendererSetting(FieldFile& file, FbxScene& scene,
                         KitString (*cameraName)(const char* fileName));

} // namespace LegacySettingsBlocks

} // namespace kit
