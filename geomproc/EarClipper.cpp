#include "geomproc/EarClipper.h"

#include "geomproc/TriangulationPredicates.h"

#include <algorithm>
#include <bit>

namespace kit
{

namespace
{

bool Before(const Vec2d& a, const Vec2d& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// In the counter-clockwise triangle or on its sides.
bool InTriangle(const Vec2d& point, const Vec2d& a, const Vec2d& b, const Vec2d& c)
{
    return TwiceSignedArea(a, b, point) >= 0.0 && TwiceSignedArea(b, c, point) >= 0.0 &&
           TwiceSignedArea(c, a, point) >= 0.0;
}

} // namespace

int64_t EarClipper::WorkBudget(int32_t n)
{
    return kBudgetFloor +
           kBudgetPerCornerDigit * int64_t(n) * std::bit_width(uint32_t(std::max(n, 1)));
}

bool EarClipper::Clip(std::span<const Vec2d> points, DescribedArrayOf<int32_t>& triangles)
{
    triangles.Clear();
    work_ = 0;
    budget_ = 0;
    if (points.size() < 3 || points.size() > size_t(INT32_MAX / 3))
        return false;
    const int32_t n = int32_t(points.size());
    budget_ = WorkBudget(n);
    if (!triangles.Reserve(3 * (n - 2)) || !Prepare(points))
        return false;
    int32_t remaining = n;
    int32_t corner = 0;
    while (remaining > 3)
    {
        for (int32_t steps = 0; !(flags_[corner] & kEar) && steps < remaining; ++steps)
            corner = next_[corner];
        if (!(flags_[corner] & kEar) && (!SpendEarTests(remaining) || !RenewEars(corner)))
            return false;
        const int32_t before = previous_[corner];
        const int32_t after = next_[corner];
        for (const int32_t c : {before, corner, after})
            triangles.Push(c);
        flags_[corner] = uint8_t(flags_[corner] | kRemoved);
        next_[before] = after;
        previous_[after] = before;
        --remaining;
        // Only the neighbours' ears changed shape; a neighbour may have become reflex.
        if (!SpendEarTests(2))
            return false;
        for (const int32_t neighbour : {before, after})
        {
            if (!ListIfBlocking(neighbour))
                return false;
            flags_[neighbour] =
                uint8_t(IsEar(neighbour) ? flags_[neighbour] | kEar : flags_[neighbour] & ~kEar);
        }
        corner = after;
    }
    for (const int32_t c : {previous_[corner], corner, next_[corner]})
        triangles.Push(c);
    return true;
}

bool EarClipper::Prepare(std::span<const Vec2d> points)
{
    points_ = points;
    const int32_t n = int32_t(points.size());
    if (!next_.Resize(n) || !previous_.Resize(n) || !flags_.Resize(n))
        return false;
    for (int32_t c = 0; c < n; ++c)
    {
        next_[c] = c + 1 < n ? c + 1 : 0;
        previous_[c] = c > 0 ? c - 1 : n - 1;
        flags_[c] = 0;
    }
    blockers_.Clear();
    if (!MarkSharedPositions())
        return false;
    for (int32_t c = 0; c < n; ++c)
        if (!ListIfBlocking(c))
            return false;
    if (!SpendEarTests(n))
        return false;
    for (int32_t c = 0; c < n; ++c)
        if (IsEar(c))
            flags_[c] = uint8_t(flags_[c] | kEar);
    return true;
}

bool EarClipper::MarkSharedPositions()
{
    const int32_t n = int32_t(points_.size());
    if (!sorted_.Resize(n))
        return false;
    for (int32_t c = 0; c < n; ++c)
        sorted_[c] = c;
    std::sort(sorted_.Items(), sorted_.Items() + n,
              [this](int32_t a, int32_t b) { return Before(points_[a], points_[b]); });
    for (int32_t k = 1; k < n; ++k)
    {
        const int32_t a = sorted_[k - 1], b = sorted_[k];
        if (points_[a] == points_[b])
        {
            flags_[a] = uint8_t(flags_[a] | kShared);
            flags_[b] = uint8_t(flags_[b] | kShared);
        }
    }
    return true;
}

bool EarClipper::ListIfBlocking(int32_t corner)
{
    const uint8_t flags = flags_[corner];
    if (flags & kBlocker)
        return true;
    // A convex corner lies in an ear of a polygon that does not cross itself only when a
    // reflex one does too.
    if (!(flags & kShared) &&
        TwiceSignedArea(points_[previous_[corner]], points_[corner], points_[next_[corner]]) > 0.0)
        return true;
    flags_[corner] = uint8_t(flags | kBlocker);
    return blockers_.Push(corner);
}

bool EarClipper::IsEar(int32_t corner) const
{
    const int32_t before = previous_[corner];
    const int32_t after = next_[corner];
    const Vec2d& a = points_[before];
    const Vec2d& b = points_[corner];
    const Vec2d& c = points_[after];
    const double area = TwiceSignedArea(a, b, c);
    if (area < 0.0)
        return false;
    // Nothing lies in a triangle without area: clipping it changes nothing that is covered.
    if (area == 0.0)
        return true;
    for (const int32_t other : blockers_)
    {
        if ((flags_[other] & kRemoved) || other == before || other == corner || other == after)
            continue;
        const Vec2d& point = points_[other];
        // A corner at the base's ends meets the ear there only, unless its sides cross the
        // polygon's own.
        if (point == a || point == c)
            continue;
        // A corner at the tip (the other end of a cut to a hole, say) blocks when one of its
        // sides runs into the ear.
        if (point == b)
        {
            if (EntersEar(other, a, b, c))
                return false;
            continue;
        }
        if (InTriangle(point, a, b, c))
            return false;
    }
    return true;
}

bool EarClipper::EntersEar(int32_t corner, const Vec2d& before, const Vec2d& tip,
                           const Vec2d& after) const
{
    // Strictly between the ear's sides at the tip: from tip->after counter-clockwise to
    // tip->before.
    for (const int32_t neighbour : {previous_[corner], next_[corner]})
    {
        const Vec2d& towards = points_[neighbour];
        if (TwiceSignedArea(tip, after, towards) > 0.0 &&
            TwiceSignedArea(tip, towards, before) > 0.0)
            return true;
    }
    return false;
}

bool EarClipper::RenewEars(int32_t& ear)
{
    // Clipping removes corners that kept other ears blocked, which only the clipped ear's
    // neighbours were told about.
    int32_t found = -1;
    int32_t corner = ear;
    do
    {
        const bool isEar = IsEar(corner);
        flags_[corner] = uint8_t(isEar ? flags_[corner] | kEar : flags_[corner] & ~kEar);
        if (isEar && found < 0)
            found = corner;
        corner = next_[corner];
    } while (corner != ear);
    ear = found;
    return found >= 0;
}

} // namespace kit
