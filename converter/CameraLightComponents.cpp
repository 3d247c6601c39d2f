#include "converter/CameraLightComponents.h"

#include "animation/CameraLookAt.h"
#include "converter/LightTextures.h"
#include "converter/PropertyFloats.h"
#include "converter/RunGlobals.h"
#include "engine/Camera.h"
#include "engine/Light.h"
#include "objects/FbxDocumentInfo.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"
#include "scene/FbxScene.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace Urho3D;
using kit::FbxCamera;
using kit::FbxDocumentInfo;
using kit::FbxLight;
using kit::FbxScene;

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

// The film's height over its width; NaN where it has no shape.
double FilmHeightToWidth(const FbxCamera& camera)
{
    const double film = camera.filmHeight.ValueAsDouble() / camera.filmWidth.ValueAsDouble();
    return IsUsable(film) ? film : std::numeric_limits<double>::quiet_NaN();
}

// The render size's height over its width; where that gives no shape (files that store a
// render size of 0 by 0), the film's; NaN (no angle) where neither has one.
double HeightToWidth(const FbxCamera& camera)
{
    const double render = camera.aspectHeight.ValueAsDouble() / camera.aspectWidth.ValueAsDouble();
    return IsUsable(render) ? render : FilmHeightToWidth(camera);
}

// Blender's binary exporter writes its orthographic scale, the extent in scene units, as
// "OrthoZoom", and names itself as its header's creator; other writers, Blender's older ASCII
// exporter among them, write a zoom.
bool ZoomIsExtentInUnits(const FbxCamera& camera)
{
    const FbxScene* scene = FbxScene::SceneOf(&camera);
    const FbxDocumentInfo* info = scene ? scene->InfoObject() : nullptr;
    return info && info->binaryFile &&
           std::strncmp(info->fileCreator.ConstChars(), "Blender", 7) == 0;
}

// Whether an orthographic extent spans the view's width: the gate fit says which side of the
// render frame it fits. A fill fit makes the film cover the frame, which takes the frame's width
// where the frame is wider than the film; an overscan fit shows the whole film, which takes the
// frame's width where the frame is narrower. Equal shapes, a film without shape, no fit and a
// stretch fit keep the extent as the height.
bool ExtentSpansWidth(const FbxCamera& camera, double heightToWidth)
{
    switch (camera.gateFit.ValueAsInteger())
    {
    case FbxCamera::kHorizontalFit:
        return true;
    case FbxCamera::kFillFit:
        return heightToWidth < FilmHeightToWidth(camera);
    case FbxCamera::kOverscanFit:
        return heightToWidth > FilmHeightToWidth(camera);
    default:
        return false;
    }
}

// The height of the orthographic view of the extent, which the engine's size is.
double OrthoHeightOf(const FbxCamera& camera, double extent)
{
    const double heightToWidth = HeightToWidth(camera);
    return IsUsable(heightToWidth) && ExtentSpansWidth(camera, heightToWidth)
               ? extent * heightToWidth
               : extent;
}

// The height of the extent "OrthoZoom" gives, where the camera has a usable one; else the size
// its field of view spans at the distance it looks at. A size of 0 (a camera standing on the
// point it looks at) becomes the height of the tools' default zoom.
double OrthoSizeOf(const FbxCamera& camera, double fov)
{
    const double zoom = camera.orthoZoom.ValueAsDouble();
    if (IsUsable(zoom))
        return OrthoHeightOf(camera, ZoomIsExtentInUnits(camera) ? zoom : zoom * kOrthoZoomUnits);
    const kit::double3 position = camera.position.ValueAsDouble3();
    const double distance = kit::LookAtPositionAt(camera, kit::TimeValue(0))
                                .DistanceTo(kit::Vec4d(position[0], position[1], position[2]));
    const double size = 2.0 * distance * std::tan(fov * kDegreesToRadians * 0.5);
    return std::isfinite(size) && size <= 0.0 ? OrthoHeightOf(camera, kOrthoZoomUnits) : size;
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
