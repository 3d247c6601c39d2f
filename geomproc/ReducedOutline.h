// A polygon's outline without the corners that bound no area: a corner at the position of the
// corner before it (a side without length, a corner listed twice), and the tip of a spike, where
// the outline turns back along the line it came (a cut out and back), to within a slack that the
// caller takes for rounding (a spike along a side stays a spike once the polygon is turned into
// another plane). Dropping one may make another such corner, which goes too, around the whole
// outline. What is left has the area of the polygon and every point the outline winds around,
// and a cut of it is a cut of the polygon: its corners name the polygon's corners they were. A
// corner used again further on stays.
#pragma once

#include "foundation/Vec2d.h"
#include "geomproc/DescribedArray.h"

#include <cstdint>
#include <span>

namespace kit
{

class ReducedOutline
{
public:
    // Reduces the polygon whose corners are the points in order, taking a corner for a spike's
    // tip where its sides turn back and span a triangle of at most the slack, twice its area;
    // false when memory runs out. Fewer than three corners left bound no area.
    bool Reduce(std::span<const Vec2d> points, double slack);
    int32_t Count() const { return int32_t(points_.size()); }
    // The corners left, in order: the polygon's own points when none was dropped.
    std::span<const Vec2d> Points() const { return points_; }
    // The polygon's corner that the corner left is.
    int32_t CornerOf(int32_t corner) const { return dropped_ ? kept_[corner] : corner; }

private:
    static bool IsSpikeTip(const Vec2d& before, const Vec2d& tip, const Vec2d& after, double slack);

    bool dropped_ = false;
    DescribedArrayOf<int32_t> kept_;
    DescribedArrayOf<Vec2d> keptPoints_;
    std::span<const Vec2d> points_;
};

} // namespace kit
