/*
 * Registers Zone's factory and its serializable attributes with their defaults, and implements the
 * setters and getters that the attribute system calls. Most attributes go through accessors, while
 * the bounding box corners are bound directly to members. The zone texture is stored as a resource
 * reference of type "TextureCube" and is resolved by name when it is set.
 */
#include "engine/Zone.h"

#include "engine/Context.h"
#include "engine/MathDefs.h"

namespace Urho3D
{

void Zone::RegisterObject(Context* context)
{
    context->RegisterFactory<Zone>();
    // Each call registers one attribute for Zone in the context, in the order listed.
    const auto add = [context](const AttributeInfo& info)
    { context->RegisterAttribute<Zone>(info); };
    add(AccessorAttribute(VAR_BOOL, "Is Enabled", &Zone::IsEnabled, &Zone::SetEnabled, true));
    // Together with the maximum below, the default box is a 20-unit cube centred on the origin.
    add(MemberAttribute(VAR_VECTOR3, "Bounding Box Min", &Zone::boxMin_,
                        Vector3(-10.0f, -10.0f, -10.0f)));
    add(MemberAttribute(VAR_VECTOR3, "Bounding Box Max", &Zone::boxMax_,
                        Vector3(10.0f, 10.0f, 10.0f)));
    add(AccessorAttribute(VAR_COLOR, "Ambient Color", &Zone::GetAmbientColor,
                          &Zone::SetAmbientColor, Color(0.1f, 0.1f, 0.1f, 1.0f)));
    add(AccessorAttribute(VAR_COLOR, "Fog Color", &Zone::GetFogColor, &Zone::SetFogColor,
                          Color::BLACK));
    add(AccessorAttribute(VAR_FLOAT, "Fog Start", &Zone::GetFogStart, &Zone::SetFogStart, 250.0f));
    add(AccessorAttribute(VAR_FLOAT, "Fog End", &Zone::GetFogEnd, &Zone::SetFogEnd, 1000.0f));
    add(AccessorAttribute(VAR_FLOAT, "Fog Height", &Zone::GetFogHeight, &Zone::SetFogHeight, 0.0f));
    add(AccessorAttribute(VAR_FLOAT, "Fog Height Scale", &Zone::GetFogHeightScale,
                          &Zone::SetFogHeightScale, 0.5f));
    add(AccessorAttribute(VAR_BOOL, "Height Fog Mode", &Zone::GetHeightFog, &Zone::SetHeightFog,
                          false));
    add(AccessorAttribute(VAR_BOOL, "Override Mode", &Zone::GetOverride, &Zone::SetOverride,
                          false));
    add(AccessorAttribute(VAR_BOOL, "Ambient Gradient", &Zone::GetAmbientGradient,
                          &Zone::SetAmbientGradient, false));
    add(AccessorAttribute(VAR_INT, "Priority", &Zone::GetPriority, &Zone::SetPriority, 0));
    add(AccessorAttribute(VAR_RESOURCEREF, "Zone Texture", &Zone::GetZoneTextureAttr,
                          &Zone::SetZoneTextureAttr, ResourceRef(StringHash("TextureCube"))));
    // The three masks are registered as VAR_INT and default to all bits set.
    add(AccessorAttribute(VAR_INT, "Light Mask", &Zone::GetLightMask, &Zone::SetLightMask,
                          0xFFFFFFFFu));
    add(AccessorAttribute(VAR_INT, "Shadow Mask", &Zone::GetShadowMask, &Zone::SetShadowMask,
                          0xFFFFFFFFu));
    add(AccessorAttribute(VAR_INT, "Zone Mask", &Zone::GetZoneMask, &Zone::SetZoneMask,
                          0xFFFFFFFFu));
}

void Zone::SetBoundingBox(const BoundingBox& box)
{
    // Both corners are copied as given and stored separately, matching the two bounding box
    // attributes.
    boxMin_ = box.min_;
    boxMax_ = box.max_;
}

void Zone::SetFogStart(float start)
{
    // Fog start and fog end both pass through AtLeast with 0.0f.
    fogStart_ = AtLeast(start, 0.0f);
}

void Zone::SetFogEnd(float end)
{
    fogEnd_ = AtLeast(end, 0.0f);
}

ResourceRef Zone::GetZoneTextureAttr() const
{
    // With no texture, the name is empty while the type stays "TextureCube", the same type as the
    // registered default.
    return ResourceRef(StringHash("TextureCube"), zoneTexture_ ? zoneTexture_->GetName() : "");
}

void Zone::SetZoneTextureAttr(const ResourceRef& value)
{
    // Only the name is used; the reference's type is not checked.
    zoneTexture_ = ResourceFromRef(context_, value.name_);
}

} // namespace Urho3D
