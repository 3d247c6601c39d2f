// Cuts a polygon in the plane into triangles by clipping ears, for the polygons the constrained
// triangulation cannot cut: corners repeated or standing at one position, a hole joined to its
// outline by a cut that runs there and back, corners on a line or folding back on themselves.
//
// The corners run counter-clockwise. Each clipped ear (previous, corner, next) runs
// counter-clockwise or has no area, and no corner left lies in it; the last three corners make
// the last triangle, whatever its orientation. A polygon of n corners gives n - 2 triangles, as
// local corner positions in the order clipped. For a polygon that does not cross itself the
// triangles tile it; for one that does, the last triangle comes out clockwise or no ear is
// found.
//
// Ears are tested against the corners that can lie in one (reflex, flat, or sharing their
// position with another), their status kept per corner and renewed for the two neighbours of
// each clipped ear: O(n r) for r such corners. Past a budget that grows as n log n the clipper
// gives up, before it begins when n r alone exceeds it.
#pragma once

#include "foundation/Vec2d.h"
#include "geomproc/DescribedArray.h"

#include <cstdint>
#include <span>

namespace kit
{

class EarClipper
{
public:
    // Clears the output, then writes the triangles. False when the corners left have no ear
    // (the output then incomplete), the clipping outgrows its budget or memory runs out.
    bool Clip(std::span<const Vec2d> points, DescribedArrayOf<int32_t>& triangles);
    // Whether the last Clip gave up for its budget.
    bool OverBudget() const { return work_ > budget_; }
    // The corner tests (one per listed corner and ear) that clipping n corners may take.
    static int64_t WorkBudget(int32_t n);

private:
    // Per corner.
    enum Flag : uint8_t
    {
        kRemoved = 1,
        kBlocker = 2, // among blockers_
        kShared = 4,  // another corner stands at its position
        kEar = 8,
    };

    bool Prepare(std::span<const Vec2d> points);
    // Counts ear tests against the listed corners; false once they pass the budget.
    bool SpendEarTests(int64_t ears)
    {
        work_ += ears * blockers_.Count();
        return work_ <= budget_;
    }
    // Flags the corners whose position another corner shares.
    bool MarkSharedPositions();
    // Lists the corner among the blockers unless it is convex; false when memory runs out.
    bool ListIfBlocking(int32_t corner);
    bool IsEar(int32_t corner) const;
    // Whether a side of the corner, which stands at the ear's tip, leaves into the ear.
    bool EntersEar(int32_t corner, const Vec2d& before, const Vec2d& tip, const Vec2d& after) const;
    // Renews every corner's ear status; false when none is an ear.
    bool RenewEars(int32_t& ear);

    // Well beyond what polygons of a few hundred corners take, whatever their shape.
    static constexpr int64_t kBudgetFloor = int64_t(1) << 26;
    static constexpr int64_t kBudgetPerCornerDigit = 16;

    std::span<const Vec2d> points_;
    int64_t work_ = 0;
    int64_t budget_ = 0;
    DescribedArrayOf<int32_t> next_;
    DescribedArrayOf<int32_t> previous_;
    DescribedArrayOf<uint8_t> flags_;
    DescribedArrayOf<int32_t> blockers_;
    DescribedArrayOf<int32_t> sorted_; // corner positions in point order, for MarkSharedPositions
};

} // namespace kit
