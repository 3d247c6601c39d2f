/*
 * Implements the non-template steps of the pair index. Allocate turns bucket counts into start
 * offsets and sizes the key array. SortBuckets restores the offsets after the fill and orders each
 * bucket. ItemsOf answers a pair by binary search. Build runs the count pass, Allocate, the fill
 * pass and SortBuckets in that order.
 */
#include "geometry/ControlPointPairIndex.h"

#include <algorithm>

namespace kit
{

bool ControlPointPairIndex::Allocate(int32_t pointCount)
{
    // Running sums make offsets_[lo] the start of bucket lo: the cursor of the fill pass.
    for (int32_t lo = 0; lo < pointCount; ++lo)
        offsets_[lo + 1] += offsets_[lo];
    const int32_t total = offsets_[pointCount];
    // No items at all still succeeds with an empty key array, and ItemsOf then returns empty runs.
    if (total == 0 || keys_.SetSize(total))
    {
        pointCount_ = pointCount;
        return true;
    }
    Release();
    return false;
}

void ControlPointPairIndex::SortBuckets()
{
    // The fill moved each cursor to its bucket's end, the next bucket's start: shift back.
    for (int32_t lo = pointCount_; lo > 0; --lo)
        offsets_[lo] = offsets_[lo - 1];
    offsets_[0] = 0;
    for (int32_t lo = 0; lo < pointCount_; ++lo)
    {
        uint64_t* first = keys_.Items() + offsets_[lo];
        uint64_t* last = keys_.Items() + offsets_[lo + 1];
        if (last - first < 2)
            continue;
        // Buckets above 16 keys use std::sort. Smaller ones use insertion sort, which moves few
        // keys because items arrive ascending.
        if (last - first > 16)
        {
            std::sort(first, last);
            continue;
        }
        for (uint64_t* it = first + 1; it != last; ++it)
            for (uint64_t* at = it; at != first && at[-1] > at[0]; --at)
                std::swap(at[-1], at[0]);
    }
}

void ControlPointPairIndex::Release()
{
    offsets_.Clear();
    keys_.Clear();
    pointCount_ = 0;
}

ControlPointPairIndex::Run ControlPointPairIndex::ItemsOf(int32_t a, int32_t b) const
{
    if (a < 0 || b < 0 || a >= pointCount_ || b >= pointCount_ || keys_.IsEmpty())
        return {nullptr, nullptr};
    const int32_t lo = a <= b ? a : b;
    const int32_t hi = a <= b ? b : a;
    const uint64_t* first = keys_.Items() + offsets_[lo];
    const uint64_t* last = keys_.Items() + offsets_[lo + 1];
    // Keys for hi start at hi << 32, and the run ends where keys for hi + 1 would begin. For
    // example, hi 5 covers keys from 5 << 32 up to, but not including, 6 << 32.
    const uint64_t* begin = std::lower_bound(first, last, uint64_t(hi) << 32);
    return {begin, std::lower_bound(begin, last, (uint64_t(hi) + 1) << 32)};
}

} // namespace kit
