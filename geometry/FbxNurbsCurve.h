// A NURBS curve, as files name it ("Geometry" of subtype "NurbsCurve"). The readers make it
// through its class so that connections to it resolve; no reader fills curve data into it, and
// the geometry processor leaves it as it is.
#pragma once

#include "geometry/FbxGeometry.h"

namespace kit
{

class FbxNurbsCurve : public ObjectClass<FbxNurbsCurve, FbxGeometry>
{
public:
    // Only for allocators.
    FbxNurbsCurve(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    NodeAttributeKind AttributeKind() const override { return kNurbsCurveAttribute; }
};

} // namespace kit
