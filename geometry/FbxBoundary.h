// One boundary of a trimmed NURBS surface (FbxTrimNurbsSurface): a closed loop of curves on the
// surface that either bounds a region from outside or cuts a hole into it. No reader fills its
// curves; "OuterBoundary" tells which kind it is.
#pragma once

#include "geometry/FbxGeometry.h"

namespace kit
{

class FbxBoundary : public ObjectClass<FbxBoundary, FbxGeometry>
{
public:
    // Only for allocators.
    FbxBoundary(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    NodeAttributeKind AttributeKind() const override { return kBoundaryAttribute; }

    // "OuterBoundary": bool, false.
    PropertyRef outerBoundary;

protected:
    void BuildClassProperties(bool firstObject) override;
};

} // namespace kit
