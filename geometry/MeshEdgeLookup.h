// What a mesh builds on demand to answer edge queries near constant per query: the polygon
// sides (corner to next corner) and the edge array's entries, each indexed by the pair of
// control points they join; the pairs StoreEdge added since; and, when asked, the edge of every
// corner's side. FbxMesh builds and releases it (BuildEdgeLookup, ReleaseEdgeLookup) and drops
// it whenever its polygons or edge array change.
#pragma once

#include "foundation/KitArray.h"
#include "geometry/ControlPointPairIndex.h"

#include <cstdint>

namespace kit
{

struct MeshEdgeLookup
{
    // Whether an edge of the array (or one stored since) joins a and b.
    bool HasEdge(int32_t a, int32_t b) const;
    void NoteStoredEdge(int32_t a, int32_t b);
    void Release();

    // Items are global corner indices; built on first need (FbxMesh::IndexSides).
    ControlPointPairIndex sides;
    bool sidesBuilt = false;
    // Items are edge indices.
    ControlPointPairIndex edges;
    // Unordered pairs, sorted.
    KitArray<uint64_t> storedPairs;
    // Per corner, the first edge of the array joining its side's points; -1 when none. Empty
    // until BuildCornerEdgeIndex.
    KitArray<int32_t> cornerEdges;
    bool built = false;
};

} // namespace kit
