/*
 * Defines the attribute base's single class property, "Color", and finds the nodes using an
 * attribute by filtering the destination links of its root property down to nodes; IsGeometryKind
 * names the kind codes that count as a node's geometry.
 */
#include "scene/FbxNodeAttribute.h"

#include "objects/ObjectFilter.h"
#include "scene/ClassProperty.h"
#include "scene/FbxNode.h"

namespace kit
{

// Nine codes count; every other code, shape and unknown included, yields false.
bool IsGeometryKind(NodeAttributeKind kind)
{
    switch (kind)
    {
    case kMeshAttribute:
    case kNurbsAttribute:
    case kPatchAttribute:
    case kNurbsCurveAttribute:
    case kTrimNurbsSurfaceAttribute:
    case kBoundaryAttribute:
    case kNurbsSurfaceAttribute:
    case kSubDivAttribute:
    case kLineAttribute:
        return true;
    default:
        return false;
    }
}

void FbxNodeAttribute::BuildClassProperties(bool firstObject)
{
    FbxObject::BuildClassProperties(firstObject);
    color = BuildClassProperty(
        RootProperty(), {"Color", StandardDataType::Color, ClassDefault::Vector(0.8, 0.8, 0.8)},
        firstObject);
}

int FbxNodeAttribute::OwnerNodeCount() const
{
    return RootProperty().DestinationObjectCountOf(ObjectFilter::ForClass(FbxNode::ClassId));
}

FbxNode* FbxNodeAttribute::OwnerNodeAt(int index) const
{
    return static_cast<FbxNode*>(
        RootProperty().DestinationObjectOfAt(ObjectFilter::ForClass(FbxNode::ClassId), index));
}

} // namespace kit
