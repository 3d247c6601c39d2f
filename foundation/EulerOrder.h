#pragma once

#include <cstdint>

// The six Euler rotation orders. An order turns about its first axis, then its second, then
// its third, all about the fixed parent axes; ordered angles are passed by position (x about
// the first axis). Odd orders (XZY, YXZ, ZYX) are the left-handed axis cycles.

namespace kit
{

enum EulerOrder : int32_t
{
    EulerXYZ = 0,
    EulerXZY = 1,
    EulerYZX = 2,
    EulerYXZ = 3,
    EulerZXY = 4,
    EulerZYX = 5,
};

inline constexpr int32_t RotationOrderCount = 6;

// First, second and third axis (0 X, 1 Y, 2 Z) of each order.
inline constexpr int RotationOrderAxes[RotationOrderCount][3] = {
    {0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0},
};

// First axis * 4 + parity * 2 of each order.
inline constexpr int32_t RotationOrderCodes[RotationOrderCount] = {0, 2, 4, 6, 8, 10};

// 1 for the odd orders, 0 for the even ones; the order must be within 0 .. 5.
constexpr int32_t RotationOrderParity(int32_t order)
{
    return (RotationOrderCodes[order] >> 1) & 1;
}

} // namespace kit
