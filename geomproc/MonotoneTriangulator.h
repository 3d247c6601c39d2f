// Cuts a polygon that neither crosses nor touches itself into triangles in O(n log n) time,
// whatever its shape: a sweep from the top down adds the diagonals that split it into pieces
// monotone in y (each met at most twice by a line across), then each piece is cut by one walk
// down its two sides. The polygon cutter's way for polygons whose constrained triangulation or
// ear clipping would take quadratic time (combs, stars of thousands of spikes).
//
// "Above" orders the corners by y, ties by smaller x first (then by position), so that no two
// corners stand level.
//
// The corners run counter-clockwise. A polygon that neither crosses nor touches itself gives
// n - 2 counter-clockwise triangles that tile it, as local corner positions, each triangle's
// corners in the order they take along the outline. For any other polygon the triangles may
// overlap or run clockwise, or the sweep gives up; the caller checks what it gets.
#pragma once

#include "foundation/Vec2d.h"
#include "geomproc/DescribedArray.h"

#include <cstdint>
#include <span>

namespace kit
{

class MonotoneTriangulator
{
public:
    // Clears the output, then writes the triangles. False when the sweep finds the polygon
    // crossing or touching itself, or memory runs out (the output then incomplete).
    bool Triangulate(std::span<const Vec2d> points, DescribedArrayOf<int32_t>& triangles);

private:
    // How a corner meets the sweep, by its neighbours and its turn.
    enum Kind : uint8_t
    {
        kStart,        // both neighbours below, convex: a piece begins
        kSplit,        // both below, reflex: a piece divides
        kEnd,          // both above, convex: a piece ends
        kMerge,        // both above, reflex: two pieces join
        kLeftRegular,  // on a left side (the outline runs down), the inside to its right
        kRightRegular, // on a right side (the outline runs up), the inside to its left
    };

    bool Above(int32_t a, int32_t b) const;
    bool Prepare();
    bool Sweep();
    // Joins the pieces' corners a and b (nodes) by a diagonal, which divides their piece in
    // two: a keeps its incoming side, its new copy (returned) its outgoing side; b likewise.
    // -1 when memory runs out.
    int32_t AddDiagonal(int32_t a, int32_t b);
    int32_t CopyNode(int32_t node);

    // The sweep's status: the sides with the inside to their right that the sweep line meets,
    // left to right, in a treap (a search tree balanced by a fixed pseudo-random priority per
    // side). A side is named by its upper corner, the side running from it to the next.
    bool SideLeftOf(int32_t side, int32_t corner) const;
    // The rightmost side left of the corner; -1 for none.
    int32_t SideLeftOfCorner(int32_t corner) const;
    void InsertSide(int32_t side);
    // Removes the side that ends at the corner; false when it is not the first side from the
    // corner on (the outline crosses or touches itself).
    bool RemoveSideEndingAt(int32_t side, int32_t corner);
    void Split(int32_t tree, int32_t corner, int32_t& left, int32_t& right);
    int32_t Merge(int32_t left, int32_t right);
    static uint32_t Priority(int32_t side);

    bool IsMergeHelper(int32_t side) const;
    // Takes the side out of the status at the corner where it ends, first joining the corner
    // to the side's helper when that is a merge corner; node becomes the corner's node that
    // faces the region on (its copy, after a diagonal). False when memory runs out or the
    // outline crosses itself.
    bool EndSide(int32_t side, int32_t corner, int32_t& node);
    // Makes the node the helper of the side left of the corner, first joining it to the old
    // helper when that is a merge corner. False for no such side, or when memory runs out.
    bool HelpSideLeftOf(int32_t corner, int32_t node);

    // Cuts the piece whose corners are listed in piece_ (counter-clockwise).
    bool CutPiece();
    // The triangle of three positions in the piece, written in the piece's order.
    bool Emit(int32_t a, int32_t b, int32_t c);

    std::span<const Vec2d> points_;
    int32_t n_ = 0;
    DescribedArrayOf<int32_t>* triangles_ = nullptr;
    DescribedArrayOf<uint8_t> kinds_;     // per corner
    DescribedArrayOf<int32_t> order_;     // corners from the top down
    DescribedArrayOf<int32_t> treeLeft_;  // per side
    DescribedArrayOf<int32_t> treeRight_; // per side
    DescribedArrayOf<int32_t> helper_;    // per side: the node below it that a diagonal may join
    int32_t root_ = -1;
    // The pieces as cycles of nodes, a node standing for a corner in one piece: first one per
    // corner, then two more per diagonal.
    DescribedArrayOf<int32_t> nodeCorner_;
    DescribedArrayOf<int32_t> nodeNext_;
    DescribedArrayOf<uint8_t> nodeDone_;
    // The piece being cut: its corners in order, its positions from the top down with the side
    // each lies on, and the walk's stack of positions.
    DescribedArrayOf<int32_t> piece_;
    DescribedArrayOf<int32_t> sorted_;
    DescribedArrayOf<uint8_t> onLeft_; // per position
    DescribedArrayOf<int32_t> stack_;
};

} // namespace kit
