// The scene-wide settings blocks that 5.x and 6.x files write alike (inside "Version5" from 5.8
// on): ambient light, fog and shadow planes, the time settings with their markers, and the
// default camera and viewing mode. Each reader works inside the current level of the cursor and
// leaves it where it found it; a missing block or field keeps what the scene holds.
#pragma once

#include "foundation/KitString.h"

namespace kit
{

class FbxScene;
class FieldFile;

namespace LegacySettingsBlocks
{

// The scene's legacy light settings reset, then "AmbientRenderSettings" (also the global
// settings' ambient colour), "FogOptions" and "ShadowPlanes".
void ReadLighting(FieldFile& file, FbxScene& scene);
// "Settings": frame rate or legacy time mode, protocol, snapping, the timeline span (when
// withTimeline) and the time markers.
void ReadTimeSettings(FieldFile& file, FbxScene& scene, bool withTimeline);
// "RendererSetting": the default camera (its name passed through cameraName) into the global
// and the legacy camera settings, and the viewing mode.
void ReadRendererSetting(FieldFile& file, FbxScene& scene,
                         KitString (*cameraName)(const char* fileName));

} // namespace LegacySettingsBlocks

} // namespace kit
