// The corners that use each control point of a mesh: one list per control point of the global
// corner indices, ascending. Corners whose control point lies outside the mesh's points are in
// no list. The map owns its lists; callers may also fill lists of their own after
// AllocateLists (the 7.x reader keeps each point's neighbours this way).
#pragma once

#include "foundation/KitArray.h"

#include <cstdint>

namespace kit
{

class FbxMesh;

class ControlPointCornerMap
{
public:
    ControlPointCornerMap() = default;
    ControlPointCornerMap(const ControlPointCornerMap&) = delete;
    ControlPointCornerMap& operator=(const ControlPointCornerMap&) = delete;
    ~ControlPointCornerMap() { Clear(); }

    // Replaces the lists by one exact list per control point of the mesh; none for a null
    // mesh or one without control points, or when memory runs out.
    void Build(const FbxMesh* mesh);
    // Appends count empty lists; false (and no lists at all) for count <= 0 or no memory.
    bool AllocateLists(int32_t count);
    int32_t Count() const { return lists_.Count(); }
    bool HasLists() const { return !lists_.IsEmpty(); }
    // Null outside 0 .. count - 1.
    KitArray<int32_t>* ListAt(int32_t controlPoint);
    const KitArray<int32_t>* ListAt(int32_t controlPoint) const;
    // Frees every list.
    void Clear() { lists_.DeleteAllAndFree(); }

private:
    KitArray<KitArray<int32_t>*> lists_;
};

} // namespace kit
