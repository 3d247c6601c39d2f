// Finds, among a list of four-component vectors, those equal to a given one within a tolerance
// (1e-6 unless given) in every component, without comparing every pair: the vectors sit in cells
// of a grid as wide as the tolerance, so a match lies in the given vector's cell or one of its 80
// neighbours. Used where corners of one control point (which may be a hub of very many) are
// grouped by equal normals, and to find coincident control points (the last earlier one near).
#pragma once

#include "foundation/KitArray.h"
#include "foundation/Vec4d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace kit
{

class NearVectorGrid
{
public:
    static constexpr double kTolerance = 1e-6;

    explicit NearVectorGrid(double tolerance = kTolerance) : tolerance_(tolerance) {}

    static bool Near(const Vec4d& a, const Vec4d& b, double tolerance = kTolerance)
    {
        return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
               std::fabs(a.z - b.z) <= tolerance && std::fabs(a.w - b.w) <= tolerance;
    }

    // Items are positions in the array; false when memory runs out.
    bool Build(const KitArray<Vec4d>& vectors);
    // Calls visit (item) for every item near the vector (the item of the vector itself
    // included). Vectors too large for the grid (or not finite) are near nothing.
    template <class Visit> void VisitNear(const Vec4d& vector, Visit&& visit) const;
    // The largest item below limit near the vector that accept (item) takes, or -1. The near
    // items are tried from limit downwards, so the cost is the items refused above the answer:
    // however many crowd one cell, a search that stops at its first take pays little.
    template <class Accept>
    int32_t LastNearBelow(const Vec4d& vector, int32_t limit, Accept&& accept) const;

private:
    struct Cell
    {
        int64_t coordinates[4];
        int32_t item;
    };
    // The entries of one cell: cells_[start] up to the next block's start.
    struct Block
    {
        int64_t coordinates[4];
        int32_t start;
    };
    // False for a vector off the grid.
    bool CellOf(const Vec4d& vector, int64_t (&coordinates)[4]) const;
    // Calls visit (first, end) with the entries of each cell of the blocks first to end that is
    // the home cell or next to it; the blocks agree on the axes before the given one.
    template <class Visit>
    void VisitNeighbourCells(const int64_t (&home)[4], int axis, const Block* first,
                             const Block* end, Visit& visit) const;

    double tolerance_;
    const KitArray<Vec4d>* vectors_ = nullptr;
    KitArray<Cell> cells_;
    KitArray<Block> blocks_;
};

template <class Visit> void NearVectorGrid::VisitNear(const Vec4d& vector, Visit&& visit) const
{
    int64_t home[4];
    if (!CellOf(vector, home))
        return;
    auto visitCell = [&](const Cell* first, const Cell* end)
    {
        for (const Cell* it = first; it != end; ++it)
            if (Near(vector, (*vectors_)[it->item], tolerance_))
                visit(it->item);
    };
    VisitNeighbourCells(home, 0, blocks_.begin(), blocks_.end(), visitCell);
}

template <class Visit>
void NearVectorGrid::VisitNeighbourCells(const int64_t (&home)[4], int axis, const Block* first,
                                         const Block* end, Visit& visit) const
{
    // Few cells are tried one by one.
    if (axis == 4 || end - first <= 8)
    {
        for (const Block* block = first; block != end; ++block)
            if (std::abs(block->coordinates[0] - home[0]) <= 1 &&
                std::abs(block->coordinates[1] - home[1]) <= 1 &&
                std::abs(block->coordinates[2] - home[2]) <= 1 &&
                std::abs(block->coordinates[3] - home[3]) <= 1)
                visit(cells_.begin() + block->start,
                      block + 1 == blocks_.end() ? cells_.end() : cells_.begin() + block[1].start);
        return;
    }
    // Else the cells one below, at and one above the home cell on this axis: the cells of the
    // span agree on the axes before it, so they are in order on this one.
    auto before = [axis](const Block& block, int64_t value)
    { return block.coordinates[axis] < value; };
    for (int64_t value = home[axis] - 1; value <= home[axis] + 1; ++value)
    {
        first = std::lower_bound(first, end, value, before);
        const Block* next = std::lower_bound(first, end, value + 1, before);
        if (next != first)
            VisitNeighbourCells(home, axis + 1, first, next, visit);
        first = next;
    }
}

template <class Accept>
int32_t NearVectorGrid::LastNearBelow(const Vec4d& vector, int32_t limit, Accept&& accept) const
{
    int64_t home[4];
    if (!CellOf(vector, home))
        return -1;
    // Per neighbour cell holding items below limit: its first entry and the entry after the next
    // one to try. The highest untried item of all of them goes next.
    const Cell* firsts[81];
    const Cell* tops[81];
    int heads = 0;
    auto addHead = [&](const Cell* first, const Cell* end)
    {
        const Cell* top = std::lower_bound(
            first, end, limit, [](const Cell& cell, int32_t item) { return cell.item < item; });
        if (top != first)
        {
            firsts[heads] = first;
            tops[heads++] = top;
        }
    };
    VisitNeighbourCells(home, 0, blocks_.begin(), blocks_.end(), addHead);
    while (heads > 0)
    {
        int highest = 0;
        for (int h = 1; h < heads; ++h)
            if (tops[h][-1].item > tops[highest][-1].item)
                highest = h;
        const int32_t item = (--tops[highest])->item;
        if (Near(vector, (*vectors_)[item], tolerance_) && accept(item))
            return item;
        if (tops[highest] == firsts[highest])
        {
            --heads;
            firsts[highest] = firsts[heads];
            tops[highest] = tops[heads];
        }
    }
    return -1;
}

} // namespace kit
