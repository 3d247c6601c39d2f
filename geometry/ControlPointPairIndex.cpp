#include "geometry/ControlPointPairIndex.h"

#include <algorithm>

namespace kit
{

bool ControlPointPairIndex::Fill(int32_t pointCount, const KitArray<uint64_t>& pairs)
{
    if (pointCount == 0)
        return true;
    if (pointCount < 0 || pointCount == INT32_MAX)
        return false;
    if (!offsets_.SetSize(pointCount + 1))
        return false;
    std::fill(offsets_.begin(), offsets_.end(), 0);
    int32_t kept = 0;
    for (uint64_t pair : pairs)
        if (pair != ~uint64_t(0))
        {
            ++offsets_[int32_t(pair >> 32) + 1];
            ++kept;
        }
    for (int32_t lo = 0; lo < pointCount; ++lo)
        offsets_[lo + 1] += offsets_[lo];
    if (kept > 0 && !keys_.SetSize(kept))
    {
        offsets_.Clear();
        return false;
    }
    // Items go in ascending order, so each bucket only needs sorting by its larger points.
    KitArray<int32_t> filled;
    if (!filled.SetSize(pointCount))
    {
        Release();
        return false;
    }
    std::fill(filled.begin(), filled.end(), 0);
    for (int32_t item = 0; item < pairs.Count(); ++item)
    {
        const uint64_t pair = pairs[item];
        if (pair == ~uint64_t(0))
            continue;
        const int32_t lo = int32_t(pair >> 32);
        keys_[offsets_[lo] + filled[lo]++] = (pair << 32) | uint32_t(item);
    }
    for (int32_t lo = 0; lo < pointCount; ++lo)
        if (offsets_[lo + 1] - offsets_[lo] > 1)
            std::sort(keys_.Items() + offsets_[lo], keys_.Items() + offsets_[lo + 1]);
    pointCount_ = pointCount;
    return true;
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
    const uint64_t* begin = std::lower_bound(first, last, uint64_t(hi) << 32);
    return {begin, std::lower_bound(begin, last, (uint64_t(hi) + 1) << 32)};
}

} // namespace kit
