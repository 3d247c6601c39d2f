/*
 * Answers edge queries from two sources: the indexed edge array first, then a sorted,
 * duplicate-free list of packed point pairs that HasEdge can binary-search.
 */
#include "geometry/MeshEdgeLookup.h"

#include <algorithm>

namespace kit
{

namespace
{
uint64_t UnorderedPair(int32_t a, int32_t b)
{
    // Ordering the pair makes (a, b) and (b, a) pack to one key; (7, 3) puts 3 in the high 32 bits
    // and 7 in the low.
    const uint32_t lo = uint32_t(a <= b ? a : b);
    const uint32_t hi = uint32_t(a <= b ? b : a);
    return (uint64_t(lo) << 32) | hi;
}
} // namespace

bool MeshEdgeLookup::HasEdge(int32_t a, int32_t b) const
{
    if (!edges.ItemsOf(a, b).IsEmpty())
        return true;
    const uint64_t pair = UnorderedPair(a, b);
    return std::binary_search(storedPairs.begin(), storedPairs.end(), pair);
}

void MeshEdgeLookup::NoteStoredEdge(int32_t a, int32_t b)
{
    const uint64_t pair = UnorderedPair(a, b);
    const uint64_t* place = std::lower_bound(storedPairs.begin(), storedPairs.end(), pair);
    if (place == storedPairs.end() || *place != pair)
        storedPairs.InsertAt(int(place - storedPairs.begin()), pair);
}

void MeshEdgeLookup::Release()
{
    sides.Release();
    sidesBuilt = false;
    edges.Release();
    storedPairs.Clear();
    cornerEdges.Clear();
    built = false;
}

} // namespace kit
