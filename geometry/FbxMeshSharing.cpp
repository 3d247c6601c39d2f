// Normal sharing between two meshes of the same topology (FbxMesh::MatchNormalSharing): the
// 7.x reader recomputes a shape's normals on a copy of the base mesh and then makes them share
// wherever the base mesh's normals are shared.
#include "geometry/ControlPointCornerMap.h"
#include "geometry/FbxMesh.h"
#include "geometry/NearVectorGrid.h"

#include <algorithm>

namespace kit
{

namespace
{

// The normal elements of two meshes agree in layout.
bool SameNormalLayout(const FbxMesh& a, const FbxMesh& b)
{
    const int32_t count = a.NormalElementCount();
    if (count != b.NormalElementCount())
        return false;
    for (int32_t n = 0; n < count; ++n)
    {
        const LayerElementNormal* x = a.NormalElementAt(n);
        const LayerElementNormal* y = b.NormalElementAt(n);
        if (x->MappingMode() != y->MappingMode() || x->ReferenceMode() != y->ReferenceMode() ||
            x->DirectArray()->Count() != y->DirectArray()->Count() ||
            (x->UsesIndexArray() && x->IndexArray()->Count() != y->IndexArray()->Count()))
            return false;
    }
    return true;
}

// The normal entries of one element, read or rewritten in one pass.
class NormalValues
{
public:
    NormalValues(const LayerElement& element, LayerAccessMode mode)
        : element_(element), count_(element.DirectArray()->Count())
    {
        if (count_ > 0)
            values_ = element.DirectArray()->LockDouble4(mode);
        if (!values_)
            count_ = 0;
        if (element.UsesIndexArray())
        {
            indexCount_ = element.IndexArray()->Count();
            indices_ = indexCount_ > 0 ? static_cast<const int32_t*>(element.IndexArray()->LockData(
                                             kReadAccess, TypeCode::Integer))
                                       : nullptr;
            if (!indices_)
                indexCount_ = 0;
        }
    }
    ~NormalValues()
    {
        if (values_)
        {
            void* released = values_;
            element_.DirectArray()->ReleaseData(released, TypeCode::Double4);
        }
        if (indices_)
        {
            void* released = const_cast<int32_t*>(indices_);
            element_.IndexArray()->ReleaseData(released, TypeCode::Integer);
        }
    }
    NormalValues(const NormalValues&) = delete;
    NormalValues& operator=(const NormalValues&) = delete;

    bool IsReady() const { return values_ && (!element_.UsesIndexArray() || indices_); }
    // The entry of a corner (through the index array when there is one); -1 when it has none.
    int32_t EntryOf(int32_t corner) const
    {
        int32_t entry = corner;
        if (element_.UsesIndexArray())
            entry = corner >= 0 && corner < indexCount_ ? indices_[corner] : -1;
        return entry >= 0 && entry < count_ ? entry : -1;
    }
    Vec4d& At(int32_t entry) { return values_[entry]; }

private:
    const LayerElement& element_;
    int32_t count_;
    Vec4d* values_ = nullptr;
    int32_t indexCount_ = 0;
    const int32_t* indices_ = nullptr;
};

// Marks the normals that another one of the list is near, for a long list (a hub point): the
// grid gives each normal the last near one before it, in list order and then in reverse. Each
// search only walks past normals not near it, which lie apart from each other, so many equal or
// close normals cost no more than a few. False when memory runs out.
bool MarkNearOnes(const KitArray<Vec4d>& normals, KitArray<uint8_t>& marked)
{
    const int32_t count = normals.Count();
    KitArray<Vec4d> reversed;
    if (!reversed.SetSize(count))
        return false;
    std::reverse_copy(normals.begin(), normals.end(), reversed.begin());
    std::fill(marked.begin(), marked.end(), uint8_t(0));
    NearVectorGrid grid;
    const KitArray<Vec4d>* const lists[] = {&normals, &reversed};
    for (const KitArray<Vec4d>* list : lists)
    {
        if (!grid.Build(*list))
            return false;
        for (int32_t i = 0; i < count; ++i)
            if (grid.LastNearBelow((*list)[i], i, [](int32_t) { return true; }) >= 0)
                marked[list == &normals ? i : count - 1 - i] = 1;
    }
    return true;
}

// The entries of one control point's corners that share a normal in the other mesh, each once.
void SharedEntries(const int32_t* corners, int32_t count, const NormalValues& mine,
                   NormalValues& others, KitArray<int32_t>& shared)
{
    shared.Clear();
    // The corners that have an entry: the entry, and the normal it holds in the other mesh (which
    // has the same layout, so the same entries).
    KitArray<int32_t> entries;
    KitArray<Vec4d> normals;
    if (!entries.ReserveCapacity(count) || !normals.ReserveCapacity(count))
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t entry = mine.EntryOf(corners[i]);
        if (entry >= 0)
        {
            entries.Append(entry);
            normals.Append(others.At(entry));
        }
    }
    // An entry belongs when another corner's entry holds an equal normal in the other mesh.
    KitArray<uint8_t> marked;
    const bool gridded =
        count > 32 && marked.SetSize(normals.Count()) && MarkNearOnes(normals, marked);
    for (int32_t i = 0; i < entries.Count(); ++i)
    {
        bool match = gridded && marked[i];
        for (int32_t j = 0; !gridded && j < entries.Count() && !match; ++j)
            match = j != i && NearVectorGrid::Near(normals[i], normals[j]);
        if (match)
            shared.Append(entries[i]);
    }
    std::sort(shared.begin(), shared.end());
    shared.SetSize(int32_t(std::unique(shared.begin(), shared.end()) - shared.begin()));
}

} // namespace

bool FbxMesh::MatchNormalSharing(const FbxMesh* other)
{
    if (!SameTopologyAs(other) || !SameNormalLayout(*this, *other))
        return false;
    ControlPointCornerMap map;
    map.Build(this);
    if (!map.HasLists())
        return false;
    KitArray<int32_t> shared;
    for (int32_t n = 0; n < NormalElementCount(); ++n)
    {
        NormalValues mine(*NormalElementAt(n), kReadWriteAccess);
        NormalValues others(*other->NormalElementAt(n), kReadAccess);
        if (!mine.IsReady() || !others.IsReady())
            continue;
        for (int32_t cp = 0; cp < map.Count(); ++cp)
        {
            const KitArray<int32_t>& corners = *map.ListAt(cp);
            if (corners.Count() <= 2)
                continue;
            SharedEntries(corners.Items(), corners.Count(), mine, others, shared);
            if (shared.IsEmpty())
                continue;
            Vec4d mean;
            for (int32_t entry : shared)
                mean += mine.At(entry);
            mean /= double(shared.Count());
            mean.Unitize3();
            for (int32_t entry : shared)
                mine.At(entry) = mean;
        }
    }
    return true;
}

} // namespace kit
