/*
 * Registers the camera's attributes with the context, in the order files store them, and clamps
 * clip distances and field of view as they are set. Most attributes go through the getters and
 * setters; the orthographic size and the view override and projection offset members are read and
 * written directly.
 */
#include "engine/Camera.h"

#include "engine/Context.h"
#include "engine/MathDefs.h"

namespace Urho3D
{

namespace
{

// Floor of both clip distances, not only the near one.
constexpr float minNearClip = 0.01f;
constexpr float maxFov = 160.0f;

} // namespace

void Camera::RegisterObject(Context* context)
{
    context->RegisterFactory<Camera>();
    // Each call goes to the context's per-type list; a repeated name replaces its entry in place.
    const auto add = [context](const AttributeInfo& info)
    { context->RegisterAttribute<Camera>(info); };
    add(AccessorAttribute(VAR_BOOL, "Is Enabled", &Camera::IsEnabled, &Camera::SetEnabled, true));
    // Saving goes through GetNearClip, so an orthographic camera writes 0, which the setter raises
    // to 0.01 when read back.
    add(AccessorAttribute(VAR_FLOAT, "Near Clip", &Camera::GetNearClip, &Camera::SetNearClip,
                          0.1f));
    add(AccessorAttribute(VAR_FLOAT, "Far Clip", &Camera::GetFarClip, &Camera::SetFarClip,
                          1000.0f));
    add(AccessorAttribute(VAR_FLOAT, "FOV", &Camera::GetFov, &Camera::SetFov, 45.0f));
    add(AccessorAttribute(VAR_FLOAT, "Aspect Ratio", &Camera::GetAspectRatio,
                          &Camera::SetAspectRatio, 1.0f));
    add(EnumAttribute("Fill Mode", &Camera::GetFillMode, &Camera::SetFillMode,
                      {"Solid", "Wireframe", "Point"}, FILL_SOLID));
    add(AccessorAttribute(VAR_BOOL, "Auto Aspect Ratio", &Camera::GetAutoAspectRatio,
                          &Camera::SetAutoAspectRatio, true));
    add(AccessorAttribute(VAR_BOOL, "Orthographic", &Camera::IsOrthographic,
                          &Camera::SetOrthographic, false));
    // Loading keeps the saved aspect ratio, so the size is stored without side effect.
    add(MemberAttribute(VAR_FLOAT, "Orthographic Size", &Camera::orthoSize_, 20.0f));
    add(AccessorAttribute(VAR_FLOAT, "Zoom", &Camera::GetZoom, &Camera::SetZoom, 1.0f));
    add(AccessorAttribute(VAR_FLOAT, "LOD Bias", &Camera::GetLodBias, &Camera::SetLodBias, 1.0f));
    add(AccessorAttribute(VAR_INT, "View Mask", &Camera::GetViewMask, &Camera::SetViewMask,
                          0xFFFFFFFFu));
    add(MemberAttribute(VAR_INT, "View Override Flags", &Camera::viewOverrideFlags_, 0));
    add(MemberAttribute(VAR_VECTOR2, "Projection Offset", &Camera::projectionOffset_, Vector2()));
    add(AccessorAttribute(VAR_VECTOR4, "Reflection Plane", &Camera::GetReflectionPlane,
                          &Camera::SetReflectionPlane, Vector4(0.0f, 1.0f, 0.0f, 0.0f)));
    add(AccessorAttribute(VAR_VECTOR4, "Clip Plane", &Camera::GetClipPlane, &Camera::SetClipPlane,
                          Vector4(0.0f, 1.0f, 0.0f, 0.0f)));
    add(AccessorAttribute(VAR_BOOL, "Use Reflection", &Camera::GetUseReflection,
                          &Camera::SetUseReflection, false));
    add(AccessorAttribute(VAR_BOOL, "Use Clipping", &Camera::GetUseClipping,
                          &Camera::SetUseClipping, false));
}

void Camera::SetNearClip(float nearClip)
{
    // Example: 0.001 becomes 0.01; 0.5 stays.
    nearClip_ = AtLeast(nearClip, minNearClip);
}

void Camera::SetFarClip(float farClip)
{
    // Far clip gets the same 0.01 floor and is not compared with the near clip: SetFarClip(0.005)
    // gives 0.01 even when near is larger.
    farClip_ = AtLeast(farClip, minNearClip);
}

void Camera::SetFov(float fov)
{
    // Example: 200 becomes 160 and -5 becomes 0.
    fov_ = ClampTo(fov, 0.0f, maxFov);
}

void Camera::SetOrthoSize(float orthoSize)
{
    orthoSize_ = orthoSize;
    // Any aspect ratio set before is lost, so call SetAspectRatio after this to keep a different
    // one.
    aspectRatio_ = 1.0f;
}

} // namespace Urho3D
