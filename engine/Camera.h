#pragma once
// A view into the scene: clip distances, field of view, projection and reflection
// settings. Clip distances never go below 0.01 and the field of view stays within
// [0, 160] degrees. An orthographic camera reports (and saves) a near clip of 0.

#include "engine/Component.h"
#include "engine/Vector3.h"

namespace Urho3D
{

enum FillMode
{
    FILL_SOLID = 0,
    FILL_WIREFRAME,
    FILL_POINT,
};

class Camera : public Component
{
    URHO3D_OBJECT(Camera, Component)

public:
    explicit Camera(Context* context) : Component(context) {}

    static void RegisterObject(Context* context);

    void SetNearClip(float nearClip);
    // The set near clip, or 0 for an orthographic camera.
    float GetNearClip() const { return orthographic_ ? 0.0f : nearClip_; }
    void SetFarClip(float farClip);
    float GetFarClip() const { return farClip_; }
    void SetFov(float fov);
    float GetFov() const { return fov_; }
    void SetAspectRatio(float aspectRatio) { aspectRatio_ = aspectRatio; }
    float GetAspectRatio() const { return aspectRatio_; }
    void SetAutoAspectRatio(bool enable) { autoAspectRatio_ = enable; }
    bool GetAutoAspectRatio() const { return autoAspectRatio_; }
    void SetOrthographic(bool enable) { orthographic_ = enable; }
    bool IsOrthographic() const { return orthographic_; }
    // Also resets the aspect ratio to 1.
    void SetOrthoSize(float orthoSize);
    float GetOrthoSize() const { return orthoSize_; }
    void SetFillMode(FillMode mode) { fillMode_ = mode; }
    FillMode GetFillMode() const { return fillMode_; }
    void SetZoom(float zoom) { zoom_ = zoom; }
    float GetZoom() const { return zoom_; }
    void SetLodBias(float bias) { lodBias_ = bias; }
    float GetLodBias() const { return lodBias_; }
    void SetViewMask(unsigned mask) { viewMask_ = mask; }
    unsigned GetViewMask() const { return viewMask_; }
    void SetUseReflection(bool enable) { useReflection_ = enable; }
    bool GetUseReflection() const { return useReflection_; }
    void SetUseClipping(bool enable) { useClipping_ = enable; }
    bool GetUseClipping() const { return useClipping_; }
    // Planes as (normal x, y, z, d).
    void SetReflectionPlane(const Vector4& plane) { reflectionPlane_ = plane; }
    const Vector4& GetReflectionPlane() const { return reflectionPlane_; }
    void SetClipPlane(const Vector4& plane) { clipPlane_ = plane; }
    const Vector4& GetClipPlane() const { return clipPlane_; }

private:
    float nearClip_ = 0.1f;
    float farClip_ = 1000.0f;
    float fov_ = 45.0f;
    float aspectRatio_ = 1.0f;
    FillMode fillMode_ = FILL_SOLID;
    bool autoAspectRatio_ = true;
    bool orthographic_ = false;
    float orthoSize_ = 20.0f;
    float zoom_ = 1.0f;
    float lodBias_ = 1.0f;
    unsigned viewMask_ = 0xFFFFFFFF;
    unsigned viewOverrideFlags_ = 0;
    Vector2 projectionOffset_;
    Vector4 reflectionPlane_{0.0f, 1.0f, 0.0f, 0.0f};
    Vector4 clipPlane_{0.0f, 1.0f, 0.0f, 0.0f};
    bool useReflection_ = false;
    bool useClipping_ = false;
};

} // namespace Urho3D
