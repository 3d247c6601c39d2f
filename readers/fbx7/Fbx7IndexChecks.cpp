/*
 * Range checks for indices read from a file. IndicesWithin locks an int layer array and stops at
 * the first value outside [low, limit). KeepIndicesWithin compacts an index array and its weight
 * array in step, keeping only the in-range pairs.
 */
#include "readers/fbx7/Fbx7IndexChecks.h"

#include "geometry/LayerDataArray.h"

namespace kit
{

bool IndicesWithin(LayerDataArray& indices, int32_t low, int32_t limit)
{
    const int32_t count = indices.Count();
    if (count <= 0)
        return true;
    void* block = indices.LockData(kReadAccess, TypeCode::Integer);
    // An array whose data can't be locked counts as out of range.
    if (!block)
        return false;
    const int32_t* values = static_cast<const int32_t*>(block);
    bool within = true;
    for (int32_t i = 0; i < count && within; ++i)
        within = values[i] >= low && values[i] < limit;
    indices.ReleaseData(block, TypeCode::Integer);
    return within;
}

int32_t KeepIndicesWithin(int32_t* indices, double* weights, int32_t count, int32_t limit)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (indices[i] >= 0 && indices[i] < limit)
        {
            indices[kept] = indices[i];
            weights[kept] = weights[i];
            ++kept;
        }
    return kept;
}

} // namespace kit
