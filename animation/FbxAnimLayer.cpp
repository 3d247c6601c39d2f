/*
 * Defines the layer's class properties, builds curve nodes for properties, and reads and writes
 * the bypass bit set, one bit per property type code. Any attempted link or unlink and any written
 * value on a layer calls AnimationGraphChanged, so data kept about the animation graph gets
 * rebuilt.
 */
#include "animation/FbxAnimLayer.h"

#include "animation/AnimEvalStateCache.h"
#include "animation/FbxAnimCurveNode.h"
#include "objects/ConnectionEvent.h"
#include "objects/PropertyEntry.h"
#include "scene/ClassProperty.h"

namespace kit
{

namespace
{

using D = StandardDataType;
using V = ClassDefault;

// Bits 0 through 23 set, that is 16777215; IsBlendModeBypassed never reads bit 0, since codes
// below 1 answer false there.
constexpr uint64_t kEveryTypeBits = (uint64_t(1) << 24) - 1;

// Weight defaults to 100 percent and is the only animatable row; blend mode starts additive,
// rotation by layer, scale multiplying, and a bypass of 0 bypasses no type.
const ClassPropertyRow<FbxAnimLayer> kLayerProperties[] = {
    {&FbxAnimLayer::weight,
     {"Weight", D::Number, V::Number(100.0), nullptr, PropertyFlags::Animatable}},
    {&FbxAnimLayer::mute, {"Mute", D::Bool, V::Bool(false)}},
    {&FbxAnimLayer::solo, {"Solo", D::Bool, V::Bool(false)}},
    {&FbxAnimLayer::lock, {"Lock", D::Bool, V::Bool(false)}},
    {&FbxAnimLayer::color, {"Color", D::Color, V::Vector(0.8, 0.8, 0.8)}},
    {&FbxAnimLayer::blendMode, {"BlendMode", D::Enum, V::Integer(FbxAnimLayer::kBlendAdditive)}},
    {&FbxAnimLayer::rotationAccumulationMode,
     {"RotationAccumulationMode", D::Enum, V::Integer(FbxAnimLayer::kRotationByLayer)}},
    {&FbxAnimLayer::scaleAccumulationMode,
     {"ScaleAccumulationMode", D::Enum, V::Integer(FbxAnimLayer::kScaleMultiply)}},
    {&FbxAnimLayer::blendModeBypass, {"BlendModeBypass", D::ULongLong, V::UnsignedLong(0)}},
};

} // namespace

FbxAnimLayer* CastToAnimLayer(FbxObject* object)
{
    return object && object->ClassOf().IsA(FbxAnimLayer::ClassId)
               ? static_cast<FbxAnimLayer*>(object)
               : nullptr;
}

bool FbxAnimLayer::OnConnectionEvent(const ConnectionEvent& event)
{
    if (event.kind == ConnectionEvent::kLinkAttempted ||
        event.kind == ConnectionEvent::kUnlinkAttempted)
        AnimationGraphChanged();
    return FbxCollection::OnConnectionEvent(event);
}

bool FbxAnimLayer::OnPropertyEvent(int kind, const PropertyRef& property)
{
    if (kind == PropertyRef::kValueSet)
        AnimationGraphChanged();
    return FbxCollection::OnPropertyEvent(kind, property);
}

void FbxAnimLayer::BuildClassProperties(bool firstObject)
{
    FbxCollection::BuildClassProperties(firstObject);
    BuildClassPropertyTable(*this, kLayerProperties, firstObject);
}

FbxAnimCurveNode* FbxAnimLayer::NewCurveNodeForProperty(const PropertyRef& property)
{
    // Invalid or non-animatable properties are refused before the scene is looked up, so nothing
    // is created for them.
    if (!property.Exists() || !property.HasFlag(PropertyFlags::Animatable))
        return nullptr;
    FbxObject* scene = OwnerScene();
    if (!scene)
        return nullptr;
    FbxAnimCurveNode* node = FbxAnimCurveNode::CreateForProperty(property, scene);
    if (!node)
        return nullptr;
    // The node joins the layer and the property is flagged and linked only after creation
    // succeeded, so a failure leaves the property unflagged.
    JoinMember(node);
    property.ChangeFlag(PropertyFlags::Animated, true);
    property.LinkSourceObject(node, 0);
    return node;
}

bool FbxAnimLayer::IsBlendModeBypassed(PropertyTypeCode code) const
{
    if (code < 1 || code > 23)
        return false;
    // For code 5 with bits 32, (32 >> 5) & 1 is 1, so type 5 blends in override mode.
    return (blendModeBypass.ValueAsULongLong() >> code) & 1;
}

void FbxAnimLayer::SetBlendModeBypass(PropertyTypeCode code, bool on)
{
    // Codes 1 to 23 change one bit; 24 writes the whole mask.
    if (code < 1 || code > kBypassAllTypes)
        return;
    uint64_t bits = blendModeBypass.ValueAsULongLong();
    // Setting code 3 on over bits 0 gives 8; clearing it again gives 0.
    if (code == kBypassAllTypes)
        bits = on ? kEveryTypeBits : 0;
    else if (on)
        bits |= uint64_t(1) << code;
    else
        bits &= ~(uint64_t(1) << code);
    blendModeBypass.AssignAsULongLong(bits);
}

void FbxAnimLayer::ResetDefaults()
{
    // The class values are the defaults; a value equal to them returns to inheriting.
    RestoreClassValues();
}

} // namespace kit
