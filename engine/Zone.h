/*
 * A drawable region that stores its box as two corner points, together with ambient and fog
 * colours, a fog range, height-fog settings, override and ambient-gradient flags, a priority and a
 * shared texture resource. Most setters assign their field directly. SetBoundingBox, SetFogStart
 * and SetFogEnd are the only setters not written inline.
 */
#pragma once
// A region with its ambient light and fog settings. Fog start and end never go below 0;
// the box and colours are stored as given.

#include "engine/BoundingBox.h"
#include "engine/Drawable.h"
#include "engine/Resource.h"
#include "engine/ResourceRef.h"

namespace Urho3D
{

class Zone : public Drawable
{
    URHO3D_OBJECT(Zone, Drawable)

public:
    explicit Zone(Context* context) : Drawable(context) {}

    static void RegisterObject(Context* context);

    void SetBoundingBox(const BoundingBox& box);
    // Builds a new box from the two stored corners on each call, so callers get a copy rather than
    // a reference to zone state.
    BoundingBox GetBoundingBox() const { return BoundingBox(boxMin_, boxMax_); }
    void SetAmbientColor(const Color& color) { ambientColor_ = color; }
    const Color& GetAmbientColor() const { return ambientColor_; }
    void SetFogColor(const Color& color) { fogColor_ = color; }
    const Color& GetFogColor() const { return fogColor_; }
    void SetFogStart(float start);
    float GetFogStart() const { return fogStart_; }
    void SetFogEnd(float end);
    float GetFogEnd() const { return fogEnd_; }
    void SetFogHeight(float height) { fogHeight_ = height; }
    float GetFogHeight() const { return fogHeight_; }
    void SetFogHeightScale(float scale) { fogHeightScale_ = scale; }
    float GetFogHeightScale() const { return fogHeightScale_; }
    void SetHeightFog(bool enable) { heightFog_ = enable; }
    bool GetHeightFog() const { return heightFog_; }
    void SetOverride(bool enable) { override_ = enable; }
    bool GetOverride() const { return override_; }
    void SetAmbientGradient(bool enable) { ambientGradient_ = enable; }
    bool GetAmbientGradient() const { return ambientGradient_; }
    void SetPriority(int priority) { priority_ = priority; }
    int GetPriority() const { return priority_; }
    // A cube texture resource; only its name is saved.
    void SetZoneTexture(Resource* texture) { zoneTexture_ = texture; }
    // Returns the raw pointer, while the zone keeps its own reference through zoneTexture_.
    Resource* GetZoneTexture() const { return zoneTexture_; }

private:
    // Private accessors that pass the texture as a ResourceRef rather than as a pointer.
    ResourceRef GetZoneTextureAttr() const;
    void SetZoneTextureAttr(const ResourceRef& value);

    // The default box is a cube 20 units on a side, centred on the origin: each axis runs from -10
    // to 10.
    Vector3 boxMin_{-10.0f, -10.0f, -10.0f};
    Vector3 boxMax_{10.0f, 10.0f, 10.0f};
    Color ambientColor_{0.1f, 0.1f, 0.1f, 1.0f};
    Color fogColor_{0.0f, 0.0f, 0.0f, 1.0f};
    // By default fog starts at 250 units and ends at 1000, so start lies below end until the
    // setters are given other values.
    float fogStart_ = 250.0f;
    float fogEnd_ = 1000.0f;
    float fogHeight_ = 0.0f;
    float fogHeightScale_ = 0.5f;
    bool heightFog_ = false;
    bool override_ = false;
    bool ambientGradient_ = false;
    int priority_ = 0;
    // Shared ownership keeps the texture alive while the zone refers to it; assigning null drops
    // that reference.
    SharedPtr<Resource> zoneTexture_;
};

} // namespace Urho3D
