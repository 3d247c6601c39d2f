/*
 * Keeps the map's mapping as a private heap copy. SetMapping frees the held mapping and allocates
 * a fresh WeightedIndexMapping sized from the given one's two row counts, and CopyFrom reuses it.
 * TearDown frees the copy before the parent tears down. The source and destination geometries are
 * read from the object's links.
 */
#include "geometry/FbxGeometryWeightedMap.h"

#include "geometry/FbxGeometry.h"
#include "geometry/ObjectLinks.h"

namespace kit
{

WeightedIndexMapping* FbxGeometryWeightedMap::SetMapping(const WeightedIndexMapping* mapping)
{
    KitDelete(mapping_);
    // Cleared at once, so a failed allocation below leaves the map holding no mapping.
    mapping_ = nullptr;
    if (mapping)
    {
        mapping_ = KitNew<WeightedIndexMapping>(mapping->RowCount(0), mapping->RowCount(1));
        if (mapping_)
            mapping_->AssignFrom(*mapping);
    }
    return mapping_;
}

FbxGeometry* FbxGeometryWeightedMap::SourceGeometry() const
{
    return SourceOfAt<FbxGeometry>(*this, 0);
}

FbxGeometry* FbxGeometryWeightedMap::DestinationGeometry() const
{
    return FirstDestinationOf<FbxGeometry>(*this);
}

FbxObject* FbxGeometryWeightedMap::CopyFrom(const FbxObject& other)
{
    if (&other == this || !IsSameClass(&other))
        return this;
    ParentClass::CopyFrom(other);
    // The other map's mapping is copied, not shared; if the other has none, this one ends with
    // none.
    SetMapping(static_cast<const FbxGeometryWeightedMap&>(other).mapping_);
    return this;
}

void FbxGeometryWeightedMap::InitProperties(FbxObject* source)
{
    ParentClass::InitProperties(source);
    mapping_ = nullptr;
}

void FbxGeometryWeightedMap::TearDown(bool recursive)
{
    KitDelete(mapping_);
    mapping_ = nullptr;
    ParentClass::TearDown(recursive);
}

} // namespace kit
