// The edges of FbxMesh: building the edge array, the edge queries, and the look-ups that keep
// them near constant per query (MeshEdgeLookup, the corner-successor cache).
#include "geometry/FbxMesh.h"

#include <algorithm>

namespace kit
{

namespace
{

// Builds the successor cache for the length of an operation unless the caller had built it.
class ScopedSuccessors
{
public:
    // wasBuilt must be the cache state from before construction. The cache is released at scope
    // end only if it was not built then, so a cache built by an outer caller survives nested
    // users.
    explicit ScopedSuccessors(FbxMesh& mesh, bool wasBuilt) : mesh_(mesh), wasBuilt_(wasBuilt)
    {
        mesh_.BuildCornerSuccessorCache();
    }
    ~ScopedSuccessors()
    {
        if (!wasBuilt_)
            mesh_.ReleaseCornerSuccessorCache();
    }
    ScopedSuccessors(const ScopedSuccessors&) = delete;
    ScopedSuccessors& operator=(const ScopedSuccessors&) = delete;

private:
    FbxMesh& mesh_;
    bool wasBuilt_;
};

} // namespace

// Each corner gets the control point of the next corner in its polygon, with the last wrapping to
// the first. Example: corners 4, 5, 6 holding points 10, 11, 12 give 11, 12, 10. If allocation
// fails, successorsBuilt_ stays false, which BuildEdgeLookup checks.
void FbxMesh::BuildCornerSuccessorCache()
{
    if (successorsBuilt_)
        return;
    if (!corners_.IsEmpty() && !successors_.SetSize(corners_.Count()))
        return;
    for (const PolygonRecord& polygon : polygons_)
        for (int32_t k = 0; k < polygon.size; ++k)
            successors_[polygon.start + k] =
                corners_[k + 1 < polygon.size ? polygon.start + k + 1 : polygon.start];
    successorsBuilt_ = true;
}

// Once released, successors_ is empty and must be built again before it is read.
void FbxMesh::ReleaseCornerSuccessorCache()
{
    successors_.Clear();
    successorsBuilt_ = false;
}

// --- The edge array ---

void FbxMesh::BuildEdges()
{
    // The look-up is released first because it indexes the old edge array.
    ReleaseEdgeLookup();
    BuildEdgeArray(polygons_, corners_, ControlPointCount(), edges_);
}

void FbxMesh::BuildEdgeArray(const KitArray<PolygonRecord>& polygons,
                             const KitArray<int32_t>& corners, int32_t pointCount,
                             KitArray<int32_t>& edges)
{
    edges.Clear();
    // The first corner of every pair is an edge, listed in corner order. The sides go into
    // buckets by their smaller point (a counting sort); within a bucket, each larger point's
    // smallest corner is its pair's first. Nothing is sorted or allocated per side.
    const int32_t cornerCount = corners.Count();
    struct Side
    {
        int32_t larger;
        int32_t corner;
    };
    KitArray<int32_t> bucketStart;
    KitArray<Side> sides;
    KitArray<int32_t> firstOfLarger; // per point, within the bucket being scanned; -1 none
    KitArray<uint8_t> first;         // per corner
    // No corners or no points leaves edges empty. A pointCount of INT32_MAX is refused because
    // bucketStart needs pointCount + 1 slots.
    if (cornerCount == 0 || pointCount <= 0 || pointCount == INT32_MAX ||
        !bucketStart.SetSize(pointCount + 1) || !firstOfLarger.SetSize(pointCount) ||
        !first.SetSize(cornerCount))
        return;
    // A side with an end outside the point range is skipped and never becomes an edge.
    const auto inside = [pointCount](int32_t a, int32_t b)
    { return a >= 0 && b >= 0 && a < pointCount && b < pointCount; };
    // Calls visit (corner, its control point, the next corner's) for every corner in order.
    const auto forEachSide = [&](auto&& visit)
    {
        for (const PolygonRecord& polygon : polygons)
            for (int32_t k = 0; k < polygon.size; ++k)
                visit(polygon.start + k, corners[polygon.start + k],
                      corners[k + 1 < polygon.size ? polygon.start + k + 1 : polygon.start]);
    };
    // Counts are kept one place up, so after the running sum bucketStart[p] is where bucket p
    // starts. Example: three points and sides with smaller points 0, 0, 1 give counts 0,2,1,0 and
    // starts 0,2,3,3.
    std::fill(bucketStart.begin(), bucketStart.end(), 0);
    forEachSide(
        [&](int32_t, int32_t a, int32_t b)
        {
            if (inside(a, b))
                ++bucketStart[std::min(a, b) + 1];
        });
    for (int32_t p = 0; p < pointCount; ++p)
        bucketStart[p + 1] += bucketStart[p];
    // When no side has both ends in range, there are no edges.
    if (bucketStart[pointCount] == 0 || !sides.SetSize(bucketStart[pointCount]))
        return;
    // Filling moves each bucket's start to the next one's; the bucket of p is then
    // [bucketStart[p - 1], bucketStart[p]) with bucketStart[-1] read as 0.
    forEachSide(
        [&](int32_t corner, int32_t a, int32_t b)
        {
            if (inside(a, b))
                sides[bucketStart[std::min(a, b)]++] = {std::max(a, b), corner};
        });
    std::fill(firstOfLarger.begin(), firstOfLarger.end(), -1);
    std::fill(first.begin(), first.end(), uint8_t(0));
    const Side* bucket = sides.Items();
    // Each bucket takes two passes. The first finds, for each larger point, its smallest corner.
    // The second marks that corner and resets the slot to -1, so firstOfLarger is clean for the
    // next bucket without refilling. Both directions of a side share a bucket and a larger point,
    // so a pair yields one edge whichever way its sides run.
    for (int32_t p = 0; p < pointCount; ++p)
    {
        const Side* end = sides.Items() + bucketStart[p];
        for (const Side* side = bucket; side != end; ++side)
        {
            int32_t& firstCorner = firstOfLarger[side->larger];
            if (firstCorner < 0 || side->corner < firstCorner)
                firstCorner = side->corner;
        }
        for (const Side* side = bucket; side != end; ++side)
        {
            int32_t& firstCorner = firstOfLarger[side->larger];
            if (firstCorner >= 0)
            {
                first[firstCorner] = 1;
                firstCorner = -1;
            }
        }
        bucket = end;
    }
    // Edges come out in ascending corner order because the final loop walks corners, not buckets.
    const int32_t count = int32_t(std::count(first.begin(), first.end(), uint8_t(1)));
    if (count == 0 || !edges.SetSize(count))
        return;
    int32_t edge = 0;
    for (int32_t c = 0; c < cornerCount; ++c)
        if (first[c])
            edges[edge++] = c;
}

// The look-up is released because edge numbers change; callers fill the entries afterwards, as
// AssignEdges does.
bool FbxMesh::SetEdgeCount(int32_t n)
{
    ReleaseEdgeLookup();
    return edges_.SetSize(n);
}

// The cached look-ups are dropped first, and the caller receives the old arrays in exchange.
void FbxMesh::SwapTopology(KitArray<PolygonRecord>& polygons, KitArray<int32_t>& corners,
                           KitArray<int32_t>& edges)
{
    DropLookups();
    std::swap(polygons_, polygons);
    std::swap(corners_, corners);
    std::swap(edges_, edges);
}

bool FbxMesh::AssignEdges(const int32_t* edges, int32_t count)
{
    // A null list is accepted only with count 0.
    if (count < 0 || (count > 0 && !edges) || !SetEdgeCount(count))
        return false;
    if (count > 0)
        std::copy(edges, edges + count, edges_.Items());
    return true;
}

// start is the control point of the edge's corner, and end is the next corner's point. Both stay
// -1 when the edge or its corner is out of range.
void FbxMesh::EdgeVertices(int32_t edge, int32_t& start, int32_t& end) const
{
    start = end = -1;
    if (edge < 0 || edge >= edges_.Count())
        return;
    const int32_t corner = edges_[edge];
    if (corner < 0 || corner >= corners_.Count())
        return;
    start = corners_[corner];
    end = SuccessorPoint(corner);
}

// A linear scan of the first limit edges, or all of them when limit is -1, returning the lowest
// match. reversed means the edge runs from b to a. Invalid points, or a limit outside 0 to the
// edge count, give -1.
int32_t FbxMesh::FindEdge(int32_t a, int32_t b, bool& reversed, int32_t limit) const
{
    reversed = false;
    if (ValidPoint(a) < 0 || ValidPoint(b) < 0)
        return -1;
    if (limit == -1)
        limit = edges_.Count();
    if (limit < 0 || limit > edges_.Count())
        return -1;
    for (int32_t e = 0; e < limit; ++e)
    {
        int32_t start, end;
        EdgeVertices(e, start, end);
        if (start == a && end == b)
            return e;
        if (start == b && end == a)
        {
            reversed = true;
            return e;
        }
    }
    return -1;
}

// Uses the corner-edge index when BuildCornerEdgeIndex has filled it. Otherwise it searches every
// edge for the corner's side, in either direction.
int32_t FbxMesh::EdgeOfCorner(int32_t polygon, int32_t corner) const
{
    const int32_t global = GlobalCorner(polygon, corner);
    if (global < 0)
        return -1;
    if (edgeLookup_.built && !edgeLookup_.cornerEdges.IsEmpty())
        return edgeLookup_.cornerEdges[global];
    bool reversed;
    return FindEdge(corners_[global], SuccessorPoint(global), reversed);
}

int32_t FbxMesh::PolygonOfEdge(int32_t edge) const
{
    return edge >= 0 && edge < edges_.Count() ? PolygonOfCorner(edges_[edge]) : -1;
}

// Appends a slot, then lets StoreEdge point it at a side joining a and b. If no side joins them,
// the slot is removed again and -1 is returned. With onlyIfAbsent, an edge that already joins them
// either way also gives -1.
int32_t FbxMesh::AddEdge(int32_t a, int32_t b, bool onlyIfAbsent)
{
    bool reversed;
    if (onlyIfAbsent && FindEdge(a, b, reversed) >= 0)
        return -1;
    const int32_t edge = edges_.Append(0);
    if (edge < 0)
        return -1;
    const int32_t stored = StoreEdge(edge, a, b, false, -1);
    if (stored < 0)
        edges_.RemoveRange(edge, 1);
    return stored;
}

// Returns the edge on success, -2 for a duplicate when checkDuplicate is set, and -1 otherwise.
// With the edge look-up built, it takes the pair's first corner from the side index and records
// the new edge in the look-up. Without it, it takes the first corner in polygon order whose side
// joins a and b in either direction.
int32_t FbxMesh::StoreEdge(int32_t edge, int32_t a, int32_t b, bool checkDuplicate, int32_t limit)
{
    if (ValidPoint(a) < 0 || ValidPoint(b) < 0 || edge < 0 || edge >= edges_.Count())
        return -1;
    bool reversed;
    if (checkDuplicate && (edgeLookup_.built ? edgeLookup_.HasEdge(a, b)
                                             : FindEdge(a, b, reversed, limit) >= 0))
        return -2;
    if (edgeLookup_.built && IndexSides())
    {
        const int32_t corner = edgeLookup_.sides.FirstItemOf(a, b);
        if (corner < 0)
            return -1;
        edges_[edge] = corner;
        edgeLookup_.NoteStoredEdge(a, b);
        return edge;
    }
    for (const PolygonRecord& polygon : polygons_)
        for (int32_t k = 0; k < polygon.size; ++k)
        {
            const int32_t start = corners_[polygon.start + k];
            const int32_t end = corners_[k + 1 < polygon.size ? polygon.start + k + 1 : polygon.start];
            if ((start == a && end == b) || (start == b && end == a))
            {
                edges_[edge] = polygon.start + k;
                return edge;
            }
        }
    return -1;
}

// Adds the edge of the corner's side only when no edge joins its two points yet.
int32_t FbxMesh::AddEdgeOfCorner(int32_t polygon, int32_t corner)
{
    const int32_t global = GlobalCorner(polygon, corner);
    return global < 0 ? -1 : AddEdge(corners_[global], SuccessorPoint(global), true);
}

// Refuses when any edge already joins the corner's two points, including the edge being replaced.
bool FbxMesh::SetEdgeFromCorner(int32_t edge, int32_t polygon, int32_t corner)
{
    const int32_t global = GlobalCorner(polygon, corner);
    bool reversed;
    if (edge < 0 || edge >= edges_.Count() || global < 0 ||
        FindEdge(corners_[global], SuccessorPoint(global), reversed) >= 0)
        return false;
    edges_[edge] = global;
    return true;
}

// --- Look-ups ---

void FbxMesh::BuildEdgeLookup()
{
    // Indexes every edge by its control-point pair, leaving out edges whose corner is out of
    // range. The successor cache is kept only for this call unless it existed before. If the cache
    // or the index cannot be built, the look-up stays released with built false.
    if (edgeLookup_.built)
        return;
    edgeLookup_.Release();
    ScopedSuccessors successors(*this, successorsBuilt_);
    if (!successorsBuilt_)
        return;
    const int32_t pointCount = ControlPointCount();
    const bool built =
        edgeLookup_.edges.Build(pointCount,
                                [this](auto&& visit)
                                {
                                    for (int32_t e = 0; e < edges_.Count(); ++e)
                                    {
                                        const int32_t c = edges_[e];
                                        if (c >= 0 && c < corners_.Count())
                                            visit(e, corners_[c], successors_[c]);
                                    }
                                });
    if (!built)
    {
        edgeLookup_.Release();
        return;
    }
    edgeLookup_.built = true;
}

// Builds, on demand and only once the edge look-up exists, an index of every polygon side by its
// point pair. Later calls reuse it.
bool FbxMesh::IndexSides()
{
    if (edgeLookup_.built && !edgeLookup_.sidesBuilt)
        edgeLookup_.sidesBuilt = edgeLookup_.sides.Build(
            ControlPointCount(), [this](auto&& visit) { ForEachSide(visit); });
    return edgeLookup_.sidesBuilt;
}

// False only when allocation fails; each corner inside a polygon's range gets that polygon's
// number.
bool FbxMesh::PolygonOfEachCorner(KitArray<int32_t>& polygons) const
{
    if (!corners_.IsEmpty() && !polygons.SetSize(corners_.Count()))
        return false;
    for (int32_t p = 0; p < polygons_.Count(); ++p)
        for (int32_t k = 0; k < polygons_[p].size; ++k)
            polygons[polygons_[p].start + k] = p;
    return true;
}

void FbxMesh::ReleaseEdgeLookup()
{
    edgeLookup_.Release();
}

// Fills, per corner, the first edge joining the two points of its side, and EdgeOfCorner then
// reads that directly. The edge look-up stays built afterwards, while the successor cache lasts
// only for this call unless it existed before.
void FbxMesh::BuildCornerEdgeIndex()
{
    ScopedSuccessors successors(*this, successorsBuilt_);
    BuildEdgeLookup();
    if (!edgeLookup_.built || !successorsBuilt_ || corners_.IsEmpty())
        return;
    KitArray<int32_t>& cornerEdges = edgeLookup_.cornerEdges;
    if (!cornerEdges.SetSize(corners_.Count()))
        return;
    for (int32_t c = 0; c < corners_.Count(); ++c)
        cornerEdges[c] = edgeLookup_.edges.FirstItemOf(corners_[c], successors_[c]);
}

// Releases the whole edge look-up, not only the corner-edge index.
void FbxMesh::ReleaseCornerEdgeIndex()
{
    edgeLookup_.Release();
}

// Builds two compressed lists: per edge, the polygons that have a side on its pair, and per
// polygon, the edges touching it. Only the first edge of each direction on a pair receives
// polygons; later edges on the same pair get empty lists. If the look-ups cannot be built, every
// edge list is empty and false is returned. The edge look-up is released afterwards unless it was
// built before.
bool FbxMesh::BuildEdgePolygonAdjacency(CompressedIndexLists& edgePolygons,
                                        CompressedIndexLists& polygonEdges)
{
    const int32_t edgeCount = edges_.Count();
    const int32_t polygonCount = polygons_.Count();
    edgePolygons.items.Clear();
    polygonEdges.items.Clear();
    if (!edgePolygons.offsets.SetSize(edgeCount + 1) ||
        !polygonEdges.offsets.SetSize(polygonCount + 1) ||
        (!corners_.IsEmpty() && !polygonEdges.items.SetSize(corners_.Count())) ||
        (edgeCount > 0 &&
         !edgePolygons.items.ReserveCapacity(int32_t(std::min<int64_t>(int64_t(edgeCount) * 3,
                                                                       INT32_MAX)))))
        return false;
    // polygonEdges has one slot per corner: polygon p's slots start at the sum of the earlier
    // sizes, and unused slots stay -1.
    polygonEdges.offsets[0] = 0;
    for (int32_t p = 0; p < polygonCount; ++p)
        polygonEdges.offsets[p + 1] = polygonEdges.offsets[p] + polygons_[p].size;
    std::fill(polygonEdges.items.begin(), polygonEdges.items.end(), -1);
    edgePolygons.offsets[0] = 0;

    const bool lookupWasBuilt = edgeLookup_.built;
    ScopedSuccessors successors(*this, successorsBuilt_);
    BuildEdgeLookup();
    KitArray<int32_t> filled;
    KitArray<uint8_t> firstOfOrderedPair;
    KitArray<int32_t> polygonOfCorner;
    const bool ready = edgeLookup_.built && successorsBuilt_ && IndexSides() &&
                       (polygonCount == 0 || filled.SetSize(polygonCount)) &&
                       (edgeCount == 0 || firstOfOrderedPair.SetSize(edgeCount)) &&
                       PolygonOfEachCorner(polygonOfCorner);
    if (ready)
    {
        // Within a pair's edges (ascending), the first of each direction counts.
        edgeLookup_.edges.ForEachRun(
            [&](int32_t lo, int32_t, const ControlPointPairIndex::Run& run)
            {
                bool forwardSeen = false, backwardSeen = false;
                for (const uint64_t* it = run.begin; it != run.end; ++it)
                {
                    const int32_t e = ControlPointPairIndex::ItemOf(*it);
                    // An edge counts as forward when its corner's point equals lo and backward
                    // otherwise, so an edge and its reverse both receive polygons.
                    bool& seen = corners_[edges_[e]] == lo ? forwardSeen : backwardSeen;
                    firstOfOrderedPair[e] = seen ? 0 : 1;
                    seen = true;
                }
            });
    }
    for (int32_t e = 0; e < edgeCount; ++e)
    {
        if (ready && firstOfOrderedPair[e])
        {
            const int32_t corner = edges_[e];
            const ControlPointPairIndex::Run sides =
                edgeLookup_.sides.ItemsOf(corners_[corner], successors_[corner]);
            // Only consecutive repeats of a polygon are skipped. A polygon met again after a
            // different one is appended again.
            int32_t previous = -1;
            for (const uint64_t* it = sides.begin; it != sides.end; ++it)
            {
                const int32_t q = polygonOfCorner[ControlPointPairIndex::ItemOf(*it)];
                if (q == previous)
                    continue;
                previous = q;
                edgePolygons.items.Append(q);
                // A polygon takes at most as many edges as its size. Any further ones are left out
                // of its list but still appear in the edge's list.
                if (filled[q] < polygons_[q].size)
                    polygonEdges.items[polygonEdges.offsets[q] + filled[q]++] = e;
            }
        }
        edgePolygons.offsets[e + 1] = edgePolygons.items.Count();
    }
    // Keeps the caller's look-up state: a look-up built here is released again.
    if (!lookupWasBuilt)
        ReleaseEdgeLookup();
    return ready;
}

} // namespace kit
