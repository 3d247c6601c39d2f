/*
 * Implements AffineMatrix: element-wise operators, the 3x3 inverse with its translation,
 * decomposition into translation, Euler rotation and signed scaling, and quaternion and
 * ordered-Euler conversions. Rotations built from degrees go through SinCosDegrees, which removes
 * whole quarter turns first so that right angles come out exact. The Replace methods and FromTQS
 * decompose with Scaling and EulerRotation and then rebuild through ComposeTRS, so their results
 * pass through Euler degrees. ExtractEulerXYZ reads a process-wide gimbal threshold, while the
 * ordered conversions use a fixed one.
 */
#include "foundation/AffineMatrix.h"

#include "foundation/EulerOrder.h"

#include <cmath>
#include <cstring>

namespace kit
{
namespace
{

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
// Determinants within this of 0 count as singular.
constexpr double kSingular = 2.220446049250313e-16; // 2^-52
// Fixed gimbal threshold of the ordered conversions.
constexpr double kOrderedGimbal = 3.552713678800501e-15; // 2^-48

// Read by ExtractEulerXYZ on every call; changed only through SetEulerGimbalThreshold.
double g_eulerGimbalThreshold = 1.9073486328125e-06; // 2^-19

// The sine and cosine of an angle in degrees. Whole quarter turns come off exactly in degrees,
// so right angles give exact zeros and ones and large angles lose nothing to a rounded pi;
// the rest, within 45 degrees, goes through the Taylor series (terms to 2^-53 of the result).
// Angles too large to hold a fraction of a degree, infinities and NaN take the library's way.
inline void SinCosDegrees(double degrees, double& s, double& c)
{
    // The test is written negated so that NaN also takes the library path.
    if (!(std::fabs(degrees) < 1e15))
    {
        s = std::sin(degrees * kDegToRad);
        c = std::cos(degrees * kDegToRad);
        return;
    }
    constexpr double kRoundToInteger = 6755399441055744.0; // 1.5 * 2^52
    // Adding and subtracting 1.5 * 2^52 rounds to the nearest whole quarter. For example, 100
    // degrees gives 1.11, so 1 quarter and x = 10 degrees; 135 gives 1.5, which rounds to 2 (ties
    // to even), so x = -45. The remainder therefore stays within 45 degrees.
    const double quarters = (degrees * (1.0 / 90.0) + kRoundToInteger) - kRoundToInteger;
    const double x = (degrees - quarters * 90.0) * kDegToRad;
    const double z = x * x;
    const double sinTail =
        -1.0 / 6.0 +
        z * (1.0 / 120.0 +
             z * (-1.0 / 5040.0 +
                  z * (1.0 / 362880.0 +
                       z * (-1.0 / 39916800.0 +
                            z * (1.0 / 6227020800.0 +
                                 z * (-1.0 / 1307674368000.0 + z * (1.0 / 355687428096000.0)))))));
    const double cosTail =
        1.0 / 24.0 +
        z * (-1.0 / 720.0 +
             z * (1.0 / 40320.0 +
                  z * (-1.0 / 3628800.0 +
                       z * (1.0 / 479001600.0 +
                            z * (-1.0 / 87178291200.0 + z * (1.0 / 20922789888000.0))))));
    const double sinX = x + x * z * sinTail;
    const double cosX = (1.0 - 0.5 * z) + z * z * cosTail;
    // Turned by n quarters: (sin, cos) becomes (cos, -sin), (-sin, -cos), (-cos, sin).
    const int n = int(int64_t(quarters) & 3);
    const double a = (n & 1) ? cosX : sinX;
    const double b = (n & 1) ? sinX : cosX;
    s = (n & 2) ? -a : a;
    c = ((n + 1) & 2) ? -b : b;
}

int32_t ValidOrder(int32_t order)
{
    // Any order outside the table falls back to order 0.
    return order >= 0 && order < RotationOrderCount ? order : 0;
}

// The pure rotation of Euler XYZ degrees.
AffineMatrix RotationOfEuler(const Vec4d& e)
{
    AffineMatrix r;
    // Starts from the identity, so the translation is zero and only the 3x3 part is set.
    r.SetRotationEulerXYZ(e);
    return r;
}

} // namespace

double EulerGimbalThreshold()
{
    return g_eulerGimbalThreshold;
}

void SetEulerGimbalThreshold(double threshold)
{
    g_eulerGimbalThreshold = threshold;
}

AffineMatrix::AffineMatrix(const double* elements)
{
    std::memcpy(Data(), elements, 16 * sizeof(double));
}

AffineMatrix& AffineMatrix::FromTRS(const Vec4d& t, const Vec4d& r, const Vec4d& s)
{
    ComposeTRS(t, RotationOfEuler(r), s);
    return *this;
}

void AffineMatrix::ScaleRows(const Vec4d& s)
{
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            // Row i is scaled by s[i]; the fourth column and row 3 are untouched.
            rows_[i][j] *= s[i];
        }
    }
}

