#include "geomproc/MonotoneTriangulator.h"

#include "geomproc/TriangulationPredicates.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kit
{

namespace
{
constexpr int32_t kLeftOfSegment = 1;
} // namespace

bool MonotoneTriangulator::Triangulate(std::span<const Vec2d> points,
                                       DescribedArrayOf<int32_t>& triangles)
{
    triangles.Clear();
    if (points.size() < 3 || points.size() > size_t(INT32_MAX / 3))
        return false;
    points_ = points;
    n_ = int32_t(points.size());
    triangles_ = &triangles;
    if (!triangles.Reserve(3 * (n_ - 2)) || !Prepare() || !Sweep())
        return false;
    // Every cycle of nodes is a piece.
    const int32_t nodes = nodeCorner_.Count();
    if (!nodeDone_.Resize(nodes))
        return false;
    std::fill(nodeDone_.Items(), nodeDone_.Items() + nodes, uint8_t(0));
    for (int32_t start = 0; start < nodes; ++start)
    {
        if (nodeDone_[start])
            continue;
        piece_.Clear();
        int32_t node = start;
        do
        {
            if (nodeDone_[node] || !piece_.Push(nodeCorner_[node]))
                return false;
            nodeDone_[node] = 1;
            node = nodeNext_[node];
        } while (node != start);
        if (!CutPiece())
            return false;
    }
    return true;
}

bool MonotoneTriangulator::Above(int32_t a, int32_t b) const
{
    const Vec2d& p = points_[size_t(a)];
    const Vec2d& q = points_[size_t(b)];
    return p.y > q.y || (p.y == q.y && (p.x < q.x || (p.x == q.x && a < b)));
}

bool MonotoneTriangulator::Prepare()
{
    // Above orders finite corners only.
    for (const Vec2d& point : points_)
        if (!std::isfinite(point.x) || !std::isfinite(point.y))
            return false;
    const int32_t n = n_;
    if (!kinds_.Resize(n) || !order_.Resize(n) || !treeLeft_.Resize(n) || !treeRight_.Resize(n) ||
        !helper_.Resize(n) || !nodeCorner_.Resize(n) || !nodeNext_.Resize(n) ||
        !nodeCorner_.Reserve(3 * n) || !nodeNext_.Reserve(3 * n))
        return false;
    for (int32_t c = 0; c < n; ++c)
    {
        order_[c] = c;
        nodeCorner_[c] = c;
        nodeNext_[c] = c + 1 < n ? c + 1 : 0;
        const int32_t previous = c > 0 ? c - 1 : n - 1;
        const bool previousBelow = Above(c, previous);
        const bool nextBelow = Above(c, nodeNext_[c]);
        const bool convex = TwiceSignedArea(points_[size_t(previous)], points_[size_t(c)],
                                            points_[size_t(nodeNext_[c])]) > 0.0;
        if (previousBelow && nextBelow)
            kinds_[c] = convex ? kStart : kSplit;
        else if (!previousBelow && !nextBelow)
            kinds_[c] = convex ? kEnd : kMerge;
        else
            kinds_[c] = previousBelow ? kRightRegular : kLeftRegular;
    }
    std::sort(order_.Items(), order_.Items() + n,
              [this](int32_t a, int32_t b) { return Above(a, b); });
    root_ = -1;
    return true;
}

// The sweep of the textbook monotone partition. Each side in the status has a helper: the
// lowest corner met so far between it and the next side to its right, as the node of that
// corner that faces the region. A diagonal goes up to a helper that merged two regions, or
// from a corner that splits one.
bool MonotoneTriangulator::Sweep()
{
    for (const int32_t v : order_)
    {
        const int32_t previous = v > 0 ? v - 1 : n_ - 1; // the side ending at v
        switch (kinds_[v])
        {
        case kStart:
            InsertSide(v);
            helper_[v] = v;
            break;
        case kEnd:
        {
            int32_t node = v;
            if (!EndSide(previous, v, node))
                return false;
            break;
        }
        case kSplit:
        {
            const int32_t left = SideLeftOfCorner(v);
            if (left < 0)
                return false;
            const int32_t below = AddDiagonal(v, helper_[left]);
            if (below < 0)
                return false;
            helper_[left] = v;
            InsertSide(v);
            helper_[v] = below;
            break;
        }
        case kMerge:
        {
            int32_t node = v;
            if (!EndSide(previous, v, node) || !HelpSideLeftOf(v, node))
                return false;
            break;
        }
        case kLeftRegular:
        {
            int32_t node = v;
            if (!EndSide(previous, v, node))
                return false;
            InsertSide(v);
            helper_[v] = node;
            break;
        }
        case kRightRegular:
            if (!HelpSideLeftOf(v, v))
                return false;
            break;
        }
    }
    return root_ < 0;
}

bool MonotoneTriangulator::IsMergeHelper(int32_t side) const
{
    return kinds_[nodeCorner_[helper_[side]]] == kMerge;
}

bool MonotoneTriangulator::EndSide(int32_t side, int32_t corner, int32_t& node)
{
    if (IsMergeHelper(side) && (node = AddDiagonal(corner, helper_[side])) < 0)
        return false;
    return RemoveSideEndingAt(side, corner);
}

bool MonotoneTriangulator::HelpSideLeftOf(int32_t corner, int32_t node)
{
    const int32_t left = SideLeftOfCorner(corner);
    if (left < 0 || (IsMergeHelper(left) && AddDiagonal(node, helper_[left]) < 0))
        return false;
    helper_[left] = node;
    return true;
}

int32_t MonotoneTriangulator::CopyNode(int32_t node)
{
    const int32_t corner = nodeCorner_[node];
    if (!nodeCorner_.Push(corner) || !nodeNext_.Push(-1))
        return -1;
    return nodeCorner_.Count() - 1;
}

int32_t MonotoneTriangulator::AddDiagonal(int32_t a, int32_t b)
{
    const int32_t aCopy = CopyNode(a);
    const int32_t bCopy = CopyNode(b);
    if (aCopy < 0 || bCopy < 0)
        return -1;
    // a -> b's copy -> b's old next ... and b -> a's copy -> a's old next ...
    nodeNext_[bCopy] = nodeNext_[b];
    nodeNext_[aCopy] = nodeNext_[a];
    nodeNext_[a] = bCopy;
    nodeNext_[b] = aCopy;
    return aCopy;
}

bool MonotoneTriangulator::SideLeftOf(int32_t side, int32_t corner) const
{
    // Sides in the status run down; the inside, and so the corner, lies to their left.
    const int32_t lower = side + 1 < n_ ? side + 1 : 0;
    return SideOfSegment(points_[size_t(corner)], points_[size_t(side)], points_[size_t(lower)]) ==
           kLeftOfSegment;
}

int32_t MonotoneTriangulator::SideLeftOfCorner(int32_t corner) const
{
    int32_t found = -1;
    for (int32_t side = root_; side >= 0;)
    {
        if (SideLeftOf(side, corner))
        {
            found = side;
            side = treeRight_[side];
        }
        else
            side = treeLeft_[side];
    }
    return found;
}

void MonotoneTriangulator::InsertSide(int32_t side)
{
    treeLeft_[side] = -1;
    treeRight_[side] = -1;
    int32_t left, right;
    Split(root_, side, left, right);
    root_ = Merge(Merge(left, side), right);
}

bool MonotoneTriangulator::RemoveSideEndingAt(int32_t side, int32_t corner)
{
    int32_t left, right;
    Split(root_, corner, left, right);
    // The corner is on the side, not right of it: the side comes first of the others.
    int32_t* first = &right;
    if (*first < 0)
        return false;
    while (treeLeft_[*first] >= 0)
        first = &treeLeft_[*first];
    if (*first != side)
        return false;
    *first = treeRight_[side];
    root_ = Merge(left, right);
    return true;
}

void MonotoneTriangulator::Split(int32_t tree, int32_t corner, int32_t& left, int32_t& right)
{
    int32_t* leftEnd = &left;
    int32_t* rightEnd = &right;
    while (tree >= 0)
    {
        if (SideLeftOf(tree, corner))
        {
            *leftEnd = tree;
            leftEnd = &treeRight_[tree];
            tree = treeRight_[tree];
        }
        else
        {
            *rightEnd = tree;
            rightEnd = &treeLeft_[tree];
            tree = treeLeft_[tree];
        }
    }
    *leftEnd = -1;
    *rightEnd = -1;
}

int32_t MonotoneTriangulator::Merge(int32_t left, int32_t right)
{
    int32_t root = -1;
    int32_t* end = &root;
    while (left >= 0 && right >= 0)
    {
        if (Priority(left) > Priority(right))
        {
            *end = left;
            end = &treeRight_[left];
            left = treeRight_[left];
        }
        else
        {
            *end = right;
            end = &treeLeft_[right];
            right = treeLeft_[right];
        }
    }
    *end = left >= 0 ? left : right;
    return root;
}

uint32_t MonotoneTriangulator::Priority(int32_t side)
{
    // A mixing bijection of the side's number: priorities differ, and follow no order of the
    // polygon's.
    uint32_t x = uint32_t(side) + 0x9e3779b9u;
    x = (x ^ (x >> 16)) * 0x85ebca6bu;
    x = (x ^ (x >> 13)) * 0xc2b2ae35u;
    return x ^ (x >> 16);
}

// The walk of a monotone piece: its corners from the top down, each joined to the stacked
// corners it sees; those left on the stack form a chain that bends away from the inside.
bool MonotoneTriangulator::CutPiece()
{
    const int32_t k = piece_.Count();
    if (k < 3)
        return false;
    const auto corner = [this](int32_t position) { return piece_[position]; };
    const auto next = [k](int32_t position) { return position + 1 < k ? position + 1 : 0; };
    const auto previous = [k](int32_t position) { return position > 0 ? position - 1 : k - 1; };
    int32_t top = 0, bottom = 0;
    for (int32_t position = 1; position < k; ++position)
    {
        if (Above(corner(position), corner(top)))
            top = position;
        if (Above(corner(bottom), corner(position)))
            bottom = position;
    }
    if (!sorted_.Resize(k) || !onLeft_.Resize(k) || !stack_.Reserve(k))
        return false;
    // The left side runs down from the top along the outline, the right side against it.
    sorted_[0] = top;
    int32_t count = 1;
    for (int32_t left = next(top), right = previous(top); left != bottom || right != bottom;)
    {
        const bool takeLeft =
            right == bottom || (left != bottom && Above(corner(left), corner(right)));
        const int32_t position = takeLeft ? left : right;
        if (takeLeft)
            left = next(left);
        else
            right = previous(right);
        // Not monotone: the sweep met a crossing or touching outline.
        if (count == k - 1 || !Above(corner(sorted_[count - 1]), corner(position)))
            return false;
        onLeft_[position] = takeLeft;
        sorted_[count++] = position;
    }
    if (count != k - 1 || !Above(corner(sorted_[count - 1]), corner(bottom)))
        return false;
    sorted_[count] = bottom;

    stack_.Clear();
    stack_.Push(sorted_[0]);
    stack_.Push(sorted_[1]);
    for (int32_t j = 2; j < k - 1; ++j)
    {
        const int32_t u = sorted_[j];
        const int32_t last = stack_[stack_.Count() - 1];
        if (onLeft_[u] != onLeft_[last])
        {
            // Across the piece: the corner sees every stacked corner.
            for (int32_t s = 0; s + 1 < stack_.Count(); ++s)
                if (!Emit(u, stack_[s], stack_[s + 1]))
                    return false;
            stack_.Clear();
            stack_.Push(last);
            stack_.Push(u);
            continue;
        }
        // Along one side: it sees the stacked corners while the chain turns towards the
        // inside (strictly: corners on a line stay).
        int32_t seen = stack_.Pop();
        while (!stack_.IsEmpty())
        {
            const int32_t before = stack_[stack_.Count() - 1];
            const Vec2d& a = points_[size_t(corner(before))];
            const Vec2d& b = points_[size_t(corner(seen))];
            const Vec2d& c = points_[size_t(corner(u))];
            if (!(onLeft_[u] ? TwiceSignedArea(a, b, c) > 0.0 : TwiceSignedArea(c, b, a) > 0.0))
                break;
            if (!Emit(u, seen, before))
                return false;
            seen = stack_.Pop();
        }
        stack_.Push(seen);
        stack_.Push(u);
    }
    for (int32_t s = 0; s + 1 < stack_.Count(); ++s)
        if (!Emit(bottom, stack_[s], stack_[s + 1]))
            return false;
    return true;
}

bool MonotoneTriangulator::Emit(int32_t a, int32_t b, int32_t c)
{
    // Inside a counter-clockwise piece a triangle of its corners runs as they come along it.
    if (a > b)
        std::swap(a, b);
    if (b > c)
        std::swap(b, c);
    if (a > b)
        std::swap(a, b);
    return triangles_->Push(piece_[a]) && triangles_->Push(piece_[b]) &&
           triangles_->Push(piece_[c]);
}

} // namespace kit
