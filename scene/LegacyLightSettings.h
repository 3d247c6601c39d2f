// The ambient, fog and shadow settings that older files keep outside any object; a scene
// owns one record. Writes clamp as the files' settings dialogs did: the fog start stays within
// 0 .. fog end, the fog end not below the start, the shadow intensity within 0 .. 300, colours
// within 0 .. 1.
#pragma once

#include "foundation/Color4d.h"
#include "foundation/KitArray.h"
#include "foundation/KitStatus.h"
#include "foundation/Vec4d.h"

namespace kit
{

struct LightShadowPlane
{
    bool enable = true;
    Vec4d origin;
    Vec4d normal{0.0, 1.0, 0.0, 0.0};
};

class LegacyLightSettings
{
public:
    LegacyLightSettings() { ResetAll(); }

    void CopyFrom(const LegacyLightSettings& other);
    // The defaults: ambient (0.4, 0.4, 0.4, 0), white fog off from 0.3 to 1000 with density
    // 0.002, no shadow and no shadow plane.
    void ResetAll();

    void WriteAmbientColor(const Color4d& color) { ambientColor_ = color; }
    const Color4d& AmbientColorOf() const { return ambientColor_; }
    void WriteFogEnable(bool enable) { fogEnable_ = enable; }
    bool FogEnableOf() const { return fogEnable_; }
    void WriteFogColor(const Color4d& color) { fogColor_ = color; }
    const Color4d& FogColorOf() const { return fogColor_; }
    // Stored as it is; its values mean nothing here.
    void WriteFogMode(int32_t mode) { fogMode_ = mode; }
    int32_t FogModeOf() const { return fogMode_; }
    void WriteFogDensity(double density) { fogDensity_ = density; }
    double FogDensityOf() const { return fogDensity_; }
    void WriteFogStart(double start);
    double FogStartOf() const { return fogStart_; }
    void WriteFogEnd(double end);
    double FogEndOf() const { return fogEnd_; }
    void WriteShadowEnable(bool enable) { shadowEnable_ = enable; }
    bool ShadowEnableOf() const { return shadowEnable_; }
    void WriteShadowIntensity(double intensity);
    double ShadowIntensityOf() const { return shadowIntensity_; }

    // The new index, or -1 when the list cannot grow.
    int AppendShadowPlane(const LightShadowPlane& plane) { return shadowPlanes_.Append(plane); }
    void ClearShadowPlanes() { shadowPlanes_.Clear(); }
    int ShadowPlaneCount() const { return shadowPlanes_.Count(); }
    // Valid until the next append or clear; null with code 4 for an index out of range.
    const LightShadowPlane* ShadowPlaneAt(int index, KitStatus* status = nullptr) const;

private:
    Color4d ambientColor_;
    bool fogEnable_ = false;
    Color4d fogColor_;
    int32_t fogMode_ = 0;
    double fogStart_ = 0.0;
    double fogEnd_ = 0.0;
    double fogDensity_ = 0.0;
    bool shadowEnable_ = false;
    double shadowIntensity_ = 0.0;
    KitArray<LightShadowPlane> shadowPlanes_;
};

} // namespace kit
