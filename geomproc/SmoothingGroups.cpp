// GeometryProcessor::DeriveSmoothingGroups: edge smoothing (one flag per edge, 0 hard) becomes
// smoothing groups (one bit mask per polygon). Groups grow over soft edges from polygon to
// polygon; a polygon with a hard edge to a member of its own group leaves it for a later one,
// and a polygon met across a soft edge in another group gets a further shared bit where no
// polygon across its hard edges holds it.
#include "geomproc/GeometryProcessor.h"

#include "geometry/FbxMesh.h"
#include "geometry/LayerCornerValues.h"

#include <utility>

namespace kit
{

namespace
{

// The masks are 32-bit, so a mesh gets at most 32 distinct smoothing bits.
constexpr int32_t kBits = 32;

uint32_t Bit(int32_t k)
{
    return uint32_t(1) << k;
}

// Builds groups one at a time in polygon order. A group's members all get the lowest bit that no
// polygon across a member's hard edge holds. A soft edge to an earlier group adds a bit shared by
// both sides.
class SmoothingGroupBuilder
{
public:
    SmoothingGroupBuilder(const CompressedIndexLists& edgePolygons,
                          const CompressedIndexLists& polygonEdges, const int32_t* flags,
                          int32_t flagCount, int32_t polygonCount)
        : edgePolygons_(edgePolygons), polygonEdges_(polygonEdges), flags_(flags),
          flagCount_(flagCount), polygonCount_(polygonCount)
    {
    }

    // False when some group finds no free bit.
    bool Build()
    {
        // Nothing is allocated for an empty mesh; a failed allocation also returns false.
        if (polygonCount_ > 0 &&
            (!masks_.SetSize(polygonCount_) || !groupOf_.SetSize(polygonCount_) ||
             !queued_.SetSize(polygonCount_)))
            return false;
        std::fill(masks_.begin(), masks_.end(), 0u);
        std::fill(groupOf_.begin(), groupOf_.end(), kUngrouped);
        std::fill(queued_.begin(), queued_.end(), uint8_t(0));
        // A polygon still ungrouped here was either never reached or was put out of an earlier
        // group by a conflict, and it starts a group of its own.
        for (int32_t k = 0; k < polygonCount_; ++k)
            if (groupOf_[k] == kUngrouped && !BuildGroup(k))
                return false;
        return true;
    }

    const KitArray<uint32_t>& Masks() const { return masks_; }

private:
    static constexpr int32_t kUngrouped = -1;

    // Edges without a flag count as hard.
    bool Soft(int32_t edge) const { return edge >= 0 && edge < flagCount_ && flags_[edge] != 0; }
    template <class Visit> void ForEachEdgeOf(int32_t polygon, Visit&& visit) const
    {
        // Both adjacency lists are offset-indexed: the entries of x run from offsets[x] to
        // offsets[x + 1]. Negative edge entries are skipped.
        for (int32_t i = polygonEdges_.offsets[polygon]; i < polygonEdges_.offsets[polygon + 1];
             ++i)
            if (polygonEdges_.items[i] >= 0)
                visit(polygonEdges_.items[i]);
    }
    template <class Visit> void ForEachPolygonOn(int32_t edge, Visit&& visit) const
    {
        for (int32_t i = edgePolygons_.offsets[edge]; i < edgePolygons_.offsets[edge + 1]; ++i)
            visit(edgePolygons_.items[i]);
    }

    // Walks depth-first over soft edges from k. The members' masks stay 0 until the group is done,
    // so the bits gathered across hard edges come from finished groups only.
    bool BuildGroup(int32_t k)
    {
        const int32_t group = groupCount_++;
        members_.Clear();
        pairs_.Clear();
        stack_.Clear();
        uint32_t hardBits = 0;
        bool noSoftEdge = true;
        stack_.Append(k);
        while (!stack_.IsEmpty())
        {
            const int32_t l = stack_.Last();
            stack_.Shrink(1);
            members_.Append(l);
            // The group is set before the scan so that later members see this polygon as a
            // conflict across a hard edge; the scan itself skips q == l.
            groupOf_[l] = group;
            softEdges_.Clear();
            uint32_t bits = 0;
            bool conflict = false;
            ForEachEdgeOf(l,
                          [&](int32_t edge)
                          {
                              // Soft edges are only recorded here, and their polygons are pushed
                              // after the conflict test, so a polygon put out spreads nothing.
                              if (Soft(edge))
                              {
                                  softEdges_.Append(edge);
                                  noSoftEdge = false;
                                  return;
                              }
                              ForEachPolygonOn(edge,
                                               [&](int32_t q)
                                               {
                                                   if (q == l || groupOf_[q] == kUngrouped)
                                                       return;
                                                   bits |= masks_[q];
                                                   conflict = conflict || groupOf_[q] == group;
                                               });
                          });
            // A polygon put out adds nothing to hardBits, so its hard neighbors do not constrain
            // the group's bit.
            if (conflict)
            {
                // A hard edge with its own group: out again; it stays queued for this group.
                members_.Shrink(1);
                groupOf_[l] = kUngrouped;
                continue;
            }
            hardBits |= bits;
            for (const int32_t edge : softEdges_)
                ForEachPolygonOn(edge,
                                 [&](int32_t q)
                                 {
                                     // Every polygon pushed during this group is flagged, so each
                                     // is pushed at most once and a polygon put out is never
                                     // pushed back.
                                     if (queued_[q])
                                         return;
                                     // A polygon that is already grouped is not pushed; the pair
                                     // keeps it so that l can share a bit with it below.
                                     if (groupOf_[q] != kUngrouped)
                                         pairs_.Append({q, l});
                                     else
                                     {
                                         stack_.Append(q);
                                         queued_[q] = 1;
                                         queuedList_.Append(q);
                                     }
                                 });
        }
        // Clearing only the listed flags keeps each group's cost to its own size rather than the
        // mesh's.
        for (const int32_t q : queuedList_)
            queued_[q] = 0;
        queuedList_.Clear();
        // Without a soft edge among the polygons visited, the members keep mask 0 and are smoothed
        // with no one.
        if (noSoftEdge)
            return true;
        int32_t j = 0;
        // j is the lowest bit free of hardBits; for example, hardBits 0b1011 gives j = 2.
        while (j < kBits && (hardBits & Bit(j)))
            ++j;
        if (j == kBits)
            return false;
        for (const int32_t member : members_)
            masks_[member] = Bit(j);
        for (const auto& [q, l] : pairs_)
        {
            int32_t shared = 0;
            // The lowest bit outside hardBits that q already has or can take is chosen, so q and l
            // share a bit across their soft edge.
            while (shared < kBits && ((hardBits & Bit(shared)) || !TryShareSmoothingBit(shared, q)))
                ++shared;
            if (shared == kBits)
                return false;
            // l keeps Bit(j) as well.
            masks_[l] |= Bit(shared);
        }
        return true;
    }