AffineMatrix AffineMatrix::operator*(double s) const
{
    AffineMatrix r;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            r.rows_[i][j] = rows_[i][j] * s;
        }
    }
    return r;
}

AffineMatrix& AffineMatrix::operator*=(double s)
{
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            rows_[i][j] *= s;
        }
    }
    return *this;
}

AffineMatrix AffineMatrix::operator-() const
{
    AffineMatrix r;
    for (int i = 0; i < 4; ++i)
    {
        // All four rows are negated, including row 3 and the w elements.
        r.rows_[i] = -rows_[i];
    }
    return r;
}

bool AffineMatrix::IsSingular() const
{
    const double d = Determinant3x3();
    // Written with negated comparisons, so a NaN determinant counts as singular.
    return !(d > kSingular || d < -kSingular);
}

AffineMatrix AffineMatrix::Inverted() const
{
    AffineMatrix r;
    const double d = Determinant3x3();
    if (!(d > kSingular || d < -kSingular))
    {
        return r;
    }
    const auto& m = rows_;
    auto& inv = r.rows_;
    // The adjugate divided by the determinant gives the inverse of the 3x3 part.
    inv[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / d;
    inv[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / d;
    inv[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / d;
    inv[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / d;
    inv[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / d;
    inv[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / d;
    inv[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / d;
    inv[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / d;
    inv[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / d;
    for (int j = 0; j < 3; ++j)
    {
        // Because points are row vectors, the inverse translation is -t times the inverse 3x3. For
        // example, a pure translation (1, 2, 3) inverts to (-1, -2, -3).
        inv[3][j] = -(m[3][0] * inv[0][j] + m[3][1] * inv[1][j] + m[3][2] * inv[2][j]);
    }
    return r;
}

AffineMatrix AffineMatrix::Transposed() const
{
    AffineMatrix r;
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            r.rows_[i][j] = rows_[j][i];
        }
    }
    return r;
}

bool AffineMatrix::HasPositiveBasis() const
{
    return rows_[0].Cross3(rows_[1]).Dot3(rows_[2]) >= 0.0;
}

int AffineMatrix::CompareWithin(const AffineMatrix& o, double threshold) const
{
    if (threshold == 0.0)
    {
        // A bitwise comparison: 0.0 and -0.0 differ here.
        return std::memcmp(Data(), o.Data(), 16 * sizeof(double)) != 0 ? 1 : 0;
    }
    const double* a = Data();
    const double* b = o.Data();
    for (int k = 0; k < 16; ++k)
    {
        if (std::fabs(a[k] - b[k]) > threshold)
        {
            return 1;
        }
    }
    return 0;
}

Vec4d AffineMatrix::Scaling() const
{
    // For example, rows (-2, 0, 0), (0, 3, 0), (0, 0, 4) have a negative triple product, so the
    // result is (-2, -3, -4).
    Vec4d s(rows_[0].Norm3(), rows_[1].Norm3(), rows_[2].Norm3(), 0.0);
    if (!HasPositiveBasis())
    {
        s.x = -s.x;
        s.y = -s.y;
        s.z = -s.z;
    }
    return s;
}

Vec4d AffineMatrix::EulerRotation() const
{
    // A mirrored matrix yields the rotation of its negated rows, a proper rotation, to match
    // the negative factors of Scaling. A zero row gives NaN angles.
    const Vec4d s = Scaling();
    AffineMatrix n = *this;
    for (int i = 0; i < 3; ++i)
    {
        // In that example the rows become (1, 0, 0), (0, -1, 0), (0, 0, -1), a 180 degree turn
        // about X, which extracts as (180, 0, 0).
        n.rows_[i] /= s[i];
    }
    return n.ExtractEulerXYZ();
}

void AffineMatrix::SetRotationEulerXYZ(const Vec4d& e)
{
    double sx, cx, sy, cy, sz, cz;
    SinCosDegrees(e.x, sx, cx);
    SinCosDegrees(e.y, sy, cy);
    SinCosDegrees(e.z, sz, cz);
    // Grouped as SetRotationEulerOrdered groups them, so that its XYZ order gives the same bits.
    const double cc = cx * cz, cs = cx * sz, sc = sx * cz, ss = sx * sz;
    auto& m = rows_;
    // The product of the X, then Y, then Z rotations for row vectors.
    m[0][0] = cy * cz;
    m[0][1] = cy * sz;
    m[0][2] = -sy;
    m[1][0] = sy * sc - cs;
    m[1][1] = sy * ss + cc;
    m[1][2] = cy * sx;
    m[2][0] = sy * cc + ss;
    m[2][1] = sy * cs - sc;
    m[2][2] = cy * cx;
}

Vec4d AffineMatrix::ExtractEulerXYZ() const
{
    const auto& m = rows_;
    // c is |cos Y|, never negative, so the Y angle stays within -90 to 90 degrees.
    const double c = std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1]);
    double x, z;
    if (c > g_eulerGimbalThreshold)
    {
        x = std::atan2(m[1][2], m[2][2]);
        z = std::atan2(m[0][1], m[0][0]);
    }
    else
    {
        // With Y at +90 degrees, these elements are -sin(z - x) and cos(x - z), so the X returned
        // is x - z.
        x = std::atan2(-m[2][1], m[1][1]);
        z = 0.0;
    }
    const double y = std::atan2(-m[0][2], c);
    return {x * kRadToDeg, y * kRadToDeg, z * kRadToDeg, 0.0};
}

void AffineMatrix::ComposeTRS(const Vec4d& t, const AffineMatrix& r, const Vec4d& s)
{
    AffineMatrix c;
    for (int i = 0; i < 3; ++i)
    {
        // Each row of r is scaled by its factor; r's translation and fourth column are ignored.
        c.rows_[i] = {s[i] * r.rows_[i].x, s[i] * r.rows_[i].y, s[i] * r.rows_[i].z, 0.0};
    }
    c.rows_[3] = {t.x, t.y, t.z, 1.0};
    *this = c;
}

void AffineMatrix::ReplaceTranslation(const Vec4d& t)
{
    // Decomposes and rebuilds, so mirrored matrices keep their negative scaling and a matching
    // rotation.
    ComposeTRS(t, RotationOfEuler(EulerRotation()), Scaling());
}

void AffineMatrix::ReplaceEulerRotation(const Vec4d& e)
{
    ComposeTRS(Translation(), RotationOfEuler(e), Scaling());
}

void AffineMatrix::ReplaceScaling(const Vec4d& s)
{
    ComposeTRS(Translation(), RotationOfEuler(EulerRotation()), s);
}

Vec4d AffineMatrix::RotateEuler(const Vec4d& e) const
{
    AffineMatrix r;
    r.ReplaceEulerRotation(e);
    // r is a pure rotation applied first; EulerRotation divides out this matrix's scaling.
    return (*this * r).EulerRotation();
}

Vec4d AffineMatrix::ScaleVector(const Vec4d& s) const
{
    AffineMatrix d;
    d.ReplaceScaling(s);
    return (*this * d).Scaling();
}

void AffineMatrix::SetRotationQuaternion(const Quaternion4d& q)
{
    const double n = q.Dot4(q);
    // Dividing by the squared length normalises q implicitly; the zero quaternion gives s = 0 and
    // so the identity.
    const double s = n == 0.0 ? 0.0 : 2.0 / n;
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    auto& m = rows_;
    m[0][0] = 1.0 - s * (y * y + z * z);
    m[0][1] = s * (x * y + z * w);
    m[0][2] = s * (x * z - y * w);
    m[1][0] = s * (x * y - z * w);
    m[1][1] = 1.0 - s * (x * x + z * z);
    m[1][2] = s * (y * z + x * w);
    m[2][0] = s * (x * z + y * w);
    m[2][1] = s * (y * z - x * w);
    m[2][2] = 1.0 - s * (x * x + y * y);
}

Quaternion4d AffineMatrix::ExtractQuaternion() const
{
    const auto& m = rows_;
    const double tr = m[0][0] + m[1][1] + m[2][2];
    Quaternion4d q;
    if (tr > 0.0)
    {
        // For a unit q, r is 2w and f is 1 / (4w); each off-diagonal difference is 4 times a
        // component times w.
        const double r = std::sqrt(tr + 1.0);
        const double f = 0.5 / r;
        q.Assign4((m[1][2] - m[2][1]) * f, (m[2][0] - m[0][2]) * f, (m[0][1] - m[1][0]) * f,
                  r * 0.5);
        return q;
    }
    // The largest diagonal element picks the component with the largest magnitude, which keeps r
    // away from 0. For example, a 180 degree turn about X has diagonal (1, -1, -1), so i = 0, r =
    // 2 and q.x = 1.
    int i = m[1][1] > m[0][0] ? 1 : 0;
    if (m[2][2] > m[i][i])
    {
        i = 2;
    }
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    const double r = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0);
    const double f = 0.5 / r;
    q[i] = r * 0.5;
    q.w = (m[j][k] - m[k][j]) * f;
    q[j] = (m[i][j] + m[j][i]) * f;
    q[k] = (m[i][k] + m[k][i]) * f;
    return q;
}

Quaternion4d AffineMatrix::QuaternionRotation() const
{
    // Rebuilding from Euler angles first removes scaling and shear, which ExtractQuaternion would
    // otherwise take in.
    return RotationOfEuler(EulerRotation()).ExtractQuaternion();
}

AffineMatrix& AffineMatrix::InitTQS(const Vec4d& t, const Quaternion4d& q, const Vec4d& s)
{
    MakeIdentity();
    SetTRow(t);
    // Order matters: the rotation overwrites the 3x3 part, and ScaleRows then scales it.
    SetRotationQuaternion(q);
    ScaleRows(s);
    return *this;
}

AffineMatrix& AffineMatrix::FromTQS(const Vec4d& t, const Quaternion4d& q, const Vec4d& s)
{
    SetRotationQuaternion(q);
    ScaleRows(s);
    // ReplaceTranslation decomposes the rotation and scaling just set and rewrites all 16
    // elements, so no earlier element survives.
    ReplaceTranslation(t);
    return *this;
}

void AffineMatrix::ReplaceQuaternionRotation(const Quaternion4d& q)
{
    ComposeTRS(Translation(), RotationOfEuler(EulerFromQuaternion(q)), Scaling());
}

Quaternion4d AffineMatrix::RotateQuaternion(const Quaternion4d& q) const
{
    // Uses ExtractQuaternion directly, so any scaling in the 3x3 part enters the result unremoved.
    return ExtractQuaternion() * q;
}

AffineMatrix AffineMatrix::BlendRotation(const AffineMatrix& o, double t) const
{
    AffineMatrix r;
    // r starts as the identity, so the result has no translation.
    r.SetRotationQuaternion(QuaternionRotation().SphericalBlend(o.QuaternionRotation(), t));
    return r;
}

void AffineMatrix::SetRotationEulerOrdered(const Vec4d& angles, int32_t order)
{
    // The identity first, so the translation and the fourth column are reset.
    MakeIdentity();
    order = ValidOrder(order);
    const int i = RotationOrderAxes[order][0];
    const int j = RotationOrderAxes[order][1];
    const int k = RotationOrderAxes[order][2];
    // An odd order runs its axes as a left-handed cycle: turning every angle the other way
    // makes the same formulas hold.
    const double sign = RotationOrderParity(order) ? -1.0 : 1.0;
    double si, ci, sj, cj, sh, ch;
    SinCosDegrees(sign * angles.x, si, ci);
    SinCosDegrees(sign * angles.y, sj, cj);
    SinCosDegrees(sign * angles.z, sh, ch);
    const double cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;
    auto& m = rows_;
    // The XYZ formulas with their axes relabelled i, j, k by the order's table.
    m[i][i] = cj * ch;
    m[i][j] = cj * sh;
    m[i][k] = -sj;
    m[j][i] = sj * sc - cs;
    m[j][j] = sj * ss + cc;
    m[j][k] = cj * si;
    m[k][i] = sj * cc + ss;
    m[k][j] = sj * cs - sc;
    m[k][k] = cj * ci;
}

Vec4d AffineMatrix::GetRotationEulerOrdered(int32_t order) const
{
    order = ValidOrder(order);
    const int i = RotationOrderAxes[order][0];
    const int j = RotationOrderAxes[order][1];
    const int k = RotationOrderAxes[order][2];
    const auto& m = rows_;
    const double cy = std::sqrt(m[i][i] * m[i][i] + m[i][j] * m[i][j]);
    double a, c;
    // The fixed 2^-48 threshold does not follow SetEulerGimbalThreshold.
    if (cy > kOrderedGimbal)
    {
        a = std::atan2(m[j][k], m[k][k]);
        c = std::atan2(m[i][j], m[i][i]);
    }
    else
    {
        a = std::atan2(-m[k][j], m[j][j]);
        c = 0.0;
    }
    const double b = std::atan2(-m[i][k], cy);
    Vec4d r(a * kRadToDeg, b * kRadToDeg, c * kRadToDeg, 0.0);
    // Negates the angles back, undoing the sign that SetRotationEulerOrdered applies to odd
    // orders.
    return RotationOrderParity(order) ? -r : r;
}

} // namespace kit
