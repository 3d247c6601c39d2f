// Euler triples of the seven rotation orders of a node ("RotationOrder": 0 "Euler XYZ" to 5
// "Euler ZYX", 6 "Spheric XYZ") turned into rotation matrices and back, and the filter that
// keeps successive triples continuous. A triple holds the angles about X, Y and Z in degrees,
// whatever the order; the transform record takes only the orders 0 to 5 (Clamp).
#pragma once

#include "foundation/AffineMatrix.h"

#include <cstdint>

namespace kit
{

inline constexpr int32_t kSphericXYZ = 6;

namespace EulerOrderMath
{

// The order the transform record stores: values below 0 or above 5 ("Spheric XYZ" among
// them) become 0.
int32_t Clamp(int32_t order);

// Writes the rotation of the triple into m. Order 0 writes the 3x3 part and keeps the rest;
// order 6 replaces the rotation and keeps translation and scaling; orders 1 to 5 make m the
// pure rotation.
void MatrixFromEuler(int32_t order, AffineMatrix& m, const Vec4d& euler);
// The triple of the order that gives the rotation of m; (180, 180, 180) for a spheric matrix
// whose first element is -1.
Vec4d EulerFromMatrix(int32_t order, const AffineMatrix& m);

// The triple equivalent to current that lies nearest previous: either each angle moved by
// whole turns, or the flipped triple (first and third + 180, middle 180 - angle). True when the
// flipped one was taken. Order 6 takes current as it is.
bool FilterEuler(int32_t order, Vec4d& out, const Vec4d& current, const Vec4d& previous);

// The angle moved by a whole number of turns to lie nearest the reference.
double NearestEquivalentAngle(double angle, double reference);
// The angle brought into [0, 360).
double NormalizeAngle360(double angle);

} // namespace EulerOrderMath

} // namespace kit
