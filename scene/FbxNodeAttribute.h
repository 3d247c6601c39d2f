// The base of everything a node can be: null, skeleton, camera, light and the geometry
// classes. An attribute is linked to the nodes that use it as a source of their root
// property; one attribute may serve several nodes (instancing). Each class answers its kind
// code (AttributeKind); the base answers 0, like the geometry base classes that keep it.
#pragma once

#include "objects/ObjectClass.h"

#include <cstdint>

namespace kit
{

class FbxNode;

// The kind codes of the node attributes. Codes without a class here stay reserved.
enum NodeAttributeKind : int32_t
{
    kUnknownAttribute = 0,
    kNullAttribute = 1,
    kMarkerAttribute = 2,
    kSkeletonAttribute = 3,
    kMeshAttribute = 4,
    kNurbsAttribute = 5,
    kPatchAttribute = 6,
    kCameraAttribute = 7,
    kCameraStereoAttribute = 8,
    kCameraSwitcherAttribute = 9,
    kLightAttribute = 10,
    kOpticalReferenceAttribute = 11,
    kOpticalMarkerAttribute = 12,
    kNurbsCurveAttribute = 13,
    kTrimNurbsSurfaceAttribute = 14,
    kBoundaryAttribute = 15,
    kNurbsSurfaceAttribute = 16,
    kShapeAttribute = 17,
    kLodGroupAttribute = 18,
    kSubDivAttribute = 19,
    kCachedEffectAttribute = 20,
    kLineAttribute = 21,
};

// Kinds that make a node's geometry (a shape never does).
bool IsGeometryKind(NodeAttributeKind kind);

class FbxNodeAttribute : public ObjectClass<FbxNodeAttribute, FbxObject>
{
public:
    virtual NodeAttributeKind AttributeKind() const { return kUnknownAttribute; }

    // The nodes that use the attribute, in connection order; null outside 0 .. count - 1.
    int OwnerNodeCount() const;
    FbxNode* OwnerNodeAt(int index) const;

    // "Color": three doubles, (0.8, 0.8, 0.8) by default.
    PropertyRef color;

    // Only for allocators.
    FbxNodeAttribute(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstObject) override;
};

} // namespace kit
