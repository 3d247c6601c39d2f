#pragma once

#include "foundation/DoubleTuples.h"

#include <cmath>

// An RGBA colour of four doubles. Every constructor and assignment clamps each component to
// [0, 1] (a NaN passes unchanged); operator[] can still write values out of range. The default
// is opaque black. Equality allows 1e-6 per component.

namespace kit
{

struct Color4d
{
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 1.0;

    constexpr Color4d() = default;
    constexpr Color4d(double r_, double g_, double b_, double a_)
        : r(Clamp(r_)), g(Clamp(g_)), b(Clamp(b_)), a(Clamp(a_))
    {
    }
    constexpr Color4d(const double3& rgb, double alpha)
        : Color4d(rgb.v[0], rgb.v[1], rgb.v[2], alpha)
    {
    }
    constexpr Color4d(const double4& rgba) : Color4d(rgba.v[0], rgba.v[1], rgba.v[2], rgba.v[3]) {}

    Color4d& Assign4(double r_, double g_, double b_, double a_)
    {
        return *this = Color4d(r_, g_, b_, a_);
    }
    // Replaces red, green and blue; alpha is kept (and clamped again).
    Color4d& operator=(const double3& rgb) { return *this = Color4d(rgb, a); }

    bool IsInUnitRange() const { return InUnit(r) && InUnit(g) && InUnit(b) && InUnit(a); }

    double& operator[](int i) { return (&r)[i]; }
    const double& operator[](int i) const { return (&r)[i]; }

    friend bool operator==(const Color4d& p, const Color4d& q)
    {
        return !(std::fabs(p.r - q.r) > 1e-6 || std::fabs(p.g - q.g) > 1e-6 ||
                 std::fabs(p.b - q.b) > 1e-6 || std::fabs(p.a - q.a) > 1e-6);
    }
    friend bool operator!=(const Color4d& p, const Color4d& q) { return !(p == q); }

private:
    static constexpr double Clamp(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }
    static bool InUnit(double v) { return v >= 0.0 && v <= 1.0; }
};

static_assert(sizeof(Color4d) == 4 * sizeof(double));

} // namespace kit
