/*
 * Implements the light record's member-wise copy, its defaults and its clamped fog and shadow
 * writes.
 */
#include "scene/LegacyLightSettings.h"

namespace kit
{

void LegacyLightSettings::CopyFrom(const LegacyLightSettings& other)
{
    if (&other == this)
        return;
    ambientColor_ = other.ambientColor_;
    fogEnable_ = other.fogEnable_;
    fogColor_ = other.fogColor_;
    fogMode_ = other.fogMode_;
    fogStart_ = other.fogStart_;
    fogEnd_ = other.fogEnd_;
    fogDensity_ = other.fogDensity_;
    shadowEnable_ = other.shadowEnable_;
    shadowIntensity_ = other.shadowIntensity_;
    shadowPlanes_ = other.shadowPlanes_;
}

void LegacyLightSettings::ResetAll()
{
    ambientColor_ = Color4d(0.4, 0.4, 0.4, 0.0);
    fogEnable_ = false;
    fogColor_ = Color4d(1.0, 1.0, 1.0, 0.0);
    fogMode_ = 0;
    fogStart_ = 0.3;
    fogEnd_ = 1000.0;
    fogDensity_ = 0.002;
    shadowEnable_ = false;
    shadowIntensity_ = 0.0;
    shadowPlanes_.Clear();
}

void LegacyLightSettings::WriteFogStart(double start)
{
    // The start is clamped against the current end, so the order of writes matters. With end 1000,
    // start 500 stays 500, but if the end is first written down to 200, start 500 is stored as
    // 200.
    if (start > fogEnd_)
        fogStart_ = fogEnd_;
    else if (start < 0.0)
        fogStart_ = 0.0;
    else
        fogStart_ = start;
}

void LegacyLightSettings::WriteFogEnd(double end)
{
    // The end is clamped only from below: with start 0.3, end 0.1 stores 0.3.
    fogEnd_ = end < fogStart_ ? fogStart_ : end;
}

void LegacyLightSettings::WriteShadowIntensity(double intensity)
{
    // For example, -5 stores 0 and 450 stores 300.
    shadowIntensity_ = intensity < 0.0 ? 0.0 : intensity > 300.0 ? 300.0 : intensity;
}

const LightShadowPlane* LegacyLightSettings::ShadowPlaneAt(int index, KitStatus* status) const
{
    if (status)
        status->Reset();
    // The status is reset above, so a successful lookup leaves it clear.
    if (index < 0 || index >= shadowPlanes_.Count())
    {
        if (status)
            status->SetFixed(KitStatus::IndexOutOfRange);
        return nullptr;
    }
    return &shadowPlanes_[index];
}

} // namespace kit
