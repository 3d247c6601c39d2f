/*
 * Builds the light's class properties from a table on top of the node attribute's own, then bounds
 * the four barn doors, tags the light "Light", and links or finds a texture through the light's
 * root property. BuildClassProperties needs the base class to run first, and the texture look-up
 * depends on the texture class being registered under its name.
 */
#include "scene/FbxLight.h"

#include "objects/ClassRegistry.h"
#include "objects/ObjectFilter.h"
#include "objects/PropertyEntry.h"
#include "scene/ClassProperty.h"

namespace kit
{

namespace
{

using D = StandardDataType;
using V = ClassDefault;

constexpr uint32_t kAnimatable = PropertyFlags::Animatable;

// Null-terminated enum names; the index is the stored value, so 0 is "Point Light" and 4 is
// "Volume Light", matching FbxLight::LightType.
constexpr const char* kLightTypes[] = {"Point Light", "Infinite Light", "Spot Light",
                                       "Area Light",  "Volume Light",   nullptr};
// Indexed like FbxLight::DecayType: 0 is "None", 3 is "Cubic".
constexpr const char* kDecayTypes[] = {"None", "Linear", "Quadratic", "Cubic", nullptr};
constexpr const char* kAreaLightShapes[] = {"Rectangle", "Sphere", nullptr};

// Row 6 takes the attribute's "Color", made just before by the base class: the light makes it
// animatable and gives it its own class value.
const ClassPropertyRow<FbxLight> kLightProperties[] = {
    {&FbxLight::lightType, {"LightType", D::Enum, V::Integer(0), kLightTypes}},
    {&FbxLight::castLightOnObject, {"CastLightOnObject", D::Bool, V::Bool(true)}},
    {&FbxLight::drawVolumetricLight, {"DrawVolumetricLight", D::Bool, V::Bool(true)}},
    {&FbxLight::drawGroundProjection, {"DrawGroundProjection", D::Bool, V::Bool(true)}},
    {&FbxLight::drawFrontFacingVolumetricLight,
     {"DrawFrontFacingVolumetricLight", D::Bool, V::Bool(false)}},
    {&FbxLight::color, {"Color", D::Color, V::Vector(1, 1, 1), nullptr, kAnimatable}},
    {&FbxLight::intensity, {"Intensity", D::Number, V::Number(100), nullptr, kAnimatable}},
    {&FbxLight::innerAngle, {"InnerAngle", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxLight::outerAngle, {"OuterAngle", D::Number, V::Number(45), nullptr, kAnimatable}},
    {&FbxLight::fog, {"Fog", D::Number, V::Number(50), nullptr, kAnimatable}},
    {&FbxLight::decayType, {"DecayType", D::Enum, V::Integer(0), kDecayTypes}},
    {&FbxLight::decayStart, {"DecayStart", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxLight::fileName, {"FileName", D::KString, V::Text("")}},
    {&FbxLight::enableNearAttenuation, {"EnableNearAttenuation", D::Bool, V::Bool(false)}},
    {&FbxLight::nearAttenuationStart,
     {"NearAttenuationStart", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxLight::nearAttenuationEnd,
     {"NearAttenuationEnd", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxLight::enableFarAttenuation, {"EnableFarAttenuation", D::Bool, V::Bool(false)}},
    {&FbxLight::farAttenuationStart,
     {"FarAttenuationStart", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxLight::farAttenuationEnd,
     {"FarAttenuationEnd", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxLight::castShadows, {"CastShadows", D::Bool, V::Bool(false)}},
    {&FbxLight::shadowColor,
     {"ShadowColor", D::Color, V::Vector(0, 0, 0), nullptr, kAnimatable}},
    {&FbxLight::areaLightShape, {"AreaLightShape", D::Enum, V::Integer(0), kAreaLightShapes}},
    // Float properties: the double default converts exactly.
    {&FbxLight::leftBarnDoor, {"LeftBarnDoor", D::Float, V::Number(20), nullptr, kAnimatable}},
    {&FbxLight::rightBarnDoor, {"RightBarnDoor", D::Float, V::Number(20), nullptr, kAnimatable}},
    {&FbxLight::topBarnDoor, {"TopBarnDoor", D::Float, V::Number(20), nullptr, kAnimatable}},
    {&FbxLight::bottomBarnDoor,
     {"BottomBarnDoor", D::Float, V::Number(20), nullptr, kAnimatable}},
    {&FbxLight::enableBarnDoor, {"EnableBarnDoor", D::Bool, V::Bool(false), nullptr, kAnimatable}},
};
// 27 rows: the 26 light members plus the attribute's "Color". A row added or removed without
// changing this count fails the build.
static_assert(std::size(kLightProperties) == 27);

// Member pointers, so BuildClassProperties can put the same bounds on each door in one loop.
constexpr PropertyRef FbxLight::*kBarnDoors[] = {&FbxLight::leftBarnDoor, &FbxLight::rightBarnDoor,
                                                 &FbxLight::topBarnDoor, &FbxLight::bottomBarnDoor};
// Degrees; each door is bounded to -90 .. 90.
constexpr double kBarnDoorLimit = 90;

// Textures belong to a later layer: their class is found by name once registered.
const ClassByName kTextureClass("FbxTexture");

} // namespace

// The order is required: the base properties come first, then the table rows, then the bounds,
// which need the door properties to exist already.
void FbxLight::BuildClassProperties(bool firstObject)
{
    FbxNodeAttribute::BuildClassProperties(firstObject);
    BuildClassPropertyTable(*this, kLightProperties, firstObject);
    // Runs on every call, so the bounds are stored again whatever firstObject is.
    for (PropertyRef FbxLight::*door : kBarnDoors)
        (this->*door).StoreBounds(-kBarnDoorLimit, kBarnDoorLimit);
}

// Always the single tag "Light", whatever the light type.
KitStringList FbxLight::KindTags() const
{
    KitStringList tags;
    tags.Append("Light");
    return tags;
}

bool FbxLight::ConnectTexture(FbxObject* texture)
{
    // The texture becomes a source object of the light's root property, which is where
    // ConnectedTexture looks for it.
    return RootProperty().LinkSourceObject(texture, 0);
}

FbxObject* FbxLight::ConnectedTexture() const
{
    // Resolved by name on each call. Until the texture class is registered the handle is null, and
    // no texture is reported even if one is linked.
    const ClassRef textureClass = kTextureClass.Get();
    if (textureClass.IsNull())
        return nullptr;
    // Only sources of the texture class count; index 0 takes the first of them.
    return RootProperty().SourceObjectOfAt(ObjectFilter::ForClass(textureClass), 0);
}

} // namespace kit
