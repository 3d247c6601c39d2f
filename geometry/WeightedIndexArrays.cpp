/*
 * Keeps the index and weight arrays the same length through every change: when the second array
 * fails to grow, the step already made on the first is undone, so the count read from the indices
 * always matches the weights.
 */
#include "geometry/WeightedIndexArrays.h"

#include <algorithm>

namespace kit
{

bool WeightedIndexArrays::Append(int32_t index, double weight)
{
    if (index < 0 || indices_.Append(index) < 0)
        return false;
    if (weights_.Append(weight) >= 0)
        return true;
    // The index went in but its weight did not, so the last index is dropped to restore equal
    // lengths.
    indices_.RemoveRange(indices_.Count() - 1, 1);
    return false;
}

bool WeightedIndexArrays::Resize(int32_t count)
{
    const int32_t before = indices_.Count();
    if (count < 0 || !indices_.SetSize(count))
        return false;
    if (!weights_.SetSize(count))
    {
        // Back to the old length so both arrays match again.
        indices_.SetSize(before);
        return false;
    }
    // Room kept from earlier removals may hold old values.
    if (count > before)
    {
        std::fill(indices_.begin() + before, indices_.end(), 0);
        std::fill(weights_.begin() + before, weights_.end(), 0.0);
    }
    return true;
}

void WeightedIndexArrays::Clear()
{
    indices_.Clear();
    weights_.Clear();
}

void WeightedIndexArrays::Fit()
{
    indices_.Fit();
    weights_.Fit();
}

} // namespace kit
