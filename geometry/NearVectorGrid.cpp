/*
 * Buckets four-component vectors into cells of side tolerance_ and sorts them so that equal cells
 * form runs; blocks_ records each run's coordinates and its first position in cells_. Only a
 * pointer to the input is kept, so the array must outlive the grid.
 */
#include "geometry/NearVectorGrid.h"

#include <algorithm>

namespace kit
{

namespace
{
// Beyond this many cells from the origin a cell number no longer separates neighbouring values.
constexpr double kLargestCellNumber = 1e18;

bool CellLess(const int64_t* a, const int64_t* b)
{
    for (int c = 0; c < 4; ++c)
        if (a[c] != b[c])
            return a[c] < b[c];
    return false;
}
} // namespace

bool NearVectorGrid::CellOf(const Vec4d& vector, int64_t (&coordinates)[4]) const
{
    for (int c = 0; c < 4; ++c)
    {
        // With tolerance 0.5, 1.2 falls in cell 2 and -0.1 in cell -1, because floor rounds toward
        // minus infinity.
        const double cell = std::floor(vector[c] / tolerance_);
        // The negated test also rejects NaN, so a NaN, infinite or huge component, or a zero
        // tolerance, gives no cell, and the vector is left out.
        if (!(std::fabs(cell) < kLargestCellNumber))
            return false;
        coordinates[c] = int64_t(cell);
    }
    return true;
}

bool NearVectorGrid::Build(const KitArray<Vec4d>& vectors)
{
    vectors_ = &vectors;
    cells_.Clear();
    blocks_.Clear();
    if (vectors.IsEmpty())
        return true;
    if (!cells_.ReserveCapacity(vectors.Count()))
        return false;
    for (int32_t i = 0; i < vectors.Count(); ++i)
    {
        Cell cell{{}, i};
        if (CellOf(vectors[i], cell.coordinates))
            cells_.Append(cell);
    }
    std::sort(cells_.begin(), cells_.end(),
              [](const Cell& a, const Cell& b)
              {
                  return CellLess(a.coordinates, b.coordinates) ||
                         (!CellLess(b.coordinates, a.coordinates) && a.item < b.item);
              });
    for (int32_t i = 0; i < cells_.Count(); ++i)
        if (i == 0 || CellLess(cells_[i - 1].coordinates, cells_[i].coordinates))
        {
            Block block{{}, i};
            std::copy(cells_[i].coordinates, cells_[i].coordinates + 4, block.coordinates);
            if (blocks_.Append(block) < 0)
                return false;
        }
    return true;
}

} // namespace kit
