// An object holding a weighted mapping between the control points (or corners) of two
// geometries: the geometry it maps from is its first FbxGeometry source, the one it maps to its
// first FbxGeometry destination. The map owns its mapping, always a copy of what it was given.
#pragma once

#include "geometry/WeightedIndexMapping.h"
#include "objects/ObjectClass.h"

namespace kit
{

class FbxGeometry;

class FbxGeometryWeightedMap : public ObjectClass<FbxGeometryWeightedMap, FbxObject>
{
public:
    // Only for allocators.
    FbxGeometryWeightedMap(FbxObjectManager* manager, const char* name)
        : ObjectClass(manager, name)
    {
    }

    // Replaces the held mapping by a copy of the given one (null only frees it); the new
    // mapping, or null.
    WeightedIndexMapping* SetMapping(const WeightedIndexMapping* mapping);
    WeightedIndexMapping* Mapping() const { return mapping_; }
    FbxGeometry* SourceGeometry() const;
    FbxGeometry* DestinationGeometry() const;

    FbxObject* CopyFrom(const FbxObject& other) override;
    void InitProperties(FbxObject* source) override;
    void TearDown(bool recursive) override;

private:
    WeightedIndexMapping* mapping_ = nullptr;
};

} // namespace kit
