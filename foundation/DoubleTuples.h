#pragma once

// Plain tuples of 2, 3 and 4 contiguous doubles: the stored form of two-, three- and
// four-double property values. They carry no arithmetic; convert to Vec2d, Vec4d or
// Color4d to compute with them.

namespace kit
{

struct double2
{
    double v[2];

    double& operator[](int i) { return v[i]; }
    const double& operator[](int i) const { return v[i]; }
    double* Data() { return v; }
    const double* Data() const { return v; }
};

struct double3
{
    double v[3];

    double& operator[](int i) { return v[i]; }
    const double& operator[](int i) const { return v[i]; }
    double* Data() { return v; }
    const double* Data() const { return v; }
};

struct double4
{
    double v[4];

    double& operator[](int i) { return v[i]; }
    const double& operator[](int i) const { return v[i]; }
    double* Data() { return v; }
    const double* Data() const { return v; }
};

static_assert(sizeof(double2) == 2 * sizeof(double));
static_assert(sizeof(double3) == 3 * sizeof(double));
static_assert(sizeof(double4) == 4 * sizeof(double));

} // namespace kit
