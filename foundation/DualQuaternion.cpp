/*
 * Builds dual quaternions from eight doubles or from a rotation plus translation, reads the
 * translation back, and rescales or inverts them in place. Unitize and Invert both leave the value
 * unchanged when the real part is too close to zero to divide by.
 */
#include "foundation/DualQuaternion.h"

#include <cmath>
#include <cstring>

namespace kit
{
namespace
{

constexpr double kTiny = 2.220446049250313e-16; // 2^-52

} // namespace

DualQuaternion::DualQuaternion(const double* elements)
{
    std::memcpy(real_.Data(), elements, 4 * sizeof(double));
    std::memcpy(dual_.Data(), elements + 4, 4 * sizeof(double));
}

DualQuaternion::DualQuaternion(const Quaternion4d& rotation, const Vec4d& translation)
    : real_(rotation),
      dual_(Quaternion4d(translation.x, translation.y, translation.z, 0.0) * (rotation * 0.5))
{
}

Vec4d DualQuaternion::Translation() const
{
    Quaternion4d conjugate = real_;
    conjugate.ConjugateInPlace();
    // For a unit value, 2 d r* undoes d = 0.5 (t, 0) r. For example, r the identity and d = (0.5,
    // 1, 1.5, 0) give (1, 2, 3).
    const Quaternion4d t = (dual_ * conjugate) * 2.0;
    return {t.x, t.y, t.z, 1.0};
}

void DualQuaternion::Unitize()
{
    const double n = real_.Norm();
    if (n > kTiny)
    {
        *this *= 1.0 / n;
    }
}

void DualQuaternion::Invert()
{
    const double a = real_.Dot4(real_);
    const double b = dual_.Dot4(real_);
    // A squared length this small has no usable reciprocal, so the value stays as it is.
    if (std::fabs(a) <= kTiny)
    {
        return;
    }
    real_.Inverted();
    dual_.ConjugateInPlace();
    dual_ *= 1.0 / a;
    dual_ -= real_ * (2.0 * b / a);
}

} // namespace kit
