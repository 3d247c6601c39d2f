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
// A horizontal angle turns vertical by the render size's shape, or by the film's where the
// render size has none (0 by 0).
double CameraFovOf(const kit::FbxCamera& camera);

// Adds a Camera: clip planes, and either the field of view or, for an orthographic camera,
// the size, which is the view's height. The extent the tools show is "OrthoZoom" × 30 units (a
// Blender binary file's "OrthoZoom" is the extent itself); it spans the side of the render size
// that "GateFit" fits, so a horizontal fit (or a fill or overscan fit that comes to one) turns
// it into the height by the render size's shape. Only without a usable zoom the size is what
// the field of view shows at the distance the camera looks at, and the default zoom's height
// where that is 0. A field of view or size that is not finite is left at the engine's default.
void CreateCameraFromFbx(Urho3D::Node* node, const kit::FbxCamera& camera);

// Adds a Light: point (point, area and volume lights), spot or directional (infinite lights).
// Point and spot lights reach as far as their decay or far attenuation says, with a ramp
// texture over that range, or 1000000 without a ramp when the range is not positive; a spot
// gets its cone's shape texture. Brightness is "Intensity" / 100.
void CreateLightFromFbx(Urho3D::Node* node, const kit::FbxLight& light);
