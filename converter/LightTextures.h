#pragma once
// What a light's generated textures hold: its range, the intensity over distance (the ramp,
// 128 × 1) and over the spot cone (the shape, 128 × 128). All in single precision, step by
// step as written, so that the images come out the same on every build.

#include "engine/Image.h"

namespace kit
{
class FbxLight;
}

// The distance the light reaches: "FarAttenuationEnd" with far attenuation on, else the decay
// start times 51, 7 or 4 for linear, quadratic or cubic decay, where the decay has brought the
// light to about 1/50 of its strength (1/51, 1/49, 1/64); 0 without decay. The decay start is
// "DecayStart", or one unit where that is 0 (decay from the light's position).
float LightRange(const kit::FbxLight& light);

// The light's intensity (0 to 1) at the distance: 1 up to the decay start (as for the range),
// (start / distance)^n beyond it, then near and far attenuation with a smooth step between
// start and end. A value that computes to NaN is 0.
float LightRampValue(float distance, const kit::FbxLight& light);

// The spot's intensity at the angle (degrees) from its axis: 1 inside half the inner angle,
// 0 beyond half the outer angle, a smooth step between.
float SpotShapeValue(float angle, const kit::FbxLight& light);

// The ramp over the light's range, pixel i at the distance range × (i / 127 − 1/256).
void FillRampImage(Urho3D::Image& image, const kit::FbxLight& light);
// The spot shape, centred: the angle grows with the distance from the centre, reaching half
// the outer angle at the edge.
void FillShapeImage(Urho3D::Image& image, const kit::FbxLight& light);
