/*
 * Converts Euler triples to rotation matrices and back for each rotation order, and keeps a
 * sequence of triples continuous. Order 6 goes through quaternions. Orders 1 to 5 permute the X,
 * Y, Z triple through RotationOrderAxes into the order the axes are applied, then call the ordered
 * matrix routines. Order 0 and out-of-range values use the plain XYZ routines. FilterEuler
 * compares two equivalent candidates against the previous triple, then evens out gimbal lock.
 */
#include "scene/EulerOrderMath.h"

#include "foundation/EulerOrder.h"
#include "foundation/Quaternion4d.h"

#include <cmath>

namespace kit
{

namespace EulerOrderMath
{

namespace
{

constexpr double kTwiceRadToDeg = 114.59155902616465; // 360 / pi
constexpr double kRadToDeg = 57.29577951308232;

bool IsOrdered(int32_t order)
{
    // Order 0 is left out on purpose: it takes the plain XYZ path, as out-of-range values do.
    return order >= 1 && order < RotationOrderCount;
}

// Spheric extraction: the swing that brings X onto the first row, then the twist about X that
// remains.
Vec4d SphericFromMatrix(const AffineMatrix& m)
{
    // The negated test also catches NaN. When X maps almost onto -X the swing quaternion below
    // would have almost no length, so a fixed triple is returned instead.
    if (!(m.Element(0, 0) > -0.9999999999))
        return {180.0, 180.0, 180.0, 0.0};
    Quaternion4d swing(0.0, -m.Element(0, 2), m.Element(0, 1), m.Element(0, 0) + 1.0);
    swing.Unitize();
    const double c = swing.y * swing.y * (swing.z * swing.z);
    const double f = c > 1e-10 ? std::sqrt((0.5 / c) * (1.0 - std::sqrt(1.0 - 4.0 * c))) : 1.0;
    Vec4d euler;
    // Quaternion components hold sines of half angles, so scaling asin by 360/pi gives the full
    // angle in degrees.
    euler.z = std::asin(f * swing.z) * kTwiceRadToDeg;
    euler.y = std::asin(f * swing.y) * kTwiceRadToDeg;
    Quaternion4d twist = swing;
    twist.ConjugateInPlace();
    // Taking the swing off the full rotation leaves the twist about X, whose angle atan2 reads
    // below.
    twist = twist * m.QuaternionRotation();
    twist.Unitize();
    const double a = 2.0 * (twist.y * twist.z + twist.w * twist.x);
    const double b = 2.0 * (0.5 - twist.x * twist.x - twist.z * twist.z);
    euler.x = std::atan2(a, b) * kRadToDeg;
    return euler;
}

} // namespace

int32_t Clamp(int32_t order)
{
    return order < 0 || order >= RotationOrderCount ? 0 : order;
}

void MatrixFromEuler(int32_t order, AffineMatrix& m, const Vec4d& euler)
{
    if (order == kSphericXYZ)
    {
        Quaternion4d rotation;
        m.ReplaceQuaternionRotation(rotation.FromEulerXYZ(euler));
        return;
    }
    if (!IsOrdered(order))
    {
        m.SetRotationEulerXYZ(euler);
        return;
    }
    const int* axes = RotationOrderAxes[order];
    // The triple is reordered so its first component is the angle about the first axis applied;
    // EulerFromMatrix puts it back into X, Y, Z slots.
    m.SetRotationEulerOrdered({euler[axes[0]], euler[axes[1]], euler[axes[2]], 0.0}, order);
}

Vec4d EulerFromMatrix(int32_t order, const AffineMatrix& m)
{
    if (order == kSphericXYZ)
        return SphericFromMatrix(m);
    if (!IsOrdered(order))
        return m.ExtractEulerXYZ();
    const int* axes = RotationOrderAxes[order];
    const Vec4d ordered = m.GetRotationEulerOrdered(order);
    Vec4d euler;
    euler[axes[0]] = ordered.x;
    euler[axes[1]] = ordered.y;
    euler[axes[2]] = ordered.z;
    return euler;
}

bool FilterEuler(int32_t order, Vec4d& out, const Vec4d& current, const Vec4d& previous)
{
    if (order == kSphericXYZ)
    {
        out = current;
        return false;
    }
    // Orders outside 0 to 5 use the axes of order 0.
    const int* axes = RotationOrderAxes[Clamp(order)];
    const int i = axes[0], j = axes[1], k = axes[2];
    Vec4d direct = current;
    Vec4d flipped = current;
    direct[i] = NearestEquivalentAngle(current[i], previous[i]);
    direct[j] = NearestEquivalentAngle(current[j], previous[j]);
    direct[k] = NearestEquivalentAngle(current[k], previous[k]);
    flipped[i] = NearestEquivalentAngle(current[i] + 180.0, previous[i]);
    flipped[j] = NearestEquivalentAngle(180.0 - current[j], previous[j]);
    flipped[k] = NearestEquivalentAngle(current[k] + 180.0, previous[k]);

    const Vec4d toDirect = direct - previous;
    const Vec4d toFlipped = flipped - previous;
    // On a tie, or when a distance is NaN, the flipped triple is taken.
    const bool useFlipped = !(toFlipped.Dot3(toFlipped) > toDirect.Dot3(toDirect));
    out = useFlipped ? flipped : direct;

    // In gimbal lock the first and third angles share one rotation: spread the difference to
    // the previous triple evenly over them.
    const double middle = NormalizeAngle360(out[j]);
    // At 90 the first-minus-third difference is kept, and at 270 the sum is kept. For example, at
    // 90 with previous (10, _, 20) and out (50, _, 0): r = -10, giving (40, _, -10), and the
    // difference stays 50.
    if (std::fabs(middle - 90.0) <= 1e-6)
    {
        const double r = ((previous[k] - out[k]) + (previous[i] - out[i])) * 0.5;
        out[i] += r;
        out[k] += r;
    }
    else if (std::fabs(middle - 270.0) <= 1e-6)
    {
        const double r = ((previous[i] - out[i]) - (previous[k] - out[k])) * 0.5;
        out[i] += r;
        out[k] -= r;
    }
    return useFlipped;
}

double NearestEquivalentAngle(double angle, double reference)
{
    double whole = 0.0;
    // Example: angle 350 with reference 10 gives fraction -0.944, so whole becomes -1 and the
    // result is -10.
    const double fraction = std::modf((reference - angle) / 360.0, &whole);
    if (fraction > 0.5)
        whole += 1.0;
    else if (fraction < -0.5)
        whole -= 1.0;
    return whole * 360.0 + angle;
}

double NormalizeAngle360(double angle)
{
    // The inner fmod keeps the sign of a negative angle, so 360 is added before the second fmod:
    // -30 becomes 330.
    return std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
}

} // namespace EulerOrderMath

} // namespace kit
