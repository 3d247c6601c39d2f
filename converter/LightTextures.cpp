/*
 * Turns a light's attenuation and cone properties into grey images. LightRange sets the distance
 * the ramp spans. FillRampImage samples LightRampValue along that distance, and FillShapeImage
 * samples SpotShapeValue over a square whose edge reaches half the outer angle. Each fill resizes
 * the image it is given, overwrites every pixel, and stores the value in red, green and blue with
 * alpha 1.
 */
#include "converter/LightTextures.h"

#include "converter/PropertyFloats.h"
#include "scene/FbxLight.h"

#include <algorithm>
#include <cmath>

using namespace kit;
using Urho3D::Color;
using Urho3D::Image;

namespace
{

constexpr int kRampWidth = 128;
constexpr int kShapeSize = 128;

// (3 − 2t) t², the square in single precision, the rest in double, rounded back.
float Smooth(float t)
{
    const float square = t * t;
    return float((3.0 - 2.0 * double(t)) * double(square));
}

float Clamped(float t)
{
    return std::clamp(t, 0.0f, 1.0f);
}

// Where the decay starts. A start of 0 means decay from the light's own position, 1/d^n with d in
// scene units, which is full strength at one unit: counting from there keeps the ramp from
// being 0/0 at the light and 0 everywhere else.
float DecayStartOf(const FbxLight& light)
{
    const float start = FloatOf(light.decayStart);
    return start == 0.0f ? 1.0f : start;
}

} // namespace

float LightRange(const FbxLight& light)
{
    // With far attenuation on, the range is where it ends, whatever the decay, because from there
    // on the far factor below is 0.
    if (light.enableFarAttenuation.ValueAsBool())
        return FloatOf(light.farAttenuationEnd);
    const float start = DecayStartOf(light);
    switch (light.decayType.ValueAsInteger())
    {
    case FbxLight::kLinearDecay:
        return start * 51.0f;
    case FbxLight::kQuadraticDecay:
        return start * 7.0f;
    case FbxLight::kCubicDecay:
        return start * 4.0f;
    default:
        return 0.0f;
    }
}

float LightRampValue(float distance, const FbxLight& light)
{
    float value = 1.0f;
    const int32_t decay = light.decayType.ValueAsInteger();
    if (decay != FbxLight::kNoDecay)
    {
        const float start = DecayStartOf(light);
        // Up to the start the light keeps full strength, which also keeps a distance of 0 out of
        // the division. For example, quadratic decay with start 2 at distance 8 gives 2/8 = 0.25,
        // squared 0.0625.
        value = start <= distance ? start / distance : 1.0f;
        if (decay == FbxLight::kQuadraticDecay)
            value = value * value;
        else if (decay == FbxLight::kCubicDecay)
            value = value * value * value;
    }
    if (light.enableNearAttenuation.ValueAsBool())
    {
        const float start = FloatOf(light.nearAttenuationStart);
        const float end = FloatOf(light.nearAttenuationEnd);
        // Near and far attenuation multiply the decay. Equal start and end make a hard step
        // instead of dividing by 0: near passes light from the start on, and far stops it from the
        // start on.
        value *= start == end ? (start <= distance ? 1.0f : 0.0f)
                              : Smooth(Clamped((distance - start) / (end - start)));
    }
    if (light.enableFarAttenuation.ValueAsBool())
    {
        const float start = FloatOf(light.farAttenuationStart);
        const float end = FloatOf(light.farAttenuationEnd);
        value *= start == end ? (start > distance ? 1.0f : 0.0f)
                              : 1.0f - Smooth(Clamped((distance - start) / (end - start)));
    }
    // A NaN ratio, as from a NaN start or end, passes std::clamp unchanged and becomes 0 here.
    return std::isnan(value) ? 0.0f : value;
}

float SpotShapeValue(float angle, const FbxLight& light)
{
    const float inner = FloatOf(light.innerAngle) * 0.5f;
    const float outer = FloatOf(light.outerAngle) * 0.5f;
    if (inner == outer)
        return inner > angle ? 1.0f : 0.0f;
    // Inner 30 and outer 60 give half-angles 15 and 30. At 22.5 degrees t is 0.5, and the smooth
    // step gives 0.5.
    return 1.0f - Smooth(Clamped((angle - inner) / (outer - inner)));
}

void FillRampImage(Image& image, const FbxLight& light)
{
    image.SetSize(kRampWidth, 1, 1);
    const float range = LightRange(light);
    for (int i = 0; i < kRampWidth; ++i)
    {
        // Pixel 0 falls just below 0 and is clamped to distance 0. Pixel 127 samples 1 − 1/256 of
        // the range, not the range itself.
        float x = float(i) / float(kRampWidth - 1) - 0.00390625f;
        if (!(x > 0.0f))
            x = 0.0f;
        const float value = LightRampValue(range * x, light);
        image.SetPixel(i, 0, Color(value, value, value, 1.0f));
    }
}

void FillShapeImage(Image& image, const FbxLight& light)
{
    image.SetSize(kShapeSize, kShapeSize, 1);
    const float halfOuter = FloatOf(light.outerAngle) * 0.5f;
    for (int y = 0; y < kShapeSize; ++y)
    {
        const float fy = float(2 * y) / float(kShapeSize - 1) - 1.0f;
        for (int x = 0; x < kShapeSize; ++x)
        {
            const float fx = float(2 * x) / float(kShapeSize - 1) - 1.0f;
            // At pixel (127, 63), fx is 1 and fy is about −0.008, so the radius is about 0.992 and
            // the angle 0.992 times half the outer angle. The corners, at a radius near 1.41, lie
            // past half the outer angle.
            float radius = std::sqrt(fx * fx + fy * fy) - 0.0078125f;
            if (!(radius > 0.0f))
                radius = 0.0f;
            const float value = SpotShapeValue(radius * halfOuter, light);
            image.SetPixel(x, y, Color(value, value, value, 1.0f));
        }
    }
}
