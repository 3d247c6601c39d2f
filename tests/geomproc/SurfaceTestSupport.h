// Control-point grids for the surface tests.
#pragma once

#include "foundation/Vec4d.h"

#include <cstdint>
#include <vector>

namespace surface_test
{

// vCount rows of uCount points (w 1) over the unit steps of x and y, bent in z so that no
// two rows, columns or samples coincide.
inline std::vector<kit::Vec4d> WavyGrid(int32_t uCount, int32_t vCount)
{
    std::vector<kit::Vec4d> grid;
    for (int32_t r = 0; r < vCount; ++r)
        for (int32_t c = 0; c < uCount; ++c)
            grid.emplace_back(c, r, 0.1 * c * c - 0.2 * r + 0.05 * r * c, 1.0);
    return grid;
}

} // namespace surface_test
