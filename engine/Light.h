#pragma once
// A light source with its colour, range, cone and shadow settings. Setters keep values
// valid: the colour's alpha is always 1, the range never below 0, the cone angle within
// [0, 160] degrees. The ramp and shape textures are resources saved by name; the shape
// texture is saved as a cube texture reference for point lights.

#include "engine/Drawable.h"
#include "engine/Resource.h"
#include "engine/ResourceRef.h"

namespace Urho3D
{

enum LightType
{
    LIGHT_DIRECTIONAL = 0,
    LIGHT_SPOT,
    LIGHT_POINT,
};

class Light : public Drawable
{
    URHO3D_OBJECT(Light, Drawable)

public:
    explicit Light(Context* context) : Drawable(context) {}

    static void RegisterObject(Context* context);

    void SetLightType(LightType type) { lightType_ = type; }
    LightType GetLightType() const { return lightType_; }
    void SetColor(const Color& color);
    const Color& GetColor() const { return color_; }
    void SetBrightness(float brightness) { brightness_ = brightness; }
    float GetBrightness() const { return brightness_; }
    void SetRange(float range);
    float GetRange() const { return range_; }
    void SetFov(float fov);
    float GetFov() const { return fov_; }
    void SetRampTexture(Resource* texture) { rampTexture_ = texture; }
    Resource* GetRampTexture() const { return rampTexture_; }
    void SetShapeTexture(Resource* texture) { shapeTexture_ = texture; }
    Resource* GetShapeTexture() const { return shapeTexture_; }

private:
    ResourceRef GetRampTextureAttr() const;
    void SetRampTextureAttr(const ResourceRef& value);
    ResourceRef GetShapeTextureAttr() const;
    void SetShapeTextureAttr(const ResourceRef& value);

    LightType lightType_ = LIGHT_POINT;
    Color color_;
    float specularIntensity_ = 1.0f;
    float brightness_ = 1.0f;
    float temperature_ = 6590.0f;
    bool usePhysicalValues_ = false;
    float radius_ = 0.0f;
    float length_ = 0.0f;
    float range_ = 10.0f;
    float fov_ = 30.0f;
    float aspectRatio_ = 1.0f;
    SharedPtr<Resource> rampTexture_;
    SharedPtr<Resource> shapeTexture_;
    bool perVertex_ = false;
    float fadeDistance_ = 0.0f;
    float shadowFadeDistance_ = 0.0f;
    float shadowIntensity_ = 0.0f;
    float shadowResolution_ = 1.0f;
    bool focusToScene_ = true;
    bool nonUniformView_ = true;
    bool autoReduceSize_ = true;
    Vector4 cascadeSplits_{1000.0f, 0.0f, 0.0f, 0.0f};
    float cascadeFadeStart_ = 0.8f;
    float cascadeBiasAutoAdjust_ = 1.0f;
    float viewSizeQuantize_ = 0.5f;
    float viewSizeMinimum_ = 3.0f;
    float depthConstantBias_ = 0.0002f;
    float depthSlopeBias_ = 0.5f;
    float normalOffset_ = 0.0f;
    float shadowNearFarRatio_ = 0.002f;
    float shadowMaxExtrusion_ = 1000.0f;
};

} // namespace Urho3D