    // Gives q the bit unless a polygon across one of q's hard edges has it.
    bool TryShareSmoothingBit(int32_t k, int32_t q)
    {
        if (masks_[q] & Bit(k))
            return true;
        bool taken = false;
        ForEachEdgeOf(q,
                      [&](int32_t edge)
                      {
                          // Only polygons across q's hard edges can forbid the bit; polygons
                          // across soft edges may share it.
                          if (!Soft(edge))
                              ForEachPolygonOn(
                                  edge, [&](int32_t r)
                                  { taken = taken || (r != q && (masks_[r] & Bit(k))); });
                      });
        if (taken)
            return false;
        masks_[q] |= Bit(k);
        return true;
    }

    // A soft edge between member l and q, a polygon that was already grouped when l was reached.
    struct Pair
    {
        int32_t q;
        int32_t l;
    };

    const CompressedIndexLists& edgePolygons_;
    const CompressedIndexLists& polygonEdges_;
    const int32_t* flags_;
    int32_t flagCount_;
    int32_t polygonCount_;
    int32_t groupCount_ = 0;
    KitArray<uint32_t> masks_;
    // The group a polygon belongs to (finished or being built), or kUngrouped.
    KitArray<int32_t> groupOf_;
    // Per polygon, 1 once it has been pushed during the group being built; queuedList_ lists these
    // flags for clearing.
    KitArray<uint8_t> queued_;
    KitArray<int32_t> queuedList_;
    KitArray<int32_t> members_;
    KitArray<int32_t> stack_;
    KitArray<Pair> pairs_;
    KitArray<int32_t> softEdges_;
};

} // namespace

bool GeometryProcessor::DeriveSmoothingGroups(FbxMesh* mesh, int32_t layerOrdinal)
{
    // Only a smoothing element that is mapped by edge with direct references is converted;
    // anything else returns false before the mesh is touched.
    MeshLayer* layer = mesh->NthLayerOfKind(layerOrdinal, LayerKind::Smoothing, false);
    LayerElement* element = layer ? layer->ElementOfKind(LayerKind::Smoothing, false) : nullptr;
    if (!element || element->MappingMode() != LayerMappingMode::ByEdge ||
        element->ReferenceMode() != LayerReferenceMode::Direct)
        return false;
    // The flags are indexed by edge, so edges are built when the mesh has none.
    if (mesh->EdgeCount() == 0)
        mesh->BuildEdges();
    CompressedIndexLists edgePolygons, polygonEdges;
    if (!mesh->BuildEdgePolygonAdjacency(edgePolygons, polygonEdges))
        return false;
    const int32_t polygonCount = mesh->PolygonCount();
    KitArray<uint32_t> masks;
    {
        LockedLayerValues<int32_t> flags(element->DirectArray(), TypeCode::Integer);
        SmoothingGroupBuilder builder(edgePolygons, polygonEdges, flags.Data(), flags.Count(),
                                      polygonCount);
        if (!builder.Build())
            return false;
        masks = builder.Masks();
    }
    // The element is switched before the values are replaced, and it stays mapped by polygon on
    // the early return below.
    element->SetMappingMode(LayerMappingMode::ByPolygon);
    LayerDataArray& values = *element->DirectArray();
    values.DropAll();
    if (!values.ResizeExact(polygonCount) || polygonCount == 0)
        return true;
    void* block = values.LockData(kReadWriteAccess, TypeCode::Integer);
    if (block)
    {
        int32_t* written = static_cast<int32_t*>(block);
        // The masks are stored as int32_t, so a mask holding bit 31 reads as negative.
        for (int32_t p = 0; p < polygonCount; ++p)
            written[p] = int32_t(masks[p]);
        values.ReleaseData(block, TypeCode::Integer);
    }
    return true;
}

} // namespace kit
