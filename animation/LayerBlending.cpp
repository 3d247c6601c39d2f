/*
 * Blends one layer's channel values onto the values already accumulated, per blend mode and
 * weight. Plain values go through Blend one channel at a time. BlendRotation and BlendScaling hand
 * by-channel rotation and additive scaling to BlendValues, and leave the values untouched for any
 * other accumulation they don't know. Rotation by layer turns both Euler triples into quaternions
 * through a matrix in the node's rotation order, combines them, and reads Euler angles back in
 * that same order. Multiplied scaling works on magnitudes raised to the weight.
 */
#include "animation/LayerBlending.h"

#include "animation/FbxAnimLayer.h"
#include "foundation/AffineMatrix.h"
#include "scene/EulerOrderMath.h"

#include <algorithm>
#include <cmath>

namespace kit
{

namespace LayerBlending
{

namespace
{

constexpr double kEpsilon = 2.220446049250313e-16; // 2^-52

// With current 10, layer 4 and weight 0.5: additive gives 12, override gives 2, and
// override-passthrough gives 2 + 5 = 7.
double Blend(double current, double layer, double weight, int32_t mode)
{
    switch (mode)
    {
    case FbxAnimLayer::kBlendAdditive:
        return current + weight * layer;
    case FbxAnimLayer::kBlendOverride:
        return weight * layer;
    case FbxAnimLayer::kBlendOverridePassthrough:
        return weight * layer + (1.0 - weight) * current;
    default:
        return current;
    }
}

int32_t UsableOrder(int32_t order)
{
    // Orders outside 0 .. 5 fall back to 0, so EulerOrderMath only ever sees a valid order.
    return order >= 0 && order <= 5 ? order : 0;
}

Quaternion4d QuaternionOfEuler(const Vec4d& angles, int32_t order)
{
    AffineMatrix m;
    EulerOrderMath::MatrixFromEuler(order, m, angles);
    return m.ExtractQuaternion();
}

Vec4d EulerOfQuaternion(const Quaternion4d& q, int32_t order)
{
    AffineMatrix m;
    m.SetRotationQuaternion(q);
    return EulerOrderMath::EulerFromMatrix(order, m);
}

} // namespace

void BlendValues(double* values, const double* layer, int count, double weight, int32_t mode)
{
    for (int i = 0; i < count; ++i)
        values[i] = Blend(values[i], layer[i], weight, mode);
}

void BlendRotation(double* angles, const double* layer, int count, double weight, int32_t mode,
                   int32_t accumulation, int32_t order)
{
    if (accumulation == FbxAnimLayer::kRotationByChannel)
    {
        BlendValues(angles, layer, count, weight, mode);
        return;
    }
    if (accumulation != FbxAnimLayer::kRotationByLayer)
        return;
    order = UsableOrder(order);
    // Only the first min(count, 3) components are copied in and written back; any others keep what
    // Vec4d's constructor gave them.
    Vec4d current, layered;
    for (int i = 0; i < count && i < 3; ++i)
    {
        current[i] = angles[i];
        layered[i] = layer[i];
    }
    Quaternion4d q;
    switch (mode)
    {
    case FbxAnimLayer::kBlendAdditive:
        // The current rotation is multiplied by the layer's rotation after its angle has been
        // scaled by the weight, so weight 0 keeps the current rotation.
        q = QuaternionOfEuler(current, order) *
            RaiseToWeight(QuaternionOfEuler(layered, order), weight);
        break;
    case FbxAnimLayer::kBlendOverride:
        q = RaiseToWeight(QuaternionOfEuler(layered, order), weight);
        break;
    case FbxAnimLayer::kBlendOverridePassthrough:
        q = QuaternionOfEuler(current, order).SphericalBlend(QuaternionOfEuler(layered, order),
                                                             weight);
        break;
    default:
        break;
    }
    // The angles come back as EulerFromMatrix gives them, which need not be the triple that came
    // in, even for the same rotation.
    const Vec4d result = EulerOfQuaternion(q, order);
    for (int i = 0; i < count && i < 3; ++i)
        angles[i] = result[i];
}

void BlendScaling(double* values, const double* layer, int count, double weight, int32_t mode,
                  int32_t accumulation)
{
    if (accumulation == FbxAnimLayer::kScaleAdditive)
    {
        BlendValues(values, layer, count, weight, mode);
        return;
    }
    if (accumulation != FbxAnimLayer::kScaleMultiply)
        return;
    for (int i = 0; i < count; ++i)
    {
        // With layer -2 and weight 0.5, scaled is about 1.414; additive onto 3 gives 4.243, and
        // passthrough gives 1.414 x 3^0.5, about 2.449.
        const double scaled = std::pow(std::fabs(layer[i]), weight);
        switch (mode)
        {
        case FbxAnimLayer::kBlendAdditive:
            values[i] = scaled * std::fabs(values[i]);
            break;
        case FbxAnimLayer::kBlendOverride:
            values[i] = scaled;
            break;
        case FbxAnimLayer::kBlendOverridePassthrough:
            values[i] = scaled * std::pow(std::fabs(values[i]), 1.0 - weight);
            break;
        default:
            break;
        }
    }
}

Quaternion4d RaiseToWeight(const Quaternion4d& q, double weight)
{
    // A w a hair beyond 1 from rounding must not make the angle NaN.
    const double angle = std::acos(std::clamp(q.w, -1.0, 1.0));
    // When the angle is near zero, sin(angle) would be divided by almost nothing, so q is returned
    // as it is. Because the test is written negated, a NaN angle also takes this path.
    if (!(std::fabs(angle) > kEpsilon))
        return q;
    const double factor = std::sin(angle * weight) / std::sin(angle);
    return {q.x * factor, q.y * factor, q.z * factor, std::cos(angle * weight)};
}

} // namespace LayerBlending

} // namespace kit
