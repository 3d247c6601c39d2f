#include "geometry/DoubleTupleFill.h"

#include <cstring>

namespace kit
{

void SpreadDoubleTuples(double* destination, int32_t width, const double* source, int32_t tupleSize,
                        size_t count)
{
    if (tupleSize == width)
    {
        std::memcpy(destination, source, count * size_t(width) * sizeof(double));
        return;
    }
    if (tupleSize == 3 && width == 4)
    {
        // Points and normals: the common case, kept simple enough to vectorise.
        for (size_t i = 0; i < count; ++i, destination += 4, source += 3)
        {
            destination[0] = source[0];
            destination[1] = source[1];
            destination[2] = source[2];
            destination[3] = 0.0;
        }
        return;
    }
    for (size_t i = 0; i < count; ++i, destination += width, source += tupleSize)
    {
        for (int32_t c = 0; c < tupleSize; ++c)
            destination[c] = source[c];
        for (int32_t c = tupleSize; c < width; ++c)
            destination[c] = 0.0;
    }
}

void SpreadDoubleTuplesInPlace(double* elements, int32_t width, int32_t tupleSize, size_t count)
{
    if (tupleSize == width)
        return;
    const double* packed = PackedTuplesOf(elements, width, tupleSize, count);
    // Element i ends at or before tuple i + 1 starts, and lies at or before tuple i, so a
    // forward pass that reads each tuple before writing its element never loses a value.
    if (tupleSize == 3 && width == 4)
    {
        for (size_t i = 0; i < count; ++i, elements += 4, packed += 3)
        {
            const double x = packed[0], y = packed[1], z = packed[2];
            elements[0] = x;
            elements[1] = y;
            elements[2] = z;
            elements[3] = 0.0;
        }
        return;
    }
    // The width is at most 4 (see the header): a tuple fits the copy it is read into.
    double tuple[4];
    if (tupleSize > 4)
        return;
    for (size_t i = 0; i < count; ++i, elements += width, packed += tupleSize)
    {
        for (int32_t c = 0; c < tupleSize; ++c)
            tuple[c] = packed[c];
        for (int32_t c = 0; c < tupleSize; ++c)
            elements[c] = tuple[c];
        for (int32_t c = tupleSize; c < width; ++c)
            elements[c] = 0.0;
    }
}

} // namespace kit
