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

} // namespace kit
