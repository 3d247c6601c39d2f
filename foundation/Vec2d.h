#pragma once

#include "foundation/DoubleTuples.h"

#include <cmath>
#include <cstddef>
#include <cstring>

// Two doubles (x, y), laid out as a double2: texture coordinates and other plane values.
// Unlike Vec4d, equality is exact and Unitize does not guard a zero length.

namespace kit
{

struct Vec2d
{
    double x = 0.0;
    double y = 0.0;

    constexpr Vec2d() = default;
    constexpr Vec2d(double x_, double y_) : x(x_), y(y_) {}
    constexpr Vec2d(const double2& t) : x(t.v[0]), y(t.v[1]) {}

    void Set(double x_, double y_)
    {
        x = x_;
        y = y_;
    }

    double* Data() { return &x; }
    const double* Data() const { return &x; }
    double& operator[](int i) { return (&x)[i]; }
    const double& operator[](int i) const { return (&x)[i]; }

    Vec2d operator+(double s) const { return {x + s, y + s}; }
    Vec2d operator-(double s) const { return {x - s, y - s}; }
    Vec2d operator*(double s) const { return {x * s, y * s}; }
    Vec2d operator/(double s) const { return {x / s, y / s}; }
    Vec2d& operator+=(double s) { return *this = *this + s; }
    Vec2d& operator-=(double s) { return *this = *this - s; }
    Vec2d& operator*=(double s) { return *this = *this * s; }
    Vec2d& operator/=(double s) { return *this = *this / s; }

    Vec2d operator+(const Vec2d& o) const { return {x + o.x, y + o.y}; }
    Vec2d operator-(const Vec2d& o) const { return {x - o.x, y - o.y}; }
    Vec2d operator*(const Vec2d& o) const { return {x * o.x, y * o.y}; }
    Vec2d operator/(const Vec2d& o) const { return {x / o.x, y / o.y}; }
    Vec2d& operator+=(const Vec2d& o) { return *this = *this + o; }
    Vec2d& operator-=(const Vec2d& o) { return *this = *this - o; }
    Vec2d& operator*=(const Vec2d& o) { return *this = *this * o; }
    Vec2d& operator/=(const Vec2d& o) { return *this = *this / o; }
    Vec2d operator-() const { return {-x, -y}; }

    double Dot(const Vec2d& o) const { return x * o.x + y * o.y; }
    double NormSquared() const { return Dot(*this); }
    double Norm() const { return std::sqrt(NormSquared()); }
    double DistanceTo(const Vec2d& o) const { return (*this - o).Norm(); }

    // Divides by the length without a zero test ((0, 0) becomes NaN); returns the length.
    double Unitize()
    {
        const double n = Norm();
        x /= n;
        y /= n;
        return n;
    }

    // 0 when neither component differs by more than the threshold, 1 otherwise; a threshold
    // of exactly 0 compares the bytes.
    int CompareWithin(const Vec2d& o, double threshold) const
    {
        if (threshold == 0.0)
        {
            return std::memcmp(&x, &o.x, 2 * sizeof(double)) != 0 ? 1 : 0;
        }
        return (std::fabs(x - o.x) > threshold || std::fabs(y - o.y) > threshold) ? 1 : 0;
    }
    bool operator==(const Vec2d& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2d& o) const { return !(*this == o); }

    // Whether the first n components (n <= 2) are all-zero bit patterns; -0.0 is not zero.
    bool IsZero(int n) const
    {
        static constexpr double zeros[2] = {};
        return std::memcmp(&x, zeros, static_cast<size_t>(n) * sizeof(double)) == 0;
    }

    // Replaces a NaN or infinite component by 0.
    void ZeroNonFinite()
    {
        x = std::isfinite(x) ? x : 0.0;
        y = std::isfinite(y) ? y : 0.0;
    }

    static const Vec2d Zero; // (0, 0)
    static const Vec2d Ones; // (1, 1)
};

inline constexpr Vec2d Vec2d::Zero{0.0, 0.0};
inline constexpr Vec2d Vec2d::Ones{1.0, 1.0};

static_assert(sizeof(Vec2d) == sizeof(double2));
static_assert(offsetof(Vec2d, y) == sizeof(double));

} // namespace kit
