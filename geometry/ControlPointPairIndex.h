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

    // pairOf (item, a, b) gives item's pair and returns false to leave the item out. False
    // when memory runs out (the index is then empty).
    template <class PairOf> bool Build(int32_t pointCount, int32_t itemCount, PairOf&& pairOf);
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
    // Counting sort into buckets, then each bucket sorted; false when memory runs out.
    bool Fill(int32_t pointCount, const KitArray<uint64_t>& pairs);
    static uint64_t PairKey(int32_t lo, int32_t hi) { return (uint64_t(uint32_t(lo)) << 32) | uint32_t(hi); }

    int32_t pointCount_ = 0;
    KitArray<int32_t> offsets_; // pointCount + 1 running sums
    KitArray<uint64_t> keys_;
};

template <class PairOf>
bool ControlPointPairIndex::Build(int32_t pointCount, int32_t itemCount, PairOf&& pairOf)
{
    Release();
    // Per item its pair as (smaller, larger), or ~0 when it is left out.
    KitArray<uint64_t> pairs;
    if (itemCount > 0 && !pairs.SetSize(itemCount))
        return false;
    for (int32_t item = 0; item < itemCount; ++item)
    {
        int32_t a, b;
        const bool inside = pairOf(item, a, b) && a >= 0 && b >= 0 && a < pointCount &&
                            b < pointCount;
        pairs[item] = inside ? (a <= b ? PairKey(a, b) : PairKey(b, a)) : ~uint64_t(0);
    }
    return Fill(pointCount, pairs);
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
