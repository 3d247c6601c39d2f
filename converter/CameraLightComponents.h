#pragma once
// The engine Camera and Light components of the FBX node attributes. The node's transform
// (with the turn that makes cameras and lights look along the engine's axis) is set by the
// node walk; these only fill the components.

#include "engine/Node.h"

namespace kit
{
class FbxCamera;
class FbxLight;
} // namespace kit

// The vertical field of view (degrees) for a horizontal one and a height-to-width ratio.
double VerticalFovOf(double horizontalFov, double heightToWidth);
// The camera's vertical field of view (degrees) by its aperture mode; 0 for an unknown mode.
double CameraFovOf(const kit::FbxCamera& camera);

// Adds a Camera: clip planes, and either the field of view or, for an orthographic camera,
// the size that shows at the distance it looks at what that field of view shows. A field of
// view or size that is not finite is left at the engine's default.
void CreateCameraFromFbx(Urho3D::Node* node, const kit::FbxCamera& camera);

// Adds a Light: point, spot or (any other type) directional. Point and spot lights reach as
// far as their decay or far attenuation says, with a ramp texture over that range, or
// 1000000 without a ramp when the range is not positive; a spot gets its cone's shape
// texture. Brightness is "Intensity" / 100.
void CreateLightFromFbx(Urho3D::Node* node, const kit::FbxLight& light);
