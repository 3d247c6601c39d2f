#pragma once
// Base of the components that are drawn or affect drawing (static models, lights, zones):
// the visibility, shadow and mask settings they share. Each subclass registers the ones
// it saves itself, in its own table order. Masks are bit sets, saved as ints.

#include "engine/Component.h"

namespace Urho3D
{

class Drawable : public Component
{
    URHO3D_OBJECT(Drawable, Component)

public:
    explicit Drawable(Context* context) : Component(context) {}

    void SetCastShadows(bool enable) { castShadows_ = enable; }
    bool GetCastShadows() const { return castShadows_; }
    void SetOccluder(bool enable) { occluder_ = enable; }
    bool IsOccluder() const { return occluder_; }
    void SetOccludee(bool enable) { occludee_ = enable; }
    bool IsOccludee() const { return occludee_; }
    void SetDrawDistance(float distance) { drawDistance_ = distance; }
    float GetDrawDistance() const { return drawDistance_; }
    void SetShadowDistance(float distance) { shadowDistance_ = distance; }
    float GetShadowDistance() const { return shadowDistance_; }
    void SetLodBias(float bias) { lodBias_ = bias; }
    float GetLodBias() const { return lodBias_; }
    void SetMaxLights(unsigned count) { maxLights_ = count; }
    unsigned GetMaxLights() const { return maxLights_; }
    void SetViewMask(unsigned mask) { viewMask_ = mask; }
    unsigned GetViewMask() const { return viewMask_; }
    void SetLightMask(unsigned mask) { lightMask_ = mask; }
    unsigned GetLightMask() const { return lightMask_; }
    void SetShadowMask(unsigned mask) { shadowMask_ = mask; }
    unsigned GetShadowMask() const { return shadowMask_; }
    void SetZoneMask(unsigned mask) { zoneMask_ = mask; }
    unsigned GetZoneMask() const { return zoneMask_; }

protected:
    bool occluder_ = false;
    bool occludee_ = true;
    bool castShadows_ = false;
    float drawDistance_ = 0.0f;
    float shadowDistance_ = 0.0f;
    float lodBias_ = 1.0f;
    unsigned maxLights_ = 0;
    unsigned viewMask_ = 0xFFFFFFFF;
    unsigned lightMask_ = 0xFFFFFFFF;
    unsigned shadowMask_ = 0xFFFFFFFF;
    unsigned zoneMask_ = 0xFFFFFFFF;
};

} // namespace Urho3D
