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
    return std::lexicographical_compare(a, a + 4, b, b + 4);
}
} // namespace

bool NearVectorGrid::CellOf(const Vec4d& vector, int64_t (&coordinates)[4]) const
{
    for (int c = 0; c < 4; ++c)
    {
        const double cell = std::floor(vector[c] / tolerance_);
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
    return true;
}

const NearVectorGrid::Cell* NearVectorGrid::FirstAt(const int64_t (&coordinates)[4]) const
{
    return std::lower_bound(cells_.begin(), cells_.end(), coordinates,
                            [](const Cell& cell, const int64_t(&key)[4])
                            { return CellLess(cell.coordinates, key); });
}

} // namespace kit
