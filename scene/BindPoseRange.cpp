/*
 * Resets and widens the per-element bounds that Judge later tests. The links sit in arrays
 * parallel to the values.
 */
#include "scene/BindPoseRange.h"

#include <limits>

namespace kit
{

void BindPoseRange::Clear()
{
    // A NaN bound is beyond nothing: an element no value has widened yet.
    for (int e = 0; e < 16; ++e)
    {
        low_[e] = high_[e] = std::numeric_limits<double>::quiet_NaN();
        lowLinks_[e] = highLinks_[e] = kNoLink;
    }
}

void BindPoseRange::Add(const Matrix4d& matrix, int32_t link, bool replaceOnTie)
{
    const double* values = matrix.Data();
    for (int e = 0; e < 16; ++e)
    {
        const double value = values[e];
        if (std::isnan(value))
            continue;
        // A NaN bound takes the first real value. Without replaceOnTie the first link to reach a
        // bound keeps it: values 2, then 2 again, keep the first link.
        if (std::isnan(low_[e]) || value < low_[e] || (replaceOnTie && value == low_[e]))
        {
            low_[e] = value;
            lowLinks_[e] = link;
        }
        // Tested apart from the low bound, so the first value sets both bounds.
        if (std::isnan(high_[e]) || value > high_[e] || (replaceOnTie && value == high_[e]))
        {
            high_[e] = value;
            highLinks_[e] = link;
        }
    }
}

} // namespace kit
