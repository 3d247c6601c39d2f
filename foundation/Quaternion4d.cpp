/*
 * Implements quaternion construction from an axis and angle, spherical blending, the
 * twist-and-swing angle form and its inverse. It also finds the Euler angles of the rotation
 * between two directions through AffineMatrix. Input angles are degrees; the half-angle constants
 * convert them to and from half-angle radians.
 */
#include "foundation/Quaternion4d.h"

#include "foundation/AffineMatrix.h"

#include <cmath>

namespace kit
{
namespace
{

constexpr double kPi = 3.141592653589793;
constexpr double kHalfDegToRad = 0.008726646259971648; // pi / 360
constexpr double kTwiceRadToDeg = 114.59155902616465;  // 360 / pi
constexpr double kTiny = 2.220446049250313e-16;        // 2^-52
// Single-precision 1e-6: the limit below which the angle form treats a term as zero.
constexpr double kFloatEps = 9.999999974752427e-07;

} // namespace

Quaternion4d& Quaternion4d::FromAxisDegrees(const Vec4d& axis, double degrees)
{
    // Half the angle in radians: 90 degrees gives h = pi/4 and s = cos h = 0.707, before Unitize.
    const double h = degrees * 0.017453292519943295 * 0.5;
    const double s = std::sin(h);
    Assign4(axis.x * s, axis.y * s, axis.z * s, std::cos(h));
    Unitize();
    return *this;
}

Quaternion4d Quaternion4d::SphericalBlend(const Quaternion4d& o, double t) const
{
    const double d = Dot4(o);
    const double a = std::fabs(d);
    // False only when d is about -1, i.e. when the two are opposite quaternions.
    if (d + 1.0 > 1e-6)
    {
        double wp, wq;
        // Near theta = 0, sin(theta) is about 0 and would be divided by, so linear weights are
        // used instead. With a = 0.5, theta = pi/3 and t = 0.5, both weights are 0.5 / 0.866 =
        // 0.577.
        if (1.0 - a > 1e-6)
        {
            const double theta = std::acos(a);
            const double s = std::sin(theta);
            wp = std::sin((1.0 - t) * theta) / s;
            wq = std::sin(t * theta) / s;
        }
        else
        {
            wp = 1.0 - t;
            wq = t;
        }
        // Blending toward -o, the same rotation as o, keeps to the shorter arc.
        if (d < 0.0)
        {
            wq = -wq;
        }
        return {x * wp + o.x * wq, y * wp + o.y * wq, z * wp + o.z * wq, w * wp + o.w * wq};
    }
    // When this is the identity and o.w is about -1, o is returned as it is.
    if (std::fabs(x) < kTiny && std::fabs(y) < kTiny && std::fabs(z) < kTiny &&
        std::fabs(w - 1.0) < kTiny && std::fabs(w + o.w) < kTiny)
    {
        return o;
    }
    // Opposite quaternions: turn through a perpendicular one, all four components alike, so
    // that a unit quaternion stays one (sp² + sr² = 1 and r is a unit perpendicular to this).
    const Quaternion4d r(-y, x, -w, z);
    // t = 0 gives (1, 0), so this; t = 0.5 gives (0, 1), so r; t = 1 gives (-1, 0), so -this.
    const double sp = std::sin((0.5 - t) * kPi);
    const double sr = std::sin(t * kPi);
    return {sp * x + sr * r.x, sp * y + sr * r.y, sp * z + sr * r.z, sp * w + sr * r.w};
}

Quaternion4d& Quaternion4d::FromEulerXYZ(const Vec4d& v)
{
    const double hx = v.x * kHalfDegToRad;
    const double hy = v.y * kHalfDegToRad;
    const double hz = v.z * kHalfDegToRad;
    const double cx = std::cos(hx), sx = std::sin(hx);
    const double cy = std::cos(hy), sy = std::sin(hy);
    const double cz = std::cos(hz), sz = std::sin(hz);
    // swing (0, sin hy, sin hz, cos hy cos hz) * twist (sin hx, 0, 0, cos hx)
    Assign4(cy * sx * cz, sy * cx + sz * sx, sz * cx - sy * sx, cy * cx * cz);
    Unitize();
    return *this;
}

Vec4d Quaternion4d::ToEulerXYZ() const
{
    Quaternion4d q = *this;
    q.Unitize();
    // First row of the rotation matrix.
    const double a = 1.0 - 2.0 * (q.y * q.y + q.z * q.z);
    const double b = 2.0 * (q.w * q.z + q.x * q.y);
    const double c = 2.0 * (q.z * q.x - q.w * q.y);
    // For the identity a = 1 and b = c = 0, so h = 2, cn = bn = 0, l = 0 and f = 1, and both swing
    // angles are 0.
    const double h = std::sqrt(c * c + b * b + (a + 1.0) * (a + 1.0));
    const double cn = -c / h;
    const double bn = b / h;
    const double l = cn * cn * (bn * bn);
    double m = 1.0 - 4.0 * l;
    if (m < 0.0)
    {
        m = 0.0;
    }
    // At l at or below kFloatEps, f is fixed at 1 rather than dividing by about zero.
    const double f = l > kFloatEps ? std::sqrt(0.5 / l * (1.0 - std::sqrt(m))) : 1.0;
    // With w about 0 the half twist is pi/2, which the scale below turns into 180 degrees.
    const double twist = std::fabs(q.w) > kFloatEps ? std::atan(q.x / q.w) : kPi / 2.0;
    return {twist * kTwiceRadToDeg, std::asin(cn * f) * kTwiceRadToDeg,
            std::asin(bn * f) * kTwiceRadToDeg, 0.0};
}

Quaternion4d QuaternionBetweenVectors(const Vec4d& a, const Vec4d& b)
{
    const Vec4d c = a.Cross3(b);
    // a = b = (1,0,0) gives (0,0,0,2), the identity once normalised; opposite vectors give about
    // zero.
    return {c.x, c.y, c.z, a.Dot3(b) + a.Norm3() * b.Norm3()};
}

Vec4d EulerFromQuaternion(const Quaternion4d& q)
{
    AffineMatrix m;
    m.SetRotationQuaternion(q);
    return m.ExtractEulerXYZ();
}

bool EulerBetweenDirections(const Vec4d& origin, const Vec4d& b, const Vec4d& c, Vec4d& out)
{
    Vec4d u = b - origin;
    Vec4d v = c - origin;
    u.Unitize3();
    v.Unitize3();
    // Written as a negation, so a NaN component counts as within.
    const auto within = [](const Vec4d& d)
    { return !(std::fabs(d.x) > 0.001 || std::fabs(d.y) > 0.001 || std::fabs(d.z) > 0.001); };
    Vec4d e;
    if (within(u - v))
    {
        e = Vec4d(0.0, 0.0, 0.0);
    }
    else if (within(u + v))
    {
        // Here QuaternionBetweenVectors would give about the zero quaternion, so a fixed half turn
        // about X is used.
        e = Vec4d(180.0, 0.0, 0.0);
    }
    else
    {
        AffineMatrix m;
        m.ReplaceQuaternionRotation(QuaternionBetweenVectors(u, v));
        e = m.EulerRotation();
    }
    out.x = e.x;
    out.y = e.y;
    out.z = e.z;
    return true;
}

} // namespace kit
