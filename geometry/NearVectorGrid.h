// Finds, among a list of four-component vectors, those equal to a given one within a tolerance
// (1e-6 unless given) in every component, without comparing every pair: the vectors sit in cells
// of a grid as wide as the tolerance, so a match lies in the given vector's cell or one of its 80
// neighbours. Used where corners of one control point (which may be a hub of very many) are
// grouped by equal normals, and to find coincident control points.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/Vec4d.h"

#include <cmath>
#include <cstdint>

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

private:
    struct Cell
    {
        int64_t coordinates[4];
        int32_t item;
    };
    // False for a vector off the grid.
    bool CellOf(const Vec4d& vector, int64_t (&coordinates)[4]) const;
    // The first cell entry not below the coordinates.
    const Cell* FirstAt(const int64_t (&coordinates)[4]) const;

    double tolerance_;
    const KitArray<Vec4d>* vectors_ = nullptr;
    KitArray<Cell> cells_;
};

template <class Visit> void NearVectorGrid::VisitNear(const Vec4d& vector, Visit&& visit) const
{
    int64_t home[4];
    if (!CellOf(vector, home))
        return;
    const Cell* end = cells_.end();
    for (int neighbour = 0; neighbour < 81; ++neighbour)
    {
        int64_t coordinates[4];
        for (int c = 0, code = neighbour; c < 4; ++c, code /= 3)
            coordinates[c] = home[c] + code % 3 - 1;
        for (const Cell* it = FirstAt(coordinates);
             it != end && it->coordinates[0] == coordinates[0] &&
             it->coordinates[1] == coordinates[1] && it->coordinates[2] == coordinates[2] &&
             it->coordinates[3] == coordinates[3];
             ++it)
            if (Near(vector, (*vectors_)[it->item], tolerance_))
                visit(it->item);
    }
}

} // namespace kit
