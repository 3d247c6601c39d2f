#include "converter/CameraLightComponents.h"

#include "animation/CameraLookAt.h"
#include "converter/LightTextures.h"
#include "converter/PropertyFloats.h"
#include "converter/RunGlobals.h"
#include "engine/Camera.h"
#include "engine/Light.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"

#include <cmath>
#include <limits>

using namespace Urho3D;
using kit::FbxCamera;
using kit::FbxLight;

namespace
{

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;

// The extent, in scene units, that an "OrthoZoom" of 1 shows in the tools that write it.
constexpr double kOrthoZoomUnits = 30.0;

bool IsUsable(double ratio)
{
    return std::isfinite(ratio) && ratio > 0.0;
}

// The render size's height over its width; where that gives no shape (files that store a
// render size of 0 by 0), the film's; NaN (no angle) where neither has one.
double HeightToWidth(const FbxCamera& camera)
{
    const double render = camera.aspectHeight.ValueAsDouble() / camera.aspectWidth.ValueAsDouble();
    if (IsUsable(render))
        return render;
    const double film = camera.filmHeight.ValueAsDouble() / camera.filmWidth.ValueAsDouble();
    return IsUsable(film) ? film : std::numeric_limits<double>::quiet_NaN();
}

// "OrthoZoom" times the extent it scales, where the camera has a usable one; else the size its
// field of view spans at the distance it looks at. A size of 0 (a camera standing on the point
// it looks at) becomes the extent of the tools' default zoom.
double OrthoSizeOf(const FbxCamera& camera, double fov)
{
    const double zoom = camera.orthoZoom.ValueAsDouble();
    if (IsUsable(zoom))
        return zoom * kOrthoZoomUnits;
    const kit::double3 position = camera.position.ValueAsDouble3();
    const double distance = kit::LookAtPositionAt(camera, kit::TimeValue(0))
                                .DistanceTo(kit::Vec4d(position[0], position[1], position[2]));
    const double size = 2.0 * distance * std::tan(fov * kDegreesToRadians * 0.5);
    return std::isfinite(size) && size <= 0.0 ? kOrthoZoomUnits : size;
}

// Area and volume lights shine from a shape the engine does not have: a point light comes
// nearest. The infinite light (and a type no tool writes) is directional.
LightType EngineLightTypeOf(int32_t type)
{
    switch (type)
    {
    case FbxLight::kSpot:
        return LIGHT_SPOT;
    case FbxLight::kPoint:
    case FbxLight::kArea:
    case FbxLight::kVolume:
        return LIGHT_POINT;
    default:
        return LIGHT_DIRECTIONAL;
    }
}

} // namespace

double VerticalFovOf(double horizontalFov, double heightToWidth)
{
    return std::atan(std::tan(horizontalFov * kDegreesToRadians * 0.5) * heightToWidth) * 2.0 *
           kRadiansToDegrees;
}

double CameraFovOf(const FbxCamera& camera)
{
    switch (camera.ApertureModeOf())
    {
    case FbxCamera::kHorizontalAndVertical:
        return camera.fieldOfViewY.ValueAsDouble();
    case FbxCamera::kHorizontal:
        return VerticalFovOf(camera.fieldOfView.ValueAsDouble(), HeightToWidth(camera));
    case FbxCamera::kVertical:
        return camera.fieldOfView.ValueAsDouble();
    case FbxCamera::kFocalLength:
        return VerticalFovOf(
            camera.FieldOfViewFromFocalLength(camera.focalLength.ValueAsDouble()),
            HeightToWidth(camera));
    default:
        return 0.0;
    }
}

void CreateCameraFromFbx(Node* node, const FbxCamera& camera)
{
    auto* component = node->CreateComponent<Camera>();
    component->SetNearClip(FloatOf(camera.nearPlane));
    component->SetFarClip(FloatOf(camera.farPlane));
    const double fov = CameraFovOf(camera);
    if (camera.cameraProjectionType.ValueAsInteger() == FbxCamera::kPerspective)
    {
        if (std::isfinite(float(fov)))
            component->SetFov(float(fov));
        return;
    }
    component->SetOrthographic(true);
    const float size = float(OrthoSizeOf(camera, fov));
    if (std::isfinite(size))
        component->SetOrthoSize(size);
}

void CreateLightFromFbx(Node* node, const FbxLight& light)
{
    auto* component = node->CreateComponent<Light>();
    const LightType engineType = EngineLightTypeOf(light.lightType.ValueAsInteger());
    component->SetLightType(engineType);
    if (engineType != LIGHT_DIRECTIONAL)
    {
        TextureManager& textures = *Globals().textureManager;
        const float range = LightRange(light);
        if (range > 0.0f)
        {
            component->SetRampTexture(textures.GetRampTexture(node->GetName(), &light));
            component->SetRange(range);
        }
        else
            component->SetRange(1000000.0f);
        if (engineType == LIGHT_SPOT)
        {
            component->SetShapeTexture(textures.GetShapeTexture(node->GetName(), &light));
            component->SetFov(FloatOf(light.outerAngle));
        }
    }
    component->SetBrightness(FloatOf(light.intensity) / 100.0f);
    const kit::double3 color = light.color.ValueAsDouble3();
    component->SetColor(Color(float(color[0]), float(color[1]), float(color[2]), 1.0f));
    component->SetCastShadows(light.castShadows.ValueAsBool());
}
