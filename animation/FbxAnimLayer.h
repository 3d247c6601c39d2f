// One layer of a take: its sources are the curve nodes that animate properties on it. How the
// layer blends onto the layers before it is said by its properties: "Weight" (percent, may be
// animated on the layer itself), "Mute", "BlendMode", "RotationAccumulationMode",
// "ScaleAccumulationMode" and "BlendModeBypass" (bit c set: properties of base type code c
// blend in override mode). "Solo", "Lock" and "Color" are kept for copies only.
#pragma once

#include "objects/FbxCollection.h"

namespace kit
{

class FbxAnimCurveNode;

class FbxAnimLayer : public ObjectClass<FbxAnimLayer, FbxCollection>
{
public:
    enum BlendMode : int32_t
    {
        kBlendAdditive = 0,
        kBlendOverride = 1,
        kBlendOverridePassthrough = 2,
    };
    enum RotationAccumulation : int32_t
    {
        kRotationByLayer = 0, // through quaternions
        kRotationByChannel = 1,
    };
    enum ScaleAccumulation : int32_t
    {
        kScaleMultiply = 0,
        kScaleAdditive = 1,
    };
    // The "BlendModeBypass" code that stands for every type code.
    static constexpr int32_t kBypassAllTypes = 24;

    // A new curve node for the property, linked as a source of this layer and of the property,
    // which is flagged animated; null for an invalid property, one that is not animatable, or a
    // layer in no scene.
    FbxAnimCurveNode* NewCurveNodeForProperty(const PropertyRef& property);
    // False for codes outside 1 to 23.
    bool IsBlendModeBypassed(PropertyTypeCode code) const;
    // Codes outside 1 to 24 change nothing; kBypassAllTypes sets or clears bits 0 to 23.
    void SetBlendModeBypass(PropertyTypeCode code, bool on);
    // Every property takes its default again.
    void ResetDefaults();

    // --- Class properties, in creation order ---
    PropertyRef weight;
    PropertyRef mute;
    PropertyRef solo;
    PropertyRef lock;
    PropertyRef color;
    PropertyRef blendMode;
    PropertyRef rotationAccumulationMode;
    PropertyRef scaleAccumulationMode;
    PropertyRef blendModeBypass;

    // Only for allocators.
    FbxAnimLayer(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    // Links and written settings change what evaluation finds.
    bool OnConnectionEvent(const ConnectionEvent& event) override;
    bool OnPropertyEvent(int kind, const PropertyRef& property) override;

protected:
    void BuildClassProperties(bool firstObject) override;
};

// The object as a layer when its class is-a FbxAnimLayer, else null (also for null).
FbxAnimLayer* CastToAnimLayer(FbxObject* object);

// The layer's hook only marks the animation graph changed.
template <> struct ConnectionHookQuietInBulkTeardown<bool (FbxAnimLayer::*)(const ConnectionEvent&)>
{
    static constexpr bool value = true;
};

} // namespace kit
