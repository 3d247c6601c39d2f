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

// The same within one block of count elements of width doubles whose last count x tupleSize
// doubles hold the packed tuples (where a decoder wrote them), width at most 4: each element
// only overwrites tuples already spread, so no second block is needed.
void SpreadDoubleTuplesInPlace(double* elements, int32_t width, int32_t tupleSize, size_t count);

// Where the packed tuples go in such a block: after count x (width - tupleSize) doubles.
inline double* PackedTuplesOf(double* elements, int32_t width, int32_t tupleSize, size_t count)
{
    return elements + count * size_t(width - tupleSize);
}

} // namespace kit
