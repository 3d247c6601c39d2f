#include "geomproc/EarClipper.h"

#include "geomproc/TriangulationPredicates.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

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

// The cell of a coordinate: the grid's first below it, its last beyond it (and for a
// coordinate that is not a number, the first). Never decreasing in the coordinate, so that the
// cells of a box's ends bound the cells of everything in it.
int32_t CellOf(double coordinate, double origin, double cellsPerUnit, int32_t last)
{
    const double at = (coordinate - origin) * cellsPerUnit;
    return at > 0.0 ? (at < double(last) ? int32_t(at) : last) : 0;
}

} // namespace

int64_t EarClipper::WorkBudget(int32_t n)
{
    return kBudgetFloor +
           kBudgetPerCornerDigit * int64_t(n) * std::bit_width(uint32_t(std::max(n, 1)));
}

bool EarClipper::Run(std::span<const Vec2d> points, DescribedArrayOf<int32_t>& triangles,
                     bool alongOutline)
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
        const int32_t ear = NextFlaggedEar(corner);
        if (ear >= 0)
            corner = ear;
        else if (!RenewEars(corner, alongOutline))
            return false;
        const int32_t before = previous_[corner];
        const int32_t after = next_[corner];
        for (const int32_t c : {before, corner, after})
            triangles.Push(c);
        if (flags_[corner] & kBlocker)
            Unlink(corner);
        flags_[corner] = uint8_t(flags_[corner] | kRemoved);
        FlagEar(corner, false);
        next_[before] = after;
        previous_[after] = before;
        --remaining;
        // Only the neighbours' ears changed shape; a neighbour may have become reflex.
        for (const int32_t neighbour : {before, after})
        {
            if (!(flags_[neighbour] & kBlocker) && CanBlock(neighbour))
                Link(neighbour);
            FlagEar(neighbour, IsEar(neighbour));
        }
        if (work_ > budget_)
            return false;
        // On from the corner beyond the neighbour: every other corner of a stretch is clipped
        // rather than a fan round one corner, so that the ears stay short.
        corner = next_[after];
    }
    for (const int32_t c : {previous_[corner], corner, next_[corner]})
        triangles.Push(c);
    return true;
}

bool EarClipper::Prepare(std::span<const Vec2d> points)
{
    points_ = points;
    const int32_t n = int32_t(points.size());
    const int32_t words = (n + 63) >> 6;
    if (!next_.Resize(n) || !previous_.Resize(n) || !flags_.Resize(n) || !earBits_.Resize(words) ||
        !earWords_.Resize((words + 63) >> 6))
        return false;
    std::fill(earBits_.Items(), earBits_.Items() + earBits_.Count(), uint64_t(0));
    std::fill(earWords_.Items(), earWords_.Items() + earWords_.Count(), uint64_t(0));
    for (int32_t c = 0; c < n; ++c)
    {
        next_[c] = c + 1 < n ? c + 1 : 0;
        previous_[c] = c > 0 ? c - 1 : n - 1;
        flags_[c] = 0;
    }
    if (!MarkSharedPositions())
        return false;
    int32_t blockers = 0;
    for (int32_t c = 0; c < n; ++c)
        blockers += CanBlock(c);
    if (!BuildGrid(blockers))
        return false;
    for (int32_t c = 0; c < n; ++c)
        if (CanBlock(c))
            Link(c);
    for (int32_t c = 0; c < n && work_ <= budget_; ++c)
        FlagEar(c, IsEar(c));
    return work_ <= budget_;
}

void EarClipper::FlagEar(int32_t corner, bool ear)
{
    uint64_t& word = earBits_[corner >> 6];
    const uint64_t bit = uint64_t(1) << (corner & 63);
    word = ear ? word | bit : word & ~bit;
    const int32_t w = corner >> 6;
    const uint64_t wordBit = uint64_t(1) << (w & 63);
    uint64_t& summary = earWords_[w >> 6];
    summary = word ? summary | wordBit : summary & ~wordBit;
}

int32_t EarClipper::NextFlaggedEar(int32_t corner)
{
    const int32_t ear = FirstFlaggedFrom(corner);
    return ear >= 0 ? ear : FirstFlaggedFrom(0);
}

