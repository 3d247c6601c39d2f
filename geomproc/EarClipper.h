// Cuts a polygon in the plane into triangles by clipping ears, for the polygons the other cuts
// cannot tile: one whose outline crosses itself, cut along the outline.
//
// The corners run counter-clockwise. Each clipped ear (previous, corner, next) runs
// counter-clockwise or has no area, and no corner left lies in it; the last three corners make
// the last triangle, whatever its orientation. A polygon of n corners gives n - 2 triangles, as
// local corner positions in the order clipped. For a polygon that does not cross itself the
// triangles tile it, as they do one whose outline winds twice round the place where it crosses;
// for one that crosses itself otherwise, the last triangle comes out clockwise or no ear is
// found.
//
// Ears are tested against the corners that can lie in one (reflex, flat, or sharing their
// position with another), their status kept per corner and renewed for the two neighbours of
// each clipped ear; the next ear along the outline is found in a set of bits rather than by
// walking. The corners that can lie in an ear are kept in a grid of about one a cell, so that
// an ear is tested against the corners in the cells it crosses only: about n log n where the
// ears stay short. The clipper counts its steps (grid cells and corners visited, ears tested
// and searched for) and gives up past a budget that grows as n log n.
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
    bool Clip(std::span<const Vec2d> points, DescribedArrayOf<int32_t>& triangles)
    {
        return Run(points, triangles, false);
    }
    // Clip for a polygon that crosses itself: where the corners left have no ear, it clips the
    // convex corner whose triangle is smallest although a corner blocks it (none convex: the
    // least clockwise one), so that the cut keeps following the outline and overlaps it only
    // where the outline crosses. False only past the budget or when memory runs out.
    bool ClipAlongOutline(std::span<const Vec2d> points, DescribedArrayOf<int32_t>& triangles)
    {
        return Run(points, triangles, true);
    }
    // Whether the last run gave up for its budget.
    bool OverBudget() const { return work_ > budget_; }
    // The steps that clipping n corners may take.
    static int64_t WorkBudget(int32_t n);

private:
    // Per corner.
    enum Flag : uint8_t
    {
        kRemoved = 1,
        kBlocker = 2, // in the grid
        kShared = 4,  // another corner stands at its position
    };

    bool Run(std::span<const Vec2d> points, DescribedArrayOf<int32_t>& triangles,
             bool alongOutline);
    bool Prepare(std::span<const Vec2d> points);
    // Flags the corners whose position another corner shares.
    bool MarkSharedPositions();
    // Whether the corner can lie in an ear: any but a convex corner of its own position. A
    // convex corner lies in an ear of a polygon that does not cross itself only when a reflex
    // one does too.
    bool CanBlock(int32_t corner) const;
    // Sizes the grid to the polygon's box with about one blocking corner a cell.
    bool BuildGrid(int32_t blockers);
    int32_t Column(double x) const;
    int32_t Row(double y) const;
    // Puts the corner in its grid cell, or takes it out.
    void Link(int32_t corner);
    void Unlink(int32_t corner);
    // Counts its steps; false, too, once they pass the budget.
    bool IsEar(int32_t corner);
    // The grid columns that the triangle's points in the row may stand in.
    void ColumnsInRow(int32_t row, const Vec2d& a, const Vec2d& b, const Vec2d& c, int32_t& first,
                      int32_t& last) const;
    // The ear flags: a bit a corner, and a bit for each word of them that is not zero.
    void FlagEar(int32_t corner, bool ear);
    // The first corner flagged as an ear from the given one on, in the order of the outline
    // (the corners' order, the last followed by the first); -1 for none. Counts its steps.
    int32_t NextFlaggedEar(int32_t corner);
    int32_t FirstFlaggedFrom(int32_t corner);
    // Whether a side of the corner, which stands at the ear's tip, leaves into the ear.
    bool EntersEar(int32_t corner, const Vec2d& before, const Vec2d& tip, const Vec2d& after) const;
    // Renews every corner's ear status and sets ear to the first ear from it on; along the
    // outline, the next few corners' only, and ear to the least harmful of them when none is
    // an ear. False when there is none or the budget runs out.
    bool RenewEars(int32_t& ear, bool alongOutline);

    // Well beyond what polygons of a few hundred corners take, whatever their shape, and some
    // milliseconds at most.
    static constexpr int64_t kBudgetFloor = int64_t(1) << 20;
    static constexpr int64_t kBudgetPerCornerDigit = 16;
    static constexpr int32_t kCornersRenewedAlongOutline = 32;

    std::span<const Vec2d> points_;
    int64_t work_ = 0;
    int64_t budget_ = 0;
    DescribedArrayOf<int32_t> next_;
    DescribedArrayOf<int32_t> previous_;
    DescribedArrayOf<uint8_t> flags_;
    DescribedArrayOf<uint64_t> earBits_;
    DescribedArrayOf<uint64_t> earWords_; // per word of earBits_, whether it is not zero
    DescribedArrayOf<int32_t> sorted_; // corner positions in point order, for MarkSharedPositions
    // The grid: its box's lower corner, cells per unit and last column and row; per cell the
    // first blocking corner in it, per corner the next and previous one in its cell (-1: none).
    double gridX_ = 0.0;
    double gridY_ = 0.0;
    double columnsPerUnit_ = 0.0;
    double rowsPerUnit_ = 0.0;
    int32_t lastColumn_ = 0;
    int32_t lastRow_ = 0;
    DescribedArrayOf<int32_t> cellFirst_;
    DescribedArrayOf<int32_t> cellNext_;
    DescribedArrayOf<int32_t> cellPrevious_;
};

} // namespace kit
