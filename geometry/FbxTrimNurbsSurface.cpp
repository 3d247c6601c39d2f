/*
 * Counts, fetches and groups the boundary objects connected as sources of the surface's root
 * property. The count and index lookups filter by the FbxBoundary class. RebuildRegions walks
 * every source once, skipping non-boundaries, and records where each region ends, which
 * RegionCount and RegionEnd then read.
 */
#include "geometry/FbxTrimNurbsSurface.h"

#include "geometry/FbxBoundary.h"
#include "objects/ObjectCast.h"
#include "objects/ObjectFilter.h"

namespace kit
{

int FbxTrimNurbsSurface::BoundaryCount() const
{
    return RootProperty().SourceObjectCountOf(ObjectFilter::ForClass(FbxBoundary::ClassId));
}

FbxBoundary* FbxTrimNurbsSurface::BoundaryAt(int index) const
{
    return static_cast<FbxBoundary*>(
        RootProperty().SourceObjectOfAt(ObjectFilter::ForClass(FbxBoundary::ClassId), index));
}

void FbxTrimNurbsSurface::RebuildRegions()
{
    regions_.Clear();
    // One pass over the sources: a surface may carry many boundaries.
    const PropertyRef& root = RootProperty();
    for (int i = 0, count = root.SourceObjectCount(); i < count; ++i)
    {
        FbxBoundary* boundary = ObjectCast<FbxBoundary>(root.SourceObjectAt(i));
        if (!boundary)
            continue;
        const PropertyRef& outer = boundary->outerBoundary;
        // Indices count boundary sources only. Example: outer, inner, inner, outer, inner gives
        // [0], [1], [2], [2, 3], [2, 4]. A new outer boundary ends its region at the last end + 1,
        // and an inner one moves the last end up.
        if (regions_.Count() == 0)
        {
            // Writes the boundary's own property, so a rebuild changes a false flag on the first
            // boundary.
            if (!outer.ValueAsBool())
                outer.AssignAsBool(true);
            regions_.Append(0);
        }
        else if (outer.ValueAsBool())
            regions_.Append(regions_[regions_.Count() - 1] + 1);
        else
            ++regions_[regions_.Count() - 1];
    }
}

int32_t FbxTrimNurbsSurface::RegionEnd(int region) const
{
    return region >= 0 && region < regions_.Count() ? regions_[region] : -1;
}

} // namespace kit
