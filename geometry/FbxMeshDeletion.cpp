// Deleting polygons and edges of FbxMesh. Polygons go in one pass over the mesh however many
// are deleted, with the result of deleting them one by one from the last: an edge whose corner
// lay in a deleted polygon moves to the first side (in corner order) of a remaining polygon
// joining the same two control points, or goes when there is none; every layer loses the
// deleted polygons' entries (per polygon, per corner, and the removed edges' per-edge ones).
#include "geometry/FbxMesh.h"

#include "foundation/KitMemory.h"
#include "geometry/LayerElementUserData.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace kit
{

namespace
{

// A half-open range [begin, end) of item positions.
struct IndexRange
{
    int32_t begin;
    int32_t end;
};
using IndexRanges = KitArray<IndexRange>;

// The ranges (ascending, disjoint) removed from the array, the rest moving down.
void RemoveRanges(LayerDataArray* array, const IndexRanges& ranges)
{
    // Compacts the array in place through a locked block. Each stretch between ranges moves down
    // once, then the count shrinks to what was kept. Ranges are clipped to the count, and an
    // overlapping range only pushes next forward. Example: count 10 with ranges [2,4) and [7,8).
    // Items 0-1 stay, 4-6 move to 2-4, 8-9 move to 5-6, and the count becomes 7.
    const int32_t count = array ? array->Count() : 0;
    if (count <= 0 || ranges.IsEmpty())
        return;
    const PropertyTypeCode type = array->DataType();
    // If the lock fails, the array is left unchanged.
    void* block = array->LockData(kReadWriteAccess, type);
    if (!block)
        return;
    auto* bytes = static_cast<uint8_t*>(block);
    const size_t size = size_t(array->ElementSize());
    int32_t kept = 0, next = 0;
    for (const IndexRange& range : ranges)
    {
        const int32_t begin = std::min(range.begin, count);
        if (begin > next)
        {
            std::memmove(bytes + size_t(kept) * size, bytes + size_t(next) * size,
                         size_t(begin - next) * size);
            kept += begin - next;
        }
        next = std::max(next, std::min(range.end, count));
    }
    if (count > next)
    {
        std::memmove(bytes + size_t(kept) * size, bytes + size_t(next) * size,
                     size_t(count - next) * size);
        kept += count - next;
    }
    array->ReleaseData(block, type);
    array->ChangeCount(kept);
}

// Which per-item entries an element kind loses.
struct EntryRule
{
    // Each flag says whether an element of that kind loses entries under the matching mapping
    // mode.
    bool byPolygon;
    bool byPolygonVertex;
    bool byEdge;
    bool indexOnly; // materials keep their direct array
};

// Smoothing loses per-polygon and per-edge entries but keeps per-corner ones. Edge creases lose
// only per-edge entries, visibility and user data lose all three kinds, and materials lose entries
// only from an index array.
EntryRule RuleOfKind(int32_t kind)
{
    switch (kind)
    {
    case LayerKind::Normal:
    case LayerKind::Binormal:
    case LayerKind::Tangent:
    case LayerKind::PolygonGroup:
    case LayerKind::VertexColor:
        return {true, true, false, false};
    case LayerKind::Material:
        return {true, true, false, true};
    case LayerKind::Smoothing:
        return {true, false, true, false};
    case LayerKind::Visibility:
    case LayerKind::UserData:
        return {true, true, true, false};
    case LayerKind::EdgeCrease:
        return {false, false, true, false};
    default:
        // Texture channels (texture and UV elements) like normals; creases of vertices and
        // holes stay.
        return LayerKind::IsChannel(kind) ? EntryRule{true, true, false, false}
                                          : EntryRule{false, false, false, false};
    }
}

struct RemovedEntries
{
    IndexRanges polygons;
    IndexRanges corners;
    IndexRanges edges;
};

// Picks the ranges that match the element's mapping mode and kind, so by-control-point and
// all-same elements lose nothing. Index-referenced elements lose only index entries and keep every
// direct value, so the remaining indices still point at the same values. Per-edge entries under an
// Index reference are kept, as are materials with direct reference. User data has one array per
// field, and each field loses the same ranges.
void RemoveElementEntries(LayerElement* element, int32_t kind, const RemovedEntries& removed)
{
    const EntryRule rule = RuleOfKind(kind);
    const LayerMappingMode mapping = element->MappingMode();
    const LayerReferenceMode reference = element->ReferenceMode();
    const IndexRanges* ranges = nullptr;
    bool direct = reference == LayerReferenceMode::Direct;
    if (mapping == LayerMappingMode::ByPolygon && rule.byPolygon)
        ranges = &removed.polygons;
    else if (mapping == LayerMappingMode::ByPolygonVertex && rule.byPolygonVertex)
        ranges = &removed.corners;
    else if (mapping == LayerMappingMode::ByEdge && rule.byEdge &&
             reference != LayerReferenceMode::Index)
        ranges = &removed.edges;
    if (!ranges || (rule.indexOnly && direct))
        return;
    if (!direct)
    {
        RemoveRanges(element->IndexArray(), *ranges);
        return;
    }
    if (kind != LayerKind::UserData)
    {
        RemoveRanges(element->DirectArray(), *ranges);
        return;
    }
    auto* userData = static_cast<LayerElementUserData*>(element);
    for (int32_t field = 0; field < userData->FieldCount(); ++field)
        RemoveRanges(userData->FieldArrayAt(field), *ranges);
}

// Strictly ascending values in [0, limit).
bool IsAscendingWithin(const int32_t* values, int32_t count, int32_t limit)
{
    // An empty list passes even when values is null. Strictly ascending also excludes duplicates,
    // which the one-cursor walk in DeleteEdges depends on.
    if (count < 0 || (count > 0 && !values))
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (values[i] < 0 || values[i] >= limit || (i > 0 && values[i] <= values[i - 1]))
            return false;
    return true;
}

// A key for a side in either direction, with the smaller point in the high 32 bits. So (5,2) and
// (2,5) give the same key, and sorting keys sorts by smaller point.
uint64_t UnorderedPair(int32_t a, int32_t b)
{
    return a <= b ? (uint64_t(uint32_t(a)) << 32) | uint32_t(b)
                  : (uint64_t(uint32_t(b)) << 32) | uint32_t(a);
}

} // namespace

// Turns each deleted polygon into a one-wide polygon range plus the span of its corners, and each
// removed edge into a one-wide range. It reads polygons_, so it must run while the deleted
// polygons still have their starts and sizes. RemoveRanges needs the ranges ascending.
void FbxMesh::RemoveLayerEntries(const KitArray<int32_t>& polygons,
                                 const KitArray<int32_t>& removedEdges)
{
    RemovedEntries removed;
    for (int32_t p : polygons)
    {
        removed.polygons.Append({p, p + 1});
        removed.corners.Append({polygons_[p].start, polygons_[p].start + polygons_[p].size});
    }
    for (int32_t e : removedEdges)
        removed.edges.Append({e, e + 1});
    // An element may sit in several slots (the diffuse UV element twice, or one element in
    // every layer): each goes once.
    std::unordered_set<const LayerElement*, std::hash<const LayerElement*>,
                       std::equal_to<const LayerElement*>, KitAllocator<const LayerElement*>>
        done;
    auto visit = [&](LayerElement* element, int32_t kind)
    {
        if (element && done.insert(element).second)
            RemoveElementEntries(element, kind, removed);
    };
    for (int32_t i = 0; i < LayerCount(); ++i)
    {
        const MeshLayer* layer = LayerAt(i);
        // Plain kinds skip the UV kind; UV elements are reached per channel in the loop below.
        for (int32_t kind = LayerKind::Normal; kind <= LayerKind::LastPlain; ++kind)
            if (kind != LayerKind::UV)
                visit(layer->ElementOfKind(kind, false), kind);
        for (int32_t kind = LayerKind::FirstChannel; kind <= LayerKind::LastChannel; ++kind)
        {
            visit(layer->Textures(kind), kind);
            visit(layer->UVs(kind), kind);
        }
    }
}

// Returns the polygon's own number on success, or -1 when it is out of range or the deletion
// fails.
int32_t FbxMesh::DeletePolygon(int32_t polygon)
{
    return DeletePolygons(&polygon, 1) == 1 ? polygon : -1;
}

// Polygons must be strictly ascending and in range, otherwise -1 is returned with nothing changed.
// An empty list returns 0, and success returns count.
int32_t FbxMesh::DeletePolygons(const int32_t* polygons, int32_t count)
{
    if (!IsAscendingWithin(polygons, count, polygons_.Count()))
        return -1;
    if (count == 0)
        return 0;
    const int32_t polygonCount = polygons_.Count();
    const int32_t cornerCount = corners_.Count();
    KitArray<int32_t> deletedList;
    KitArray<uint8_t> deleted;
    KitArray<int32_t> shift; // per polygon, the deleted corners before it
    KitArray<int32_t> polygonOfCorner;
    if (!deletedList.SetSize(count) || !deleted.SetSize(polygonCount) ||
        !shift.SetSize(polygonCount) || !PolygonOfEachCorner(polygonOfCorner))
        return -1;
    // The polygon of a corner, -1 for one outside the corners.
    auto polygonOf = [&](int32_t corner)
    { return corner >= 0 && corner < cornerCount ? polygonOfCorner[corner] : -1; };
    std::copy(polygons, polygons + count, deletedList.Items());
    std::fill(deleted.begin(), deleted.end(), uint8_t(0));
    for (int32_t p : deletedList)
        deleted[p] = 1;
    int32_t deletedCorners = 0;
    for (int32_t p = 0; p < polygonCount; ++p)
    {
        // Example: polygon sizes 3, 4 and 3 with polygon 1 deleted give shift 0, 0, 4 and
        // deletedCorners 4, so polygon 2's corner 7 becomes 3.
        shift[p] = deletedCorners;
        deletedCorners += deleted[p] ? polygons_[p].size : 0;
    }

    // Runs for every layer before any entries are removed. RemoveElementEntries then leaves
    // material direct arrays as they are.
    for (int32_t i = 0; i < LayerCount(); ++i)
        MaterialsToIndexToDirect(i);

    // Edges in deleted polygons look for a remaining side joining the same points.
    BuildCornerSuccessorCache();
    KitArray<uint64_t> wanted;
    // Only edges whose corner lies in a deleted polygon and whose ends are both valid points ask
    // for a replacement. The keys are then sorted and deduplicated so that wantedSlot can
    // binary-search them.
    for (int32_t corner : edges_)
    {
        const int32_t p = polygonOf(corner);
        if (p >= 0 && deleted[p] && ValidPoint(corners_[corner]) >= 0 &&
            ValidPoint(successors_[corner]) >= 0)
            wanted.Append(UnorderedPair(corners_[corner], successors_[corner]));
    }
    std::sort(wanted.begin(), wanted.end());
    wanted.SetSize(int32_t(std::unique(wanted.begin(), wanted.end()) - wanted.begin()));
    // The first remaining side of each wanted pair, in corner order.
    KitArray<int32_t> found;
    if (!wanted.IsEmpty() && !found.SetSize(wanted.Count()))
        return -1;
    std::fill(found.begin(), found.end(), -1);
    auto wantedSlot = [&wanted](int32_t a, int32_t b)
    {
        const uint64_t pair = UnorderedPair(a, b);
        const uint64_t* place = std::lower_bound(wanted.begin(), wanted.end(), pair);
        return place != wanted.end() && *place == pair ? int32_t(place - wanted.begin()) : -1;
    };
    // Remaining polygons are scanned in order, and only the first hit per pair is kept. This gives
    // each pair its lowest remaining corner, with the side running either way.
    for (int32_t p = 0; p < polygonCount && !wanted.IsEmpty(); ++p)
    {
        if (deleted[p])
            continue;
        for (int32_t c = polygons_[p].start; c < polygons_[p].start + polygons_[p].size; ++c)
        {
            if (ValidPoint(corners_[c]) < 0 || ValidPoint(successors_[c]) < 0)
                continue;
            const int32_t slot = wantedSlot(corners_[c], successors_[c]);
            if (slot >= 0 && found[slot] < 0)
                found[slot] = c;
        }
    }
    KitArray<int32_t> removedEdges;
    KitArray<int32_t> newEdges;
    // Edges keep their order. Each surviving edge, moved or not, has its corner lowered by the
    // deleted corners before it. Edges with no replacement go into removedEdges so that their
    // per-edge entries are dropped.
    for (int32_t e = 0; e < edges_.Count(); ++e)
    {
        int32_t corner = edges_[e];
        const int32_t p = polygonOf(corner);
        if (p >= 0 && deleted[p])
        {
            const bool joins = ValidPoint(corners_[corner]) >= 0 &&
                               ValidPoint(successors_[corner]) >= 0;
            const int32_t slot = joins ? wantedSlot(corners_[corner], successors_[corner]) : -1;
            if (slot < 0 || found[slot] < 0)
            {
                removedEdges.Append(e);
                continue;
            }
            corner = found[slot];
        }
        // Corners past the polygons move down with all deleted corners, negative ones stay.
        const int32_t q = polygonOf(corner);
        if (q >= 0)
            corner -= shift[q];
        else if (corner >= cornerCount)
            corner -= deletedCorners;
        newEdges.Append(corner);
    }

    // Must run before the corners close up below, while polygons_ still describes the deleted
    // polygons.
    RemoveLayerEntries(deletedList, removedEdges);

    // Corners and polygons close up.
    int32_t keptPolygons = 0, keptCorners = 0;
    // Each kept polygon's corners are copied forward in polygon order and its start is rewritten,
    // so the starts become consecutive.
    for (int32_t p = 0; p < polygonCount; ++p)
    {
        if (deleted[p])
            continue;
        PolygonRecord record = polygons_[p];
        std::memmove(corners_.Items() + keptCorners, corners_.Items() + record.start,
                     size_t(record.size) * sizeof(int32_t));
        record.start = keptCorners;
        keptCorners += record.size;
        polygons_[keptPolygons++] = record;
    }
    // The cached look-ups describe the old numbering, so they are dropped before the arrays
    // shrink.
    DropLookups();
    polygons_.SetSize(keptPolygons);
    corners_.SetSize(keptCorners);
    edges_ = newEdges;
    return count;
}

// Needs layer 0, and edges must be strictly ascending and in range, otherwise -1. Only layer 0's
// by-edge elements of the four per-edge kinds lose entries. The edge look-up is released because
// edge numbers shift. Returns count.
int32_t FbxMesh::DeleteEdges(const int32_t* edges, int32_t count)
{
    if (!IsAscendingWithin(edges, count, edges_.Count()) || !LayerAt(0))
        return -1;
    RemovedEntries entries;
    for (int32_t i = 0; i < count; ++i)
        entries.edges.Append({edges[i], edges[i] + 1});
    int32_t kept = 0;
    // Because edges is ascending, the single cursor next walks it alongside e and skips each
    // listed edge once.
    for (int32_t e = 0, next = 0; e < edges_.Count(); ++e)
    {
        if (next < count && edges[next] == e)
        {
            ++next;
            continue;
        }
        edges_[kept++] = edges_[e];
    }
    edges_.SetSize(kept);
    ReleaseEdgeLookup();
    const MeshLayer* layer = LayerAt(0);
    for (int32_t kind : {LayerKind::Smoothing, LayerKind::UserData, LayerKind::Visibility,
                         LayerKind::EdgeCrease})
    {
        LayerElement* element = layer->ElementOfKind(kind, false);
        if (element && element->MappingMode() == LayerMappingMode::ByEdge)
            RemoveElementEntries(element, kind, entries);
    }
    return count;
}

} // namespace kit
