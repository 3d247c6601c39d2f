// Spreading packed tuples of doubles (as files store points, normals and UVs) into wider
// elements made of doubles (Vec4d, Vec2d, plain doubles) in one pass.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit
{

// Writes count elements of width doubles each: element i takes the tupleSize doubles of tuple
// i, and its remaining components become 0. Requires 1 <= tupleSize <= width; the two buffers
// must not overlap.
void SpreadDoubleTuples(double* destination, int32_t width, const double* source, int32_t tupleSize,
                        size_t count);

} // namespace kit
