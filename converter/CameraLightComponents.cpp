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

using namespace Urho3D;
using kit::FbxCamera;
using kit::FbxLight;

namespace
{

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;

double HeightToWidth(const FbxCamera& camera)
{
    return camera.aspectHeight.ValueAsDouble() / camera.aspectWidth.ValueAsDouble();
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
    const kit::double3 position = camera.position.ValueAsDouble3();
    const double distance = kit::LookAtPositionAt(camera, kit::TimeValue(0))
                                .DistanceTo(kit::Vec4d(position[0], position[1], position[2]));
    const float size = float(2.0 * distance * std::tan(fov * kDegreesToRadians * 0.5));
    if (std::isfinite(size))
        component->SetOrthoSize(size);
}

void CreateLightFromFbx(Node* node, const FbxLight& light)
{
    auto* component = node->CreateComponent<Light>();
    const int32_t type = light.lightType.ValueAsInteger();
    const LightType engineType = type == FbxLight::kPoint  ? LIGHT_POINT
                                 : type == FbxLight::kSpot ? LIGHT_SPOT
                                                           : LIGHT_DIRECTIONAL;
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
