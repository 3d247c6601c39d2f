// The node attribute of a light source: type, colour and intensity, spot cone angles, decay,
// attenuation ranges, shadows, area shape, barn doors and display switches. Everything is a
// class property, read and written by name or through the members below; bounds stored on the
// barn doors are advisory (nothing clamps to them). Angles are in degrees.
#pragma once

#include "objects/ObjectClass.h"
#include "scene/FbxNodeAttribute.h"

#include <cstdint>

namespace kit
{

class FbxLight : public ObjectClass<FbxLight, FbxNodeAttribute>
{
public:
    // "LightType" values.
    enum LightType : int32_t
    {
        kPoint = 0,
        kInfinite = 1,
        kSpot = 2,
        kArea = 3,
        kVolume = 4,
    };
    // "DecayType" values.
    enum DecayType : int32_t
    {
        kNoDecay = 0,
        kLinearDecay = 1,
        kQuadraticDecay = 2,
        kCubicDecay = 3,
    };

    NodeAttributeKind AttributeKind() const override { return kLightAttribute; }
    KitStringList KindTags() const override;

    // Links the texture as a source of the light itself; the link's result.
    bool ConnectTexture(FbxObject* texture);
    // The first source of the light that is a texture; null when none.
    FbxObject* ConnectedTexture() const;

    // --- Class properties, in creation order. "Color" is the attribute's own property
    // (FbxNodeAttribute::color), animatable on a light and (1, 1, 1) by default. ---
    PropertyRef lightType;
    PropertyRef castLightOnObject;
    PropertyRef drawVolumetricLight;
    PropertyRef drawGroundProjection;
    PropertyRef drawFrontFacingVolumetricLight;
    PropertyRef intensity;
    PropertyRef innerAngle;
    PropertyRef outerAngle;
    PropertyRef fog;
    PropertyRef decayType;
    PropertyRef decayStart;
    PropertyRef fileName;
    PropertyRef enableNearAttenuation;
    PropertyRef nearAttenuationStart;
    PropertyRef nearAttenuationEnd;
    PropertyRef enableFarAttenuation;
    PropertyRef farAttenuationStart;
    PropertyRef farAttenuationEnd;
    PropertyRef castShadows;
    PropertyRef shadowColor;
    PropertyRef areaLightShape;
    PropertyRef leftBarnDoor;
    PropertyRef rightBarnDoor;
    PropertyRef topBarnDoor;
    PropertyRef bottomBarnDoor;
    PropertyRef enableBarnDoor;

    // Only for allocators.
    FbxLight(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstObject) override;
};

} // namespace kit
