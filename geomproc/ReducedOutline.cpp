#include "geomproc/ReducedOutline.h"

#include "geomproc/TriangulationPredicates.h"

#include <algorithm>
#include <cmath>

namespace kit
{

bool ReducedOutline::Reduce(std::span<const Vec2d> points, double slack)
{
    const int32_t n = int32_t(std::min(points.size(), size_t(INT32_MAX)));
    points_ = {};
    dropped_ = true;
    if (!kept_.Resize(n))
        return false;
    int32_t* kept = kept_.Items();
    const auto at = [&](int32_t k) -> const Vec2d& { return points[size_t(kept[k])]; };
    // A stack of the corners kept so far: each new corner may end a side without length or a
    // spike with the ones before it, and dropping those may end another.
    int32_t count = 0;
    for (int32_t c = 0; c < n; ++c)
    {
        kept[count++] = c;
        while (true)
        {
            if (count >= 2 && at(count - 2) == at(count - 1))
                --count;
            else if (count >= 3 && IsSpikeTip(at(count - 3), at(count - 2), at(count - 1), slack))
                kept[count - 2] = kept[count - 1], --count;
            else
                break;
        }
    }
    // The same where the last corners meet the first.
    int32_t first = 0;
    while (count - first >= 3)
    {
        const int32_t last = count - 1;
        if (at(last) == at(first))
            --count;
        else if (IsSpikeTip(at(last), at(first), at(first + 1), slack))
            ++first;
        else if (IsSpikeTip(at(last - 1), at(last), at(first), slack))
            --count;
        else
            break;
    }
    if (count - first < 3)
        first = count;
    const int32_t left = count - first;
    dropped_ = left < n;
    if (!dropped_)
    {
        points_ = points.first(size_t(n));
        return true;
    }
    std::copy(kept + first, kept + count, kept);
    if (!kept_.Resize(left) || !keptPoints_.Resize(left))
        return false;
    for (int32_t k = 0; k < left; ++k)
        keptPoints_[k] = points[size_t(kept_[k])];
    points_ = std::span<const Vec2d>(keptPoints_.Items(), size_t(left));
    return true;
}

bool ReducedOutline::IsSpikeTip(const Vec2d& before, const Vec2d& tip, const Vec2d& after,
                                double slack)
{
    return std::fabs(TwiceSignedArea(before, tip, after)) <= slack &&
           (before - tip).Dot(after - tip) > 0.0;
}

} // namespace kit
