#pragma once

#include "foundation/Quaternion4d.h"
#include "foundation/Vec4d.h"

// A rigid transform (rotation, then translation) as real part r and dual part d, standing for
// r + eps d with eps^2 = 0; for rotation r and translation t, d = 0.5 (t, 0) * r. Transforms
// blend linearly and are renormalised with Unitize. The default has both parts the identity
// quaternion (the dual part is not zero); it still maps every point to itself.

namespace kit
{

class DualQuaternion
{
public:
    constexpr DualQuaternion() = default;
    constexpr DualQuaternion(const Quaternion4d& real, const Quaternion4d& dual)
        : real_(real), dual_(dual)
    {
    }
    // Eight doubles: r.x, r.y, r.z, r.w, d.x, d.y, d.z, d.w.
    explicit DualQuaternion(const double* elements);
    // The rotation (taken as given, not normalised) followed by the translation (x, y, z).
    DualQuaternion(const Quaternion4d& rotation, const Vec4d& translation);

    DualQuaternion& Assign8(double rx, double ry, double rz, double rw, double dx, double dy,
                            double dz, double dw)
    {
        real_.Assign4(rx, ry, rz, rw);
        dual_.Assign4(dx, dy, dz, dw);
        return *this;
    }

    Quaternion4d& RealPart() { return real_; }
    const Quaternion4d& RealPart() const { return real_; }
    Quaternion4d& DualPart() { return dual_; }
    const Quaternion4d& DualPart() const { return dual_; }
    Quaternion4d Rotation() const { return real_; }
    // 2 d * conjugate(r) as (x, y, z, 1).
    Vec4d Translation() const;

    // A number adds to or subtracts from the w of both parts.
    DualQuaternion operator+(double s) const { return {real_ + s, dual_ + s}; }
    DualQuaternion operator-(double s) const { return {real_ - s, dual_ - s}; }
    DualQuaternion operator*(double s) const { return {real_ * s, dual_ * s}; }
    DualQuaternion operator/(double s) const { return {real_ / s, dual_ / s}; }
    DualQuaternion& operator+=(double s) { return *this = *this + s; }
    DualQuaternion& operator-=(double s) { return *this = *this - s; }
    DualQuaternion& operator*=(double s) { return *this = *this * s; }
    DualQuaternion& operator/=(double s) { return *this = *this / s; }
    DualQuaternion operator-() const { return {-real_, -dual_}; }

    DualQuaternion operator+(const DualQuaternion& o) const
    {
        return {real_ + o.real_, dual_ + o.dual_};
    }
    DualQuaternion operator-(const DualQuaternion& o) const
    {
        return {real_ - o.real_, dual_ - o.dual_};
    }
    DualQuaternion& operator+=(const DualQuaternion& o) { return *this = *this + o; }
    DualQuaternion& operator-=(const DualQuaternion& o) { return *this = *this - o; }

    // Component by component (r * r', d * d'): not the dual-quaternion product.
    DualQuaternion PartwiseProduct(const DualQuaternion& o) const
    {
        return {real_ * o.real_, dual_ * o.dual_};
    }
    DualQuaternion PartwiseQuotient(const DualQuaternion& o) const
    {
        return {real_ / o.real_, dual_ / o.dual_};
    }
    DualQuaternion& PartwiseProductInPlace(const DualQuaternion& o)
    {
        return *this = PartwiseProduct(o);
    }
    DualQuaternion& PartwiseQuotientInPlace(const DualQuaternion& o)
    {
        return *this = PartwiseQuotient(o);
    }
    // The dual-quaternion product: o applies first.
    DualQuaternion Product(const DualQuaternion& o) const
    {
        return {real_ * o.real_, real_ * o.dual_ + dual_ * o.real_};
    }
    // The product with identity + eps (p.x, p.y, p.z, 0).
    DualQuaternion MultiplyPoint(const Vec4d& p) const
    {
        return {real_, real_ * Quaternion4d(p.x, p.y, p.z, 0.0) + dual_};
    }

    // Divides both parts by the length of r; a length within 2^-52 of 0 changes nothing.
    void Unitize();
    // Inverts in place; a real part of squared length within 2^-52 of 0 changes nothing.
    void Invert();
    void ConjugateQuaternion()
    {
        real_.ConjugateInPlace();
        dual_.ConjugateInPlace();
    }
    void ConjugateDual() { dual_ = -dual_; }
    void ConjugateBoth()
    {
        ConjugateQuaternion();
        ConjugateDual();
    }

    // p rotated by r, then translated; for a unit value. w of the result is 1.
    Vec4d TransformPoint(const Vec4d& p) const
    {
        DualQuaternion c = *this;
        c.ConjugateBoth();
        const DualQuaternion v = MultiplyPoint(p).Product(c);
        return {v.dual_.x, v.dual_.y, v.dual_.z, 1.0};
    }

    bool operator==(const DualQuaternion& o) const
    {
        return real_.CompareWithin(o.real_, 1e-6) == 0 && dual_.CompareWithin(o.dual_, 1e-6) == 0;
    }
    bool operator!=(const DualQuaternion& o) const { return !(*this == o); }

private:
    Quaternion4d real_;
    Quaternion4d dual_;
};

static_assert(sizeof(DualQuaternion) == 8 * sizeof(double));

} // namespace kit