int32_t EarClipper::FirstFlaggedFrom(int32_t corner)
{
    ++work_;
    const int32_t w = corner >> 6;
    if (const uint64_t bits = earBits_[w] & (~uint64_t(0) << (corner & 63)))
        return (w << 6) + std::countr_zero(bits);
    // The next word that is not zero, found by its summary bit.
    for (int32_t next = w + 1; next < earBits_.Count(); next = ((next >> 6) + 1) << 6)
    {
        ++work_;
        if (const uint64_t words = earWords_[next >> 6] & (~uint64_t(0) << (next & 63)))
        {
            const int32_t found = ((next >> 6) << 6) + std::countr_zero(words);
            return (found << 6) + std::countr_zero(earBits_[found]);
        }
    }
    return -1;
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

bool EarClipper::CanBlock(int32_t corner) const
{
    return (flags_[corner] & kShared) ||
           !(TwiceSignedArea(points_[previous_[corner]], points_[corner], points_[next_[corner]]) >
             0.0);
}

bool EarClipper::BuildGrid(int32_t blockers)
{
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    bool any = false;
    for (const Vec2d& point : points_)
    {
        if (!std::isfinite(point.x) || !std::isfinite(point.y))
            continue;
        minX = any ? std::min(minX, point.x) : point.x;
        minY = any ? std::min(minY, point.y) : point.y;
        maxX = any ? std::max(maxX, point.x) : point.x;
        maxY = any ? std::max(maxY, point.y) : point.y;
        any = true;
    }
    const double width = maxX - minX, height = maxY - minY;
    const double cells = std::max(blockers, 1);
    // Square cells where the box has both sides, one row or column where it lacks one.
    double columns = 1.0, rows = 1.0;
    if (width > 0.0 && height > 0.0 && std::isfinite(width / height))
    {
        columns = std::clamp(std::round(std::sqrt(cells * (width / height))), 1.0, cells);
        rows = std::clamp(std::round(cells / columns), 1.0, cells);
    }
    else if (width > 0.0)
        columns = cells;
    else if (height > 0.0)
        rows = cells;
    lastColumn_ = int32_t(columns) - 1;
    lastRow_ = int32_t(rows) - 1;
    gridX_ = minX;
    gridY_ = minY;
    columnsPerUnit_ = width > 0.0 && std::isfinite(columns / width) ? columns / width : 0.0;
    rowsPerUnit_ = height > 0.0 && std::isfinite(rows / height) ? rows / height : 0.0;
    const int32_t n = int32_t(points_.size());
    if (!cellFirst_.Resize((lastColumn_ + 1) * (lastRow_ + 1)) || !cellNext_.Resize(n) ||
        !cellPrevious_.Resize(n))
        return false;
    std::fill(cellFirst_.Items(), cellFirst_.Items() + cellFirst_.Count(), -1);
    return true;
}

int32_t EarClipper::Column(double x) const
{
    return CellOf(x, gridX_, columnsPerUnit_, lastColumn_);
}

int32_t EarClipper::Row(double y) const
{
    return CellOf(y, gridY_, rowsPerUnit_, lastRow_);
}

void EarClipper::Link(int32_t corner)
{
    const Vec2d& point = points_[corner];
    int32_t& first = cellFirst_[Row(point.y) * (lastColumn_ + 1) + Column(point.x)];
    cellNext_[corner] = first;
    cellPrevious_[corner] = -1;
    if (first >= 0)
        cellPrevious_[first] = corner;
    first = corner;
    flags_[corner] = uint8_t(flags_[corner] | kBlocker);
}

void EarClipper::Unlink(int32_t corner)
{
    const int32_t following = cellNext_[corner];
    const int32_t preceding = cellPrevious_[corner];
    if (following >= 0)
        cellPrevious_[following] = preceding;
    if (preceding >= 0)
        cellNext_[preceding] = following;
    else
    {
        const Vec2d& point = points_[corner];
        cellFirst_[Row(point.y) * (lastColumn_ + 1) + Column(point.x)] = following;
    }
    flags_[corner] = uint8_t(flags_[corner] & ~kBlocker);
}

bool EarClipper::IsEar(int32_t corner)
{
    ++work_;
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
    const int32_t firstRow = Row(std::min({a.y, b.y, c.y}));
    const int32_t lastRow = Row(std::max({a.y, b.y, c.y}));
    for (int32_t row = firstRow; row <= lastRow; ++row)
    {
        int32_t firstColumn, lastColumn;
        ColumnsInRow(row, a, b, c, firstColumn, lastColumn);
        for (int32_t column = firstColumn; column <= lastColumn; ++column)
        {
            if (++work_ > budget_)
                return false;
            for (int32_t other = cellFirst_[row * (lastColumn_ + 1) + column]; other >= 0;
                 other = cellNext_[other])
            {
                ++work_;
                if (other == before || other == corner || other == after)
                    continue;
                const Vec2d& point = points_[other];
                // A corner at the base's ends meets the ear there only, unless its sides cross
                // the polygon's own.
                if (point == a || point == c)
                    continue;
                // A corner at the tip (the other end of a cut to a hole, say) blocks when one of
                // its sides runs into the ear.
                if (point == b)
                {
                    if (EntersEar(other, a, b, c))
                        return false;
                    continue;
                }
                if (InTriangle(point, a, b, c))
                    return false;
            }
        }
    }
    return true;
}

void EarClipper::ColumnsInRow(int32_t row, const Vec2d& a, const Vec2d& b, const Vec2d& c,
                              int32_t& first, int32_t& last) const
{
    // The triangle's extent over the row's band and the rows next to it, which covers the
    // rounding of a corner's row; its ends' columns and one more each side cover the rounding
    // of the extent. A grid of one row takes the triangle's box.
    double low = std::min({a.x, b.x, c.x}), high = std::max({a.x, b.x, c.x});
    if (rowsPerUnit_ > 0.0)
    {
        const double bandLow = gridY_ + (row - 1) / rowsPerUnit_;
        const double bandHigh = gridY_ + (row + 2) / rowsPerUnit_;
        double from = std::numeric_limits<double>::infinity(), to = -from;
        for (const auto& [p, q] : {std::pair(&a, &b), std::pair(&b, &c), std::pair(&c, &a)})
        {
            const double below = std::max(bandLow, std::min(p->y, q->y));
            const double above = std::min(bandHigh, std::max(p->y, q->y));
            if (!(below <= above))
                continue;
            for (const double y : {below, above})
            {
                const double x =
                    p->y == q->y ? p->x : p->x + (y - p->y) * (q->x - p->x) / (q->y - p->y);
                from = std::min({from, x, p->y == q->y ? q->x : x});
                to = std::max({to, x, p->y == q->y ? q->x : x});
            }
        }
        // Nothing found (a coordinate that is not a number): the box.
        if (from <= to)
            low = from, high = to;
    }
    first = std::max(Column(low) - 1, 0);
    last = std::min(Column(high) + 1, lastColumn_);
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

bool EarClipper::RenewEars(int32_t& ear, bool alongOutline)
{
    // Clipping removes corners that kept other ears blocked, which only the clipped ear's
    // neighbours were told about: every corner is tested anew. Along the outline, where a
    // crossing blocks the ears of every corner near it, the next few corners are, the least
    // harmful of them clipped when none is an ear: the convex corner of least area, else the
    // least clockwise one.
    int32_t found = -1;
    int32_t leastHarm = -1;
    bool leastHarmConvex = false;
    double leastHarmArea = 0.0;
    int32_t corner = ear;
    for (int32_t tested = 0; found < 0 || !alongOutline; ++tested)
    {
        if (alongOutline && tested == kCornersRenewedAlongOutline)
            break;
        const bool isEar = IsEar(corner);
        FlagEar(corner, isEar);
        if (isEar && found < 0)
            found = corner;
        if (alongOutline && !isEar)
        {
            const double area = TwiceSignedArea(points_[previous_[corner]], points_[corner],
                                                points_[next_[corner]]);
            const bool convex = area > 0.0;
            if (leastHarm < 0 || (convex && !leastHarmConvex) ||
                (convex == leastHarmConvex &&
                 (convex ? area < leastHarmArea : area > leastHarmArea)))
            {
                leastHarm = corner;
                leastHarmConvex = convex;
                leastHarmArea = area;
            }
        }
        if (work_ > budget_)
            return false;
        corner = next_[corner];
        if (corner == ear)
            break;
    }
    ear = found >= 0 ? found : leastHarm;
    return ear >= 0;
}

} // namespace kit
