// A NURBS surface cut to regions by boundaries: its FbxBoundary sources, in connection order.
// Each region starts with an outer boundary, followed by the inner ones that cut holes into it;
// the region list holds, per region, the index of its last boundary. No reader fills the
// surface itself.
#pragma once

#include "foundation/KitArray.h"
#include "geometry/FbxGeometry.h"

#include <cstdint>

namespace kit
{

class FbxBoundary;

class FbxTrimNurbsSurface : public ObjectClass<FbxTrimNurbsSurface, FbxGeometry>
{
public:
    // Only for allocators.
    FbxTrimNurbsSurface(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name)
    {
    }

    NodeAttributeKind AttributeKind() const override { return kTrimNurbsSurfaceAttribute; }

    int BoundaryCount() const;
    // Null outside 0 .. count - 1.
    FbxBoundary* BoundaryAt(int index) const;

    // Makes the region list anew from the boundaries: the first one is made an outer boundary
    // (files may leave that unsaid), each further outer boundary starts a region.
    void RebuildRegions();
    int RegionCount() const { return regions_.Count(); }
    // The index of the region's last boundary; -1 outside 0 .. count - 1.
    int32_t RegionEnd(int region) const;

private:
    KitArray<int32_t> regions_;
};

} // namespace kit
