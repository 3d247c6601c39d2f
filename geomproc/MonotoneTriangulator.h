// Cuts a polygon that does not cross itself into triangles in O(n log n) time, whatever its
// shape: a sweep from the top down adds the diagonals that split it into pieces monotone in y
// (each met at most twice by a line across), then each piece is cut by one walk down its two
// sides. The polygon cutter's way for polygons its constrained triangulation cannot cut, or
// would take quadratic time for (combs, stars of thousands of spikes).
//
// The outline may touch itself without crossing: a corner used again further on, parts meeting
// at one corner (a hub visited many times), a corner standing on a side, a hole joined to the
// outline by a cut that runs there and back. It must have no side without length and no spike
// that runs out and back along one line (ReducedOutline drops them). At a position the outline
// visits more than once, the sides are paired anew so that every corner's two sides bound one
// angle of the inside. Then every corner is moved an infinitely short step into its angle
// (along the angle's bisector), which parts the places where the outline touches itself without
// making sides cross (a reflex corner standing on a side steps back out of its angle instead);
// the tests take the steps into account only where the corners themselves tie, so any other
// polygon is cut as before.
//
// "Above" orders the corners by y, ties by smaller x first, then by their steps likewise (then
// by position), so that no two corners stand level.
//
// The corners run counter-clockwise. A polygon that does not cross itself gives triangles that
// tile it, counter-clockwise or (where the outline touches itself) without area, as local corner
// positions, each triangle's corners in the order they take along the outline: n - 2 of them,
// two fewer for each part that meets the rest at one corner only. For a polygon that crosses
// itself the triangles may overlap or run clockwise, or the sweep gives up; the caller checks
// what it gets.
#pragma once

#include "foundation/Vec2d.h"
#include "geomproc/DescribedArray.h"
#include "geomproc/TriangulationPredicates.h"

#include <cstdint>
#include <span>

namespace kit
{

class MonotoneTriangulator
{
public:
    // Clears the output, then writes the triangles. False when the sweep finds the polygon
    // crossing itself, a coordinate is not finite or memory runs out (the output then
    // incomplete).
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

    // Pairs the sides at every position the outline visits more than once, so that each corner's
    // sides bound one angle of the inside: the side leaving the position goes on from the side
    // arriving that comes next counter-clockwise around it (arriving first where the two run
    // along one line). Where two parts meet at a corner the outline so becomes several loops,
    // each part's corner there its own. A position whose sides do not alternate (the outline
    // crossing there) stays as it is. False when memory runs out.
    bool PairSidesAtSharedPositions();
    // The sides of the corners order_[first .. end), which stand at one position.
    bool PairSidesAt(int32_t first, int32_t end);
    // The corner's step, the first or the second of two infinitely short lengths (the second
    // infinitely shorter), the other zero: along the bisector of its angle (from its outgoing
    // side counter-clockwise to its incoming one), the second for a convex or straight corner,
    // the first for one sharing its position; the first but back out of its angle for any
    // other reflex corner, which touches a side only from inside, where the side's own ends'
    // steps would carry it across.
    struct Steps
    {
        Vec2d first;
        Vec2d second;
    };
    Steps StepOf(int32_t corner) const;
    bool Above(int32_t a, int32_t b) const
    {
        const Vec2d& p = at_[a];
        const Vec2d& q = at_[b];
        if (p.y != q.y)
            return p.y > q.y;
        if (p.x != q.x)
            return p.x < q.x;
        return a != b && StepAbove(a, b);
    }
    bool StepAbove(int32_t a, int32_t b) const;
    // The sign of the turn a -> b -> c of the corners as stepped: 1 left, -1 right, 0 none.
    int32_t Turn(int32_t a, int32_t b, int32_t c) const
    {
        const double twice = TwiceSignedArea(at_[a], at_[b], at_[c]);
        return twice > 0.0 ? 1 : twice < 0.0 ? -1 : StepTurn(a, b, c);
    }
    [[gnu::noinline]] int32_t StepTurn(int32_t a, int32_t b, int32_t c) const;

    bool Prepare();
    bool Sweep();
    // Joins the pieces' corners a and b (nodes) by a diagonal, which divides their piece in
    // two: a keeps its incoming side, its new copy (returned) its outgoing side; b likewise.
    // -1 when memory runs out.
    int32_t AddDiagonal(int32_t a, int32_t b);
    int32_t CopyNode(int32_t node);

    // The sweep's status: the sides with the inside to their right that the sweep line meets,
    // left to right, in a treap (a search tree balanced by a fixed pseudo-random priority per
    // side). A side is named by its upper corner, the side running from it to its next.
    bool SideLeftOf(int32_t side, int32_t corner) const
    {
        // Sides in the status run down; the inside, and so the corner, lies to their left. The
        // side's own ends lie on it.
        const int32_t lower = next_[side];
        return corner != side && corner != lower && Turn(side, lower, corner) > 0;
    }
    // The rightmost side left of the corner; -1 for none.
    int32_t SideLeftOfCorner(int32_t corner) const;
    void InsertSide(int32_t side);
    // Removes the side that ends at the corner; false when it is not the first side from the
    // corner on (the outline crosses itself).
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

    // A side at a shared position: its direction from there and the corner it belongs to.
    struct SideAround
    {
        double angle; // counter-clockwise from +x, 0 to 4 for a full turn (not in proportion)
        int32_t corner;
        bool leaves;
    };

    std::span<const Vec2d> at_;
    int32_t n_ = 0;
    DescribedArrayOf<int32_t> next_;     // per corner, along its loop
    DescribedArrayOf<int32_t> previous_; // per corner
    // Per corner: whether another stands at its position, and its step once worked out.
    enum CornerState : uint8_t
    {
        kShared = 1,
        kStepKnown = 2,
        kFirstStep = 4, // the step is the first length, else the second
    };
    mutable DescribedArrayOf<uint8_t> cornerState_;
    mutable DescribedArrayOf<Vec2d> steps_;
    DescribedArrayOf<int32_t> sharedRuns_; // first and end in order_ of each shared position
    DescribedArrayOf<SideAround> sidesAround_;
    DescribedArrayOf<int32_t> pairedPrevious_; // the corner before each leaving side's corner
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
