#pragma once

#include "foundation/Vec4d.h"

#include <cmath>
#include <cstring>

// A rotation quaternion (x, y, z, w), w the real part; the default is the identity. The
// product is Hamilton's and a * b applies b first, like the matrix product. A unit quaternion
// (axis * sin(t/2), cos(t/2)) turns counter-clockwise about the axis. Angles are degrees.

namespace kit
{

struct Quaternion4d
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;

    constexpr Quaternion4d() = default;
    constexpr Quaternion4d(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_)
    {
    }
    Quaternion4d(const Vec4d& axis, double degrees) { FromAxisDegrees(axis, degrees); }

    Quaternion4d& Assign4(double x_, double y_, double z_, double w_)
    {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
        return *this;
    }
    // (axis * sin(h), cos(h)) with h half the angle, divided by its own length: an axis that
    // is not unit changes the angle, and a zero axis gives the identity.
    Quaternion4d& FromAxisDegrees(const Vec4d& axis, double degrees);

    double& operator[](int i) { return (&x)[i]; }
    const double& operator[](int i) const { return (&x)[i]; }
    double* ComponentPtr(int i) { return &x + i; }
    const double* ComponentPtr(int i) const { return &x + i; }
    double* Data() { return &x; }
    const double* Data() const { return &x; }
    double Component(int i) const { return (&x)[i]; }
    void SetComponent(int i, double v) { (&x)[i] = v; }

    // A number adds to or subtracts from the real part only.
    Quaternion4d operator+(double s) const { return {x, y, z, w + s}; }
    Quaternion4d operator-(double s) const { return {x, y, z, w - s}; }
    Quaternion4d operator*(double s) const { return {x * s, y * s, z * s, w * s}; }
    Quaternion4d operator/(double s) const { return *this * (1.0 / s); }
    Quaternion4d& operator+=(double s) { return *this = *this + s; }
    Quaternion4d& operator-=(double s) { return *this = *this - s; }
    Quaternion4d& operator*=(double s) { return *this = *this * s; }
    Quaternion4d& operator/=(double s) { return *this = *this / s; }
    Quaternion4d operator-() const { return {-x, -y, -z, -w}; }

    Quaternion4d operator+(const Quaternion4d& o) const
    {
        return {x + o.x, y + o.y, z + o.z, w + o.w};
    }
    Quaternion4d operator-(const Quaternion4d& o) const
    {
        return {x - o.x, y - o.y, z - o.z, w - o.w};
    }
    Quaternion4d& operator+=(const Quaternion4d& o) { return *this = *this + o; }
    Quaternion4d& operator-=(const Quaternion4d& o) { return *this = *this - o; }

    // Hamilton product this * o: the rotation o followed by this one.
    Quaternion4d Multiply(const Quaternion4d& o) const
    {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Quaternion4d operator*(const Quaternion4d& o) const { return Multiply(o); }
    Quaternion4d& operator*=(const Quaternion4d& o) { return *this = Multiply(o); }
    // this times the inverse of o.
    Quaternion4d operator/(const Quaternion4d& o) const
    {
        Quaternion4d inverse = o;
        inverse.Inverted();
        return Multiply(inverse);
    }
    Quaternion4d& operator/=(const Quaternion4d& o) { return *this = *this / o; }

    double Dot4(const Quaternion4d& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    double Norm() const { return std::sqrt(Dot4(*this)); }
    // Divides by the length with no zero test.
    void Unitize()
    {
        const double n = Norm();
        Assign4(x / n, y / n, z / n, w / n);
    }
    void ConjugateInPlace()
    {
        x = -x;
        y = -y;
        z = -z;
    }
    // Inverts in place: the conjugate over the squared length; the zero quaternion stays zero.
    void Inverted()
    {
        const double n = Dot4(*this);
        if (n == 0.0)
        {
            Assign4(0.0, 0.0, 0.0, 0.0);
            return;
        }
        if (n != 1.0)
        {
            *this *= 1.0 / n;
        }
        ConjugateInPlace();
    }

    // 0 when no component differs by more than the threshold, 1 otherwise; a threshold of
    // exactly 0 compares the bytes.
    int CompareWithin(const Quaternion4d& o, double threshold) const
    {
        if (threshold == 0.0)
        {
            return std::memcmp(&x, &o.x, 4 * sizeof(double)) != 0 ? 1 : 0;
        }
        return (std::fabs(x - o.x) > threshold || std::fabs(y - o.y) > threshold ||
                std::fabs(z - o.z) > threshold || std::fabs(w - o.w) > threshold)
                   ? 1
                   : 0;
    }
    bool operator==(const Quaternion4d& o) const { return CompareWithin(o, 1e-6) == 0; }
    bool operator!=(const Quaternion4d& o) const { return !(*this == o); }

    // Spherical interpolation from this value (t = 0) to o (t = 1) along the shorter arc;
    // the result is not normalised.
    Quaternion4d SphericalBlend(const Quaternion4d& o, double t) const;

    // The "Spheric XYZ" angle form: a twist about X by v.x followed by a swing about an axis
    // in the YZ plane. It equals no Euler order once both y and z are non-zero.
    Quaternion4d& FromEulerXYZ(const Vec4d& v);
    // Inverse of FromEulerXYZ; w of the result is 0.
    Vec4d ToEulerXYZ() const;
};

static_assert(sizeof(Quaternion4d) == 4 * sizeof(double));

// The unnormalised rotation taking direction a to direction b: xyz = a x b,
// w = a . b + |a| |b|.
Quaternion4d QuaternionBetweenVectors(const Vec4d& a, const Vec4d& b);

// Euler XYZ degrees of the rotation of q (of any non-zero length); w = 0.
Vec4d EulerFromQuaternion(const Quaternion4d& q);

// Euler XYZ degrees of the rotation from direction b - origin to direction c - origin, written
// into x, y, z of out (w untouched). Equal directions give (0, 0, 0), opposite ones
// (180, 0, 0). Always returns true.
bool EulerBetweenDirections(const Vec4d& origin, const Vec4d& b, const Vec4d& c, Vec4d& out);

} // namespace kit
