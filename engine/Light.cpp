/*
 * Registers Light's factory and its editable attributes, and defines the setters that keep colour,
 * range and cone angle valid. Accessor attributes pass through these setters when loaded, so their
 * limits also hold for loaded values. Member attributes write the field directly with no check.
 * The texture attributes turn the shared texture pointers into name references and back, and the
 * shape texture's reference type depends on the light type at the time it is read.
 */
#include "engine/Light.h"

#include "engine/Context.h"
#include "engine/MathDefs.h"

namespace Urho3D
{

void Light::RegisterObject(Context* context)
{
    context->RegisterFactory<Light>();
    // Each attribute is registered for Light in this context, in the order of the calls below.
    const auto add = [context](const AttributeInfo& info)
    { context->RegisterAttribute<Light>(info); };
    // AccessorAttribute goes through the getter and setter pair, so a loaded Color, Range or Spot
    // FOV is clamped. MemberAttribute writes the field directly, so a negative Shadow Intensity,
    // for example, is stored as given.
    add(AccessorAttribute(VAR_BOOL, "Is Enabled", &Light::IsEnabled, &Light::SetEnabled, true));
    // The names follow LightType's order, so "Directional" is 0 and "Point" is 2. The default
    // matches the member's initialiser.
    add(EnumAttribute("Light Type", &Light::GetLightType, &Light::SetLightType,
                      {"Directional", "Spot", "Point"}, LIGHT_POINT));
    add(AccessorAttribute(VAR_COLOR, "Color", &Light::GetColor, &Light::SetColor, Color()));
    add(MemberAttribute(VAR_FLOAT, "Specular Intensity", &Light::specularIntensity_, 1.0f));
    add(AccessorAttribute(VAR_FLOAT, "Brightness Multiplier", &Light::GetBrightness,
                          &Light::SetBrightness, 1.0f));
    add(MemberAttribute(VAR_FLOAT, "Temperature", &Light::temperature_, 6590.0f));
    add(MemberAttribute(VAR_BOOL, "Use Physical Values", &Light::usePhysicalValues_, false));
    add(MemberAttribute(VAR_FLOAT, "Radius", &Light::radius_, 0.0f));
    add(MemberAttribute(VAR_FLOAT, "Length", &Light::length_, 0.0f));
    add(AccessorAttribute(VAR_FLOAT, "Range", &Light::GetRange, &Light::SetRange, 10.0f));
    add(AccessorAttribute(VAR_FLOAT, "Spot FOV", &Light::GetFov, &Light::SetFov, 30.0f));
    add(MemberAttribute(VAR_FLOAT, "Spot Aspect Ratio", &Light::aspectRatio_, 1.0f));
    add(AccessorAttribute(VAR_RESOURCEREF, "Attenuation Texture", &Light::GetRampTextureAttr,
                          &Light::SetRampTextureAttr, ResourceRef(StringHash("Texture2D"))));
    add(AccessorAttribute(VAR_RESOURCEREF, "Light Shape Texture", &Light::GetShapeTextureAttr,
                          &Light::SetShapeTextureAttr, ResourceRef(StringHash("Texture2D"))));
    add(AccessorAttribute(VAR_BOOL, "Can Be Occluded", &Light::IsOccludee, &Light::SetOccludee,
                          true));
    add(AccessorAttribute(VAR_BOOL, "Cast Shadows", &Light::GetCastShadows, &Light::SetCastShadows,
                          false));
    add(MemberAttribute(VAR_BOOL, "Per Vertex", &Light::perVertex_, false));
    add(AccessorAttribute(VAR_FLOAT, "Draw Distance", &Light::GetDrawDistance,
                          &Light::SetDrawDistance, 0.0f));
    add(MemberAttribute(VAR_FLOAT, "Fade Distance", &Light::fadeDistance_, 0.0f));
    add(AccessorAttribute(VAR_FLOAT, "Shadow Distance", &Light::GetShadowDistance,
                          &Light::SetShadowDistance, 0.0f));
    add(MemberAttribute(VAR_FLOAT, "Shadow Fade Distance", &Light::shadowFadeDistance_, 0.0f));
    add(MemberAttribute(VAR_FLOAT, "Shadow Intensity", &Light::shadowIntensity_, 0.0f));
    add(MemberAttribute(VAR_FLOAT, "Shadow Resolution", &Light::shadowResolution_, 1.0f));
    add(MemberAttribute(VAR_BOOL, "Focus To Scene", &Light::focusToScene_, true));
    add(MemberAttribute(VAR_BOOL, "Non-uniform View", &Light::nonUniformView_, true));
    add(MemberAttribute(VAR_BOOL, "Auto-Reduce Size", &Light::autoReduceSize_, true));
    add(MemberAttribute(VAR_VECTOR4, "CSM Splits", &Light::cascadeSplits_,
                        Vector4(1000.0f, 0.0f, 0.0f, 0.0f)));
    add(MemberAttribute(VAR_FLOAT, "CSM Fade Start", &Light::cascadeFadeStart_, 0.8f));
    add(MemberAttribute(VAR_FLOAT, "CSM Bias Auto Adjust", &Light::cascadeBiasAutoAdjust_, 1.0f));
    add(MemberAttribute(VAR_FLOAT, "View Size Quantize", &Light::viewSizeQuantize_, 0.5f));
    add(MemberAttribute(VAR_FLOAT, "View Size Minimum", &Light::viewSizeMinimum_, 3.0f));
    add(MemberAttribute(VAR_FLOAT, "Depth Constant Bias", &Light::depthConstantBias_, 0.0002f));
    add(MemberAttribute(VAR_FLOAT, "Depth Slope Bias", &Light::depthSlopeBias_, 0.5f));
    add(MemberAttribute(VAR_FLOAT, "Normal Offset", &Light::normalOffset_, 0.0f));
    add(MemberAttribute(VAR_FLOAT, "Near/Farclip Ratio", &Light::shadowNearFarRatio_, 0.002f));
    add(MemberAttribute(VAR_FLOAT, "Max Extrusion", &Light::shadowMaxExtrusion_, 1000.0f));
    // All 32 bits are set by default, so every mask bit matches.
    add(AccessorAttribute(VAR_INT, "View Mask", &Light::GetViewMask, &Light::SetViewMask,
                          0xFFFFFFFFu));
    add(AccessorAttribute(VAR_INT, "Light Mask", &Light::GetLightMask, &Light::SetLightMask,
                          0xFFFFFFFFu));
}

void Light::SetColor(const Color& color)
{
    // Only the alpha is replaced: (1, 0.5, 0, 0.2) is stored as (1, 0.5, 0, 1).
    color_ = Color(color.r_, color.g_, color.b_, 1.0f);
}

void Light::SetRange(float range)
{
    // -3 becomes 0. NaN also becomes 0, because the comparison inside AtLeast is false.
    range_ = AtLeast(range, 0.0f);
}

void Light::SetFov(float fov)
{
    // 170 becomes 160, -5 becomes 0, and NaN becomes 0.
    fov_ = ClampTo(fov, 0.0f, 160.0f);
}

ResourceRef Light::GetRampTextureAttr() const
{
    // The ramp reference always has the Texture2D type. With no texture set, the name is empty.
    return ResourceRef(StringHash("Texture2D"), rampTexture_ ? rampTexture_->GetName() : "");
}

void Light::SetRampTextureAttr(const ResourceRef& value)
{
    // Only the name is passed on; the type hash carried in value is not used.
    rampTexture_ = ResourceFromRef(context_, value.name_);
}

ResourceRef Light::GetShapeTextureAttr() const
{
    // The type is chosen when the attribute is read: TextureCube for a point light, Texture2D for
    // a spot or directional light. Set the light type first, or the saved reference type will not
    // match the light.
    const char* type = lightType_ == LIGHT_POINT ? "TextureCube" : "Texture2D";
    return ResourceRef(StringHash(type), shapeTexture_ ? shapeTexture_->GetName() : "");
}

void Light::SetShapeTextureAttr(const ResourceRef& value)
{
    shapeTexture_ = ResourceFromRef(context_, value.name_);
}

} // namespace Urho3D
