// How one layer's animated value is blended onto the value the layers before it gave, per
// blend mode (FbxAnimLayer::BlendMode) with the layer's weight w as a fraction (percent / 100):
// additive adds w x layer, override takes w x layer, override-passthrough mixes
// w x layer + (1 - w) x current; any other mode leaves the value. Rotations accumulate by
// channel (as plain values) or by layer, through quaternions in the node's rotation order;
// scalings by multiplication (of magnitudes, so signs are dropped) or by addition.
#pragma once

#include "foundation/Quaternion4d.h"

#include <cstdint>

namespace kit
{

namespace LayerBlending
{

void BlendValues(double* values, const double* layer, int count, double weight, int32_t mode);
// Euler degrees of x, y, z; order is a rotation order 0 .. 5 (others count as 0).
void BlendRotation(double* angles, const double* layer, int count, double weight, int32_t mode,
                   int32_t accumulation, int32_t order);
void BlendScaling(double* values, const double* layer, int count, double weight, int32_t mode,
                  int32_t accumulation);

// q raised to the power w: the rotation angle scaled by w about the same axis (q.w is taken
// clamped to [-1, 1]). Override-passthrough rotations blend with Quaternion4d::SphericalBlend.
Quaternion4d RaiseToWeight(const Quaternion4d& q, double weight);

} // namespace LayerBlending

} // namespace kit
