/*
 * Builds, for each control point of a mesh, a list of the corners that reference it, and owns
 * those lists. Build clears the map and makes one empty list per point through AllocateLists. It
 * then counts each point's references, reserves each list at its count, and fills the lists in
 * corner order, so every list comes out ascending.
 */
#include "geometry/ControlPointCornerMap.h"

#include "geometry/FbxMesh.h"

namespace kit
{

bool ControlPointCornerMap::AllocateLists(int32_t count)
{
    // The second test keeps Count() + count within int32. Any failure clears every list, including
    // lists that existed before the call.
    if (count <= 0 || count > INT32_MAX - lists_.Count() ||
        !lists_.ReserveCapacity(lists_.Count() + count))
    {
        Clear();
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        KitArray<int32_t>* list = KitNew<KitArray<int32_t>>();
        if (!list)
        {
            Clear();
            return false;
        }
        lists_.Append(list);
    }
    return true;
}

void ControlPointCornerMap::Build(const FbxMesh* mesh)
{
    Clear();
    if (!mesh || !AllocateLists(mesh->ControlPointCount()))
        return;
    // Counted first, so that every list is allocated once at its exact size.
    const int32_t pointCount = mesh->ControlPointCount();
    const int32_t* corners = mesh->CornerControlPoints();
    const int32_t cornerCount = mesh->CornerCount();
    KitArray<int32_t> counts;
    // If this fails, the lists stay allocated but empty.
    if (!counts.SetSize(pointCount))
        return;
    for (int32_t& count : counts)
        count = 0;
    for (int32_t c = 0; c < cornerCount; ++c)
        if (corners[c] >= 0 && corners[c] < pointCount)
            ++counts[corners[c]];
    for (int32_t cp = 0; cp < pointCount; ++cp)
        if (counts[cp] > 0)
            lists_[cp]->ReserveCapacity(counts[cp]);
    for (int32_t c = 0; c < cornerCount; ++c)
        if (corners[c] >= 0 && corners[c] < pointCount)
            lists_[corners[c]]->Append(c);
}

KitArray<int32_t>* ControlPointCornerMap::ListAt(int32_t controlPoint)
{
    return controlPoint >= 0 && controlPoint < lists_.Count() ? lists_[controlPoint] : nullptr;
}

const KitArray<int32_t>* ControlPointCornerMap::ListAt(int32_t controlPoint) const
{
    return controlPoint >= 0 && controlPoint < lists_.Count() ? lists_[controlPoint] : nullptr;
}

} // namespace kit
