// The node attribute of a joint or bone: a skeleton type, a display size, a limb length and a
// limb colour (the attribute's own "Color"). A new skeleton is a root (type 0) whose colour is
// (0.8, 0.8, 0.8) and not written to files; readers set the type, then, for limbs and limb
// nodes, the colour. The type also decides the subtype name and kind tags the object reports.
#pragma once

#include "foundation/Color4d.h"
#include "objects/ObjectClass.h"
#include "scene/FbxNodeAttribute.h"

#include <cstdint>

namespace kit
{

class FbxSkeleton : public ObjectClass<FbxSkeleton, FbxNodeAttribute>
{
public:
    // Skeleton types; any other value is stored as it is and reports no subtype name.
    enum SkeletonType : int32_t
    {
        kRoot = 0,
        kLimb = 1,
        kLimbNode = 2,
        kEffector = 3,
    };
    static constexpr int32_t DefaultSkeletonType() { return kRoot; }
    static constexpr double DefaultLimbLength() { return 1.0; }
    static constexpr double DefaultSize() { return 100.0; }
    static Color4d DefaultLimbNodeColor() { return Color4d(0.8, 0.8, 0.8, 1.0); }

    NodeAttributeKind AttributeKind() const override { return kSkeletonAttribute; }
    // "Root" for roots and effectors, "Limb", "LimbNode"; empty for any other type.
    KitString FileSubTypeName() const override;
    // ("Null", "Skeleton", "Root") for roots and effectors, ("Skeleton") for limbs and limb
    // nodes, none for any other type.
    KitStringList KindTags() const override;
    // Defaults, names and property values, then the other's type, limb length and colour as
    // its type allows, and its indicators (the type indicator ends set). Nothing from another
    // class.
    FbxObject* CopyFrom(const FbxObject& other) override;
    // A clone keeps its source's property values; only type and indicators are reset.
    void InitProperties(FbxObject* source) override;

    // Type 0 and indicators cleared; with values also "Color", "Size" and "LimbLength".
    void ResetValues(bool withValues);
    void ResetToDefaults() { ResetValues(true); }

    // Any value is stored; "Color" is written to files only for limbs and limb nodes.
    void WriteSkeletonType(int32_t type);
    int32_t SkeletonTypeOf() const { return type_; }
    bool TypeIndicatorOf() const { return typeIndicator_; }
    // Only limbs and limb nodes take a colour (red, green, blue); false for any other type.
    bool WriteLimbNodeColor(const Color4d& colour);
    // "Color" with alpha 1.
    Color4d LimbNodeColorOf() const;
    bool ColorIndicatorOf() const { return colorIndicator_; }
    // Whether the owner node's parent is no skeleton; false without an owner node.
    bool IsSkeletonRoot() const;

    PropertyRef size;
    PropertyRef limbLength; // hidden

    // Only for allocators.
    FbxSkeleton(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstObject) override;

private:
    static bool TakesColour(int32_t type) { return type == kLimb || type == kLimbNode; }

    int32_t type_ = kRoot;
    // Only copied between skeletons; nothing reads the limb-length and second indicators.
    bool limbLengthIndicator_ = false;
    bool secondIndicator_ = false;
    bool colorIndicator_ = false;
    bool typeIndicator_ = false;
};

} // namespace kit
