#pragma once

#include "foundation/DoubleTuples.h"

#include <cmath>
#include <cstddef>
#include <cstring>

// Four doubles (x, y, z, w) carrying points, directions, translations, scalings and Euler
// rotations (degrees about X, Y, Z; w ignored). Operations named with a 3 read x, y, z only;
// the arithmetic operators work on all four. Equality ignores w and allows 1e-6 per component.

namespace kit
{

struct Vec4d
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 0.0;

    constexpr Vec4d() = default;
    constexpr Vec4d(double x_, double y_, double z_, double w_ = 0.0) : x(x_), y(y_), z(z_), w(w_)
    {
    }
    // Tuples convert implicitly (assignment included); a three-double tuple is a point, so
    // w becomes 1.
    constexpr Vec4d(const double4& t) : x(t.v[0]), y(t.v[1]), z(t.v[2]), w(t.v[3]) {}
    constexpr Vec4d(const double3& t) : x(t.v[0]), y(t.v[1]), z(t.v[2]), w(1.0) {}
    // x, y, z in the stored form of a three-double property.
    constexpr double3 Tuple3() const { return double3{{x, y, z}}; }

    Vec4d& Assign4(double x_, double y_, double z_, double w_)
    {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
        return *this;
    }
    void FillOnes() { Assign4(1.0, 1.0, 1.0, 1.0); }

    double* Data() { return &x; }
    const double* Data() const { return &x; }
    double& operator[](int i) { return (&x)[i]; }
    const double& operator[](int i) const { return (&x)[i]; }

    Vec4d operator+(double s) const { return {x + s, y + s, z + s, w + s}; }
    Vec4d operator-(double s) const { return {x - s, y - s, z - s, w - s}; }
    Vec4d operator*(double s) const { return {x * s, y * s, z * s, w * s}; }
    Vec4d operator/(double s) const { return {x / s, y / s, z / s, w / s}; }
    Vec4d& operator+=(double s) { return *this = *this + s; }
    Vec4d& operator-=(double s) { return *this = *this - s; }
    Vec4d& operator*=(double s) { return *this = *this * s; }
    Vec4d& operator/=(double s) { return *this = *this / s; }

    Vec4d operator+(const Vec4d& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    Vec4d operator-(const Vec4d& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    Vec4d operator*(const Vec4d& o) const { return {x * o.x, y * o.y, z * o.z, w * o.w}; }
    Vec4d operator/(const Vec4d& o) const { return {x / o.x, y / o.y, z / o.z, w / o.w}; }
    Vec4d& operator+=(const Vec4d& o) { return *this = *this + o; }
    Vec4d& operator-=(const Vec4d& o) { return *this = *this - o; }
    Vec4d& operator*=(const Vec4d& o) { return *this = *this * o; }
    Vec4d& operator/=(const Vec4d& o) { return *this = *this / o; }
    Vec4d operator-() const { return {-x, -y, -z, -w}; }

    double Dot3(const Vec4d& o) const { return x * o.x + y * o.y + z * o.z; }
    // this x o over xyz; w of the result is 1.
    Vec4d Cross3(const Vec4d& o) const
    {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x, 1.0};
    }
    double NormSquared3() const { return Dot3(*this); }
    double Norm3() const { return std::sqrt(NormSquared3()); }
    double DistanceTo(const Vec4d& o) const { return (*this - o).Norm3(); }

    // Makes xyz unit length (all zero when the length is exactly 0); w unchanged.
    // Returns the length before the division.
    double Unitize3()
    {
        const double n = Norm3();
        if (n == 0.0)
        {
            x = y = z = 0.0;
        }
        else
        {
            x /= n;
            y /= n;
            z /= n;
        }
        return n;
    }

    // 0 when no xyz component differs by more than the threshold, 1 otherwise; a threshold
    // of exactly 0 compares the bytes, so 0.0 and -0.0 differ.
    int CompareWithin(const Vec4d& o, double threshold) const
    {
        if (threshold == 0.0)
        {
            return std::memcmp(&x, &o.x, 3 * sizeof(double)) != 0 ? 1 : 0;
        }
        return (std::fabs(x - o.x) > threshold || std::fabs(y - o.y) > threshold ||
                std::fabs(z - o.z) > threshold)
                   ? 1
                   : 0;
    }
    bool operator==(const Vec4d& o) const { return CompareWithin(o, 1e-6) == 0; }
    bool operator!=(const Vec4d& o) const { return !(*this == o); }

    // Whether the first n components (n <= 4) are all-zero bit patterns; -0.0 is not zero.
    bool IsZero(int n) const
    {
        static constexpr double zeros[4] = {};
        return std::memcmp(&x, zeros, static_cast<size_t>(n) * sizeof(double)) == 0;
    }

    // Replaces each of x, y, z that is NaN or infinite by 0; w unchanged.
    void ZeroNonFinite()
    {
        x = std::isfinite(x) ? x : 0.0;
        y = std::isfinite(y) ? y : 0.0;
        z = std::isfinite(z) ? z : 0.0;
    }

    static const Vec4d Ones;  // (1, 1, 1, 1): the default scaling
    static const Vec4d UnitW; // (0, 0, 0, 1): the default offset, pivot and rotation
    static const Vec4d Zero;  // (0, 0, 0, 0)
};

inline constexpr Vec4d Vec4d::Ones{1.0, 1.0, 1.0, 1.0};
inline constexpr Vec4d Vec4d::UnitW{0.0, 0.0, 0.0, 1.0};
inline constexpr Vec4d Vec4d::Zero{0.0, 0.0, 0.0, 0.0};

static_assert(sizeof(Vec4d) == 4 * sizeof(double));
static_assert(offsetof(Vec4d, w) == 3 * sizeof(double));

} // namespace kit
