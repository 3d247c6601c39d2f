// Control-point indices with one weight each, in two parallel arrays whose buffers readers fill
// and deformers read directly: a skin's blend entries and a cluster's weighted points.
#pragma once

#include "foundation/KitArray.h"

#include <cstdint>

namespace kit
{

class WeightedIndexArrays
{
public:
    // A negative index is ignored. False when it was or when memory ran out (nothing added).
    bool Append(int32_t index, double weight);
    int32_t Count() const { return indices_.Count(); }
    // Null when empty.
    int32_t* Indices() { return indices_.Items(); }
    const int32_t* Indices() const { return indices_.Items(); }
    double* Weights() { return weights_.Items(); }
    const double* Weights() const { return weights_.Items(); }
    // Both arrays get exactly count entries, new ones 0; false for a negative count or when
    // memory runs out, the arrays left as they were.
    bool Resize(int32_t count);
    void Clear();
    // Capacity down to the count.
    void Fit();

private:
    KitArray<int32_t> indices_;
    KitArray<double> weights_;
};

} // namespace kit
