// Items (polygon sides, edges) keyed by the unordered pair of control points they join, in
// buckets by the smaller control point, each bucket sorted by (larger point, item). Finding the
// items of a pair is a binary search in one bucket, so a mesh's edge queries stay near
// constant per query; building is linear in the items plus the control points (and a sort of
// each bucket, which is tiny except around a hub point).
//
// An item whose pair has an endpoint outside [0, point count) is left out.
#pragma once

#include "foundation/KitArray.h"

#include <cstdint>

namespace kit
{

class ControlPointPairIndex
{
public:
    // A run of item keys: (larger point << 32) | item, ascending.
    struct Run
    {
        const uint64_t* begin;
        const uint64_t* end;
        bool IsEmpty() const { return begin == end; }
    };

    static int32_t ItemOf(uint64_t key) { return int32_t(uint32_t(key)); }

    // forEachPair (visit) calls visit (item, a, b) for the items to index, in ascending item
    // order; it is called twice. False when memory runs out (the index is then empty).
    template <class ForEachPair> bool Build(int32_t pointCount, ForEachPair&& forEachPair);
    void Release();
    bool IsEmpty() const { return keys_.IsEmpty(); }

    // The items of the pair {a, b}, ascending; empty for a pair outside the points.
    Run ItemsOf(int32_t a, int32_t b) const;
    // The smallest item of the pair, or -1.
    int32_t FirstItemOf(int32_t a, int32_t b) const
    {
        const Run run = ItemsOf(a, b);
        return run.IsEmpty() ? -1 : ItemOf(*run.begin);
    }
    // Calls visit (smaller point, larger point, run) for every pair, bucket by bucket.
    template <class Visit> void ForEachRun(Visit&& visit) const;

private:
    static uint64_t Key(int32_t larger, int32_t item)
    {
        return (uint64_t(uint32_t(larger)) << 32) | uint32_t(item);
    }
    // Room for the counted buckets (offsets_ holds the counts); false when memory runs out.
    bool Allocate(int32_t pointCount);
    // Sorts each bucket by its larger points (items arrive ascending).
    void SortBuckets();

    int32_t pointCount_ = 0;
    KitArray<int32_t> offsets_; // pointCount + 1 running sums
    KitArray<uint64_t> keys_;
};

template <class ForEachPair>
bool ControlPointPairIndex::Build(int32_t pointCount, ForEachPair&& forEachPair)
{
    Release();
    if (pointCount <= 0 || pointCount == INT32_MAX)
        return pointCount == 0;
    if (!offsets_.SetSize(pointCount + 1))
        return false;
    auto inside = [pointCount](int32_t a, int32_t b)
    { return a >= 0 && b >= 0 && a < pointCount && b < pointCount; };
    // Counts per bucket, then each item goes to its bucket's cursor.
    forEachPair(
        [&](int32_t, int32_t a, int32_t b)
        {
            if (inside(a, b))
                ++offsets_[(a <= b ? a : b) + 1];
        });
    if (!Allocate(pointCount))
        return false;
    forEachPair(
        [&](int32_t item, int32_t a, int32_t b)
        {
            if (inside(a, b))
                keys_[offsets_[a <= b ? a : b]++] = Key(a <= b ? b : a, item);
        });
    SortBuckets();
    return true;
}

template <class Visit> void ControlPointPairIndex::ForEachRun(Visit&& visit) const
{
    for (int32_t lo = 0; lo < pointCount_ && !keys_.IsEmpty(); ++lo)
    {
        const uint64_t* it = keys_.Items() + offsets_[lo];
        const uint64_t* end = keys_.Items() + offsets_[lo + 1];
        while (it != end)
        {
            const uint64_t* runEnd = it;
            const uint64_t hi = *it >> 32;
            while (runEnd != end && (*runEnd >> 32) == hi)
                ++runEnd;
            visit(lo, int32_t(hi), Run{it, runEnd});
            it = runEnd;
        }
    }
}

} // namespace kit
