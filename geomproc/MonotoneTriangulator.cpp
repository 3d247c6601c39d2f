#include "geomproc/MonotoneTriangulator.h"

#include "geomproc/TriangulationPredicates.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kit
{

namespace
{

double Cross(const Vec2d& a, const Vec2d& b)
{
    return a.x * b.y - a.y * b.x;
}

int32_t SignOf(double value)
{
    return value > 0.0 ? 1 : value < 0.0 ? -1 : 0;
}

} // namespace

bool MonotoneTriangulator::Triangulate(std::span<const Vec2d> points,
                                       DescribedArrayOf<int32_t>& triangles)
{
    triangles.Clear();
    if (points.size() < 3 || points.size() > size_t(INT32_MAX / 3))
        return false;
    // Above orders finite corners only.
    for (const Vec2d& point : points)
        if (!std::isfinite(point.x) || !std::isfinite(point.y))
            return false;
    at_ = points;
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

MonotoneTriangulator::Steps MonotoneTriangulator::StepOf(int32_t corner) const
{
    uint8_t& state = cornerState_[corner];
    if (!(state & kStepKnown))
    {
        const Vec2d& at = at_[corner];
        Vec2d out = at_[next_[corner]] - at;
        Vec2d back = at_[previous_[corner]] - at;
        out = out / std::sqrt(out.Dot(out));
        back = back / std::sqrt(back.Dot(back));
        // out - back turned a quarter counter-clockwise. Sides too long for a double's range
        // give no step: such corners are told apart by position alone.
        Vec2d step(back.y - out.y, out.x - back.x);
        if (!std::isfinite(step.x) || !std::isfinite(step.y))
            step = Vec2d();
        state = uint8_t(state | kStepKnown);
        if (state & kShared)
            state = uint8_t(state | kFirstStep);
        // A reflex corner that stands on a side comes to it from the inside: it steps back out
        // of its angle, farther than the side's ends step.
        else if (Cross(out, back) < 0.0)
        {
            step = -step;
            state = uint8_t(state | kFirstStep);
        }
        steps_[corner] = step;
    }
    if (state & kFirstStep)
        return {steps_[corner], Vec2d()};
    return {Vec2d(), steps_[corner]};
}

bool MonotoneTriangulator::StepAbove(int32_t a, int32_t b) const
{
    const Steps s = StepOf(a);
    const Steps t = StepOf(b);
    for (const auto& [u, v] : {std::pair(s.first, t.first), std::pair(s.second, t.second)})
    {
        if (u.y != v.y)
            return u.y > v.y;
        if (u.x != v.x)
            return u.x < v.x;
    }
    return a < b;
}

int32_t MonotoneTriangulator::StepTurn(int32_t a, int32_t b, int32_t c) const
{
    // (B - A + e (Sb - Sa)) x (C - A + e (Sc - Sa)) for steps S = e1 S1 + e2 S2, e2 = e1^3, e1
    // infinitely small: the sign of its first term that is not zero, in e1, e1^2, e2, e1 e2,
    // e2^2.
    const Vec2d d = at_[b] - at_[a];
    const Vec2d f = at_[c] - at_[a];
    const Steps from = StepOf(a), sb = StepOf(b), sc = StepOf(c);
    const Vec2d e1 = sb.first - from.first, g1 = sc.first - from.first;
    const Vec2d e2 = sb.second - from.second, g2 = sc.second - from.second;
    for (const double term :
         {Cross(d, g1) + Cross(e1, f), Cross(e1, g1), Cross(d, g2) + Cross(e2, f),
          Cross(e1, g2) + Cross(e2, g1), Cross(e2, g2)})
        if (const int32_t sign = SignOf(term))
            return sign;
    return 0;
}

bool MonotoneTriangulator::Prepare()
{
    const int32_t n = n_;
    if (!kinds_.Resize(n) || !order_.Resize(n) || !treeLeft_.Resize(n) || !treeRight_.Resize(n) ||
        !helper_.Resize(n) || !nodeCorner_.Resize(n) || !nodeNext_.Resize(n) ||
        !nodeCorner_.Reserve(3 * n) || !nodeNext_.Reserve(3 * n) || !next_.Resize(n) ||
        !previous_.Resize(n) || !cornerState_.Resize(n) || !steps_.Resize(n))
        return false;
    for (int32_t c = 0; c < n; ++c)
    {
        order_[c] = c;
        next_[c] = c + 1 < n ? c + 1 : 0;
        previous_[c] = c > 0 ? c - 1 : n - 1;
        cornerState_[c] = 0;
    }
    // From the top down by position; corners at one position, which the sort puts side by
    // side, then by their steps, once their sides are paired.
    std::sort(order_.Items(), order_.Items() + n,
              [this](int32_t a, int32_t b)
              {
                  const Vec2d& p = at_[a];
                  const Vec2d& q = at_[b];
                  return p.y > q.y || (p.y == q.y && p.x < q.x);
              });
    if (!PairSidesAtSharedPositions())
        return false;
    for (int32_t c = 0; c < n; ++c)
    {
        nodeCorner_[c] = c;
        nodeNext_[c] = next_[c];
        const int32_t previous = previous_[c];
        const bool previousBelow = Above(c, previous);
        const bool nextBelow = Above(c, nodeNext_[c]);
        const bool convex = Turn(previous, c, nodeNext_[c]) > 0;
        if (previousBelow && nextBelow)
            kinds_[c] = convex ? kStart : kSplit;
        else if (!previousBelow && !nextBelow)
            kinds_[c] = convex ? kEnd : kMerge;
        else
            kinds_[c] = previousBelow ? kRightRegular : kLeftRegular;
    }
    root_ = -1;
    return true;
}

bool MonotoneTriangulator::PairSidesAtSharedPositions()
{
    const int32_t n = n_;
    const int32_t* order = order_.Items();
    sharedRuns_.Clear();
    for (int32_t first = 0, end; first < n; first = end)
    {
        const Vec2d& at = at_[order[first]];
        for (end = first + 1; end < n && at_[order[end]] == at; ++end)
        {
        }
        if (end - first < 2)
            continue;
        if (!sharedRuns_.Push(first) || !sharedRuns_.Push(end) || !PairSidesAt(first, end))
            return false;
        for (int32_t k = first; k < end; ++k)
            cornerState_[order[k]] = kShared;
    }
    // The steps follow the pairing, everywhere.
    for (int32_t r = 0; r < sharedRuns_.Count(); r += 2)
        std::sort(order_.Items() + sharedRuns_[r], order_.Items() + sharedRuns_[r + 1],
                  [this](int32_t a, int32_t b) { return StepAbove(a, b); });
    return true;
}

bool MonotoneTriangulator::PairSidesAt(int32_t first, int32_t end)
{
    // The directions' angles as a number rising counter-clockwise, exact for equal directions:
    // the sides along one line sort together.
    const Vec2d& at = at_[order_[first]];
    const auto angleOf = [&](int32_t towards)
    {
        const Vec2d d = at_[towards] - at;
        const double length = std::fabs(d.x) + std::fabs(d.y);
        // No direction (a side without length, or beyond a double's range) sorts first.
        if (!(length > 0.0 && length <= std::numeric_limits<double>::max()))
            return 0.0;
        if (d.y >= 0.0)
            return d.x >= 0.0 ? d.y / length : 1.0 - d.x / length;
        return d.x < 0.0 ? 2.0 - d.y / length : 3.0 + d.x / length;
    };
    sidesAround_.Clear();
    for (int32_t k = first; k < end; ++k)
    {
        const int32_t corner = order_[k];
        if (!sidesAround_.Push({angleOf(next_[corner]), corner, true}) ||
            !sidesAround_.Push({angleOf(previous_[corner]), corner, false}))
            return false;
    }
    SideAround* sides = sidesAround_.Items();
    const int32_t count = sidesAround_.Count();
    std::sort(sides, sides + count,
              [](const SideAround& a, const SideAround& b)
              { return a.angle < b.angle || (a.angle == b.angle && !a.leaves && b.leaves); });
    // The inside lies counter-clockwise from a leaving side up to the next arriving one.
    for (int32_t k = 0; k < count; ++k)
        if (sides[k].leaves && sides[k + 1 < count ? k + 1 : 0].leaves)
            return true;
    pairedPrevious_.Clear();
    for (int32_t k = 0; k < count; ++k)
        if (sides[k].leaves &&
            !pairedPrevious_.Push(previous_[sides[k + 1 < count ? k + 1 : 0].corner]))
            return false;
    int32_t paired = 0;
    for (int32_t k = 0; k < count; ++k)
        if (sides[k].leaves)
        {
            const int32_t corner = sides[k].corner;
            const int32_t before = pairedPrevious_[paired++];
            previous_[corner] = before;
            next_[before] = corner;
        }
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
        const int32_t previous = previous_[v]; // the side ending at v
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
            const int32_t a = corner(before), b = corner(seen), c = corner(u);
            if (!(onLeft_[u] ? Turn(a, b, c) > 0 : Turn(c, b, a) > 0))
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
