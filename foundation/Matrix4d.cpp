/*
 * General 4x4 matrix work that goes beyond AffineMatrix. Inversion factors the transpose with
 * partial-pivot LU and solves once per identity column. View matrices are built from an eye and a
 * unit axis basis. Decomposition runs Gram-Schmidt over the first three rows to get scale, shear
 * and a rotation, which AffineMatrix then turns into a quaternion or Euler angles. TRS
 * construction, the 3x3 determinant and comparison are delegated to AffineMatrix.
 */
#include "foundation/Matrix4d.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace kit
{
namespace
{

// Gaussian elimination with partial pivoting, in place: a holds L below the diagonal (unit
// diagonal implied) and U on and above it, perm the original row of each pivot row. False
// when a pivot is exactly 0.
bool FactorLU(double a[4][4], int perm[4])
{
    for (int i = 0; i < 4; ++i)
    {
        perm[i] = i;
    }
    for (int k = 0; k < 4; ++k)
    {
        // Picks the largest magnitude in column k at or below the diagonal, for example 0.5, -3, 2
        // picks the row holding -3.
        int p = k;
        for (int r = k + 1; r < 4; ++r)
        {
            if (std::fabs(a[r][k]) > std::fabs(a[p][k]))
            {
                p = r;
            }
        }
        // Only an exact zero stops the factoring, so a tiny nonzero pivot passes and can give huge
        // inverse elements.
        if (a[p][k] == 0.0)
        {
            return false;
        }
        if (p != k)
        {
            // Whole rows are swapped, including the multipliers already stored left of column k,
            // so L stays consistent with perm.
            std::swap(a[p], a[k]);
            std::swap(perm[p], perm[k]);
        }
        for (int r = k + 1; r < 4; ++r)
        {
            const double f = a[r][k] / a[k][k];
            a[r][k] = f;
            for (int c = k + 1; c < 4; ++c)
            {
                a[r][c] -= f * a[k][c];
            }
        }
    }
    return true;
}

// Solves (L U) x = b permuted by perm, by forward then back substitution.
void SolveLU(const double a[4][4], const int perm[4], const double b[4], double x[4])
{
    double y[4];
    for (int i = 0; i < 4; ++i)
    {
        // The right side is read in pivot order, and L's implied unit diagonal means no division
        // here.
        double v = b[perm[i]];
        for (int c = 0; c < i; ++c)
        {
            v -= a[i][c] * y[c];
        }
        y[i] = v;
    }
    for (int i = 3; i >= 0; --i)
    {
        double v = y[i];
        for (int c = i + 1; c < 4; ++c)
        {
            v -= a[i][c] * x[c];
        }
        // Divides by U's diagonal, which is nonzero after a successful FactorLU.
        x[i] = v / a[i][i];
    }
}

} // namespace

Matrix4d::Matrix4d(const AffineMatrix& a)
{
    // Relies on both types holding the 16 doubles in the same row order.
    std::memcpy(Data(), a.Data(), 16 * sizeof(double));
}

Matrix4d::Matrix4d(const double* elements)
{
    std::memcpy(Data(), elements, 16 * sizeof(double));
}

Matrix4d& Matrix4d::SetTRS(const Vec4d& t, const Vec4d& r, const Vec4d& s)
{
    return *this = Matrix4d(AffineMatrix(t, r, s));
}

Matrix4d& Matrix4d::SetTQS(const Vec4d& t, const Quaternion4d& q, const Vec4d& s)
{
    return *this = Matrix4d(AffineMatrix().InitTQS(t, q, s));
}

Matrix4d Matrix4d::operator+(const Matrix4d& o) const
{
    Matrix4d r;
    for (int i = 0; i < 4; ++i)
    {
        r.rows_[i] = rows_[i] + o.rows_[i];
    }
    return r;
}

Matrix4d Matrix4d::operator-(const Matrix4d& o) const
{
    Matrix4d r;
    for (int i = 0; i < 4; ++i)
    {
        r.rows_[i] = rows_[i] - o.rows_[i];
    }
    return r;
}

Matrix4d Matrix4d::operator*(double s) const
{
    Matrix4d r;
    for (int i = 0; i < 4; ++i)
    {
        r.rows_[i] = rows_[i] * s;
    }
    return r;
}

Matrix4d Matrix4d::Inverted() const
{
    // Rows of the stored matrix are the columns of the system: each solution against an
    // identity column is then one row of the inverse.
    double a[4][4];
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            a[i][j] = rows_[j][i];
        }
    }
    int perm[4];
    Matrix4d r;
    if (!FactorLU(a, perm))
    {
        return r;
    }
    for (int i = 0; i < 4; ++i)
    {
        double e[4] = {0.0, 0.0, 0.0, 0.0};
        e[i] = 1.0;
        SolveLU(a, perm, e, r.rows_[i].Data());
    }
    return r;
}

Matrix4d Matrix4d::Transposed() const
{
    Matrix4d r;
    for (int i = 0; i < 4; ++i)
    {
        r.rows_[i] = Column(i);
    }
    return r;
}

double Matrix4d::Determinant3x3() const
{
    return AffineMatrix(Data()).Determinant3x3();
}

Vec4d Matrix4d::TransformProjective(const Vec4d& p) const
{
    const auto& m = rows_;
    // Divisor h is p with w=1 dotted with column 3. For an identity with m[2][3]=1 and p=(2,4,2),
    // h=3 and the result is (2/3, 4/3, 2/3, 1).
    const double h = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
    Vec4d r(0.0, 0.0, 0.0, 1.0);
    for (int j = 0; j < 3; ++j)
    {
        r[j] = (p.x * m[0][j] + p.y * m[1][j] + p.z * m[2][j] + m[3][j]) / h;
    }
    return r;
}

int Matrix4d::CompareWithin(const Matrix4d& o, double threshold) const
{
    return AffineMatrix(Data()).CompareWithin(AffineMatrix(o.Data()), threshold);
}

Matrix4d& Matrix4d::FromEyeAxisUp(const Vec4d& eye, const Vec4d& axis, const Vec4d& up)
{
    Vec4d f = axis;
    f.Unitize3();
    // f is unitized so the axis length does not matter, and s because up need not be perpendicular
    // to f. v, as the cross of two perpendicular unit vectors, is already unit length.
    Vec4d s = up.Cross3(f);
    s.Unitize3();
    const Vec4d v = f.Cross3(s);
    // Row 3 gets (-s·eye, -v·eye, -f·eye, 1), so a row point p maps to ((p-eye)·s, (p-eye)·v,
    // (p-eye)·f).
    SetColumn(0, {s.x, s.y, s.z, -s.Dot3(eye)});
    SetColumn(1, {v.x, v.y, v.z, -v.Dot3(eye)});
    SetColumn(2, {f.x, f.y, f.z, -f.Dot3(eye)});
    SetColumn(3, {0.0, 0.0, 0.0, 1.0});
    return *this;
}

Matrix4d& Matrix4d::FromEyeDirectionUp(const Vec4d& eye, const Vec4d& direction, const Vec4d& up)
{
    return FromEyeAxisUp(eye, -direction, up);
}

Matrix4d& Matrix4d::FromEyeTargetUp(const Vec4d& eye, const Vec4d& target, const Vec4d& up)
{
    return FromEyeAxisUp(eye, eye - target, up);
}

Matrix4d& Matrix4d::FromEyeTargetUpAlongZ(const Vec4d& eye, const Vec4d& target, const Vec4d& up)
{
    return FromEyeAxisUp(eye, target - eye, up);
}

void Matrix4d::DecomposeShear(Vec4d& t, AffineMatrix& rm, Vec4d& shear, Vec4d& scale,
                              double& sign) const
{
    t = {rows_[3].x, rows_[3].y, rows_[3].z, 1.0};
    Vec4d r0 = rows_[0];
    Vec4d r1 = rows_[1];
    Vec4d r2 = rows_[2];

    // Gram-Schmidt in row order, with each Unitize3 returning the length it removed. Rows (2,0,0),
    // (1,3,0), (0,0,4) give scale (2,3,4), a=1 so shear.x=1/3, and b=c=0.
    scale.x = r0.Unitize3();

    const double a = r0.Dot3(r1);
    r1 -= r0 * a;
    scale.y = r1.Unitize3();
    shear.x = a / scale.y;

    const double b = r2.Dot3(r0);
    const double c = r2.Dot3(r1);
    // r1 is already unit and orthogonal to r0 here, so both projections come off independently.
    r2 = r2 - r0 * b - r1 * c;
    scale.z = r2.Unitize3();
    shear.y = b / scale.z;
    shear.z = c / scale.z;

    rm.SetRowVector(0, r0);
    rm.SetRowVector(1, r1);
    rm.SetRowVector(2, r2);
    const double d = rm.Determinant3x3();
    if (d > 0.0)
    {
        sign = 1.0;
    }
    else if (d < 0.0)
    {
        // Scale factors stay positive; the mirror moves into the sign and the rotation
        // becomes the proper one of the negated rows.
        sign = -1.0;
        rm = -rm;
        // Negating also flips element (3,3), which is restored to 1.
        rm.Element(3, 3) = 1.0;
    }
}

void Matrix4d::DecomposeQuaternion(Vec4d& t, Quaternion4d& q, Vec4d& shear, Vec4d& scale,
                                   double& sign) const
{
    AffineMatrix rm;
    DecomposeShear(t, rm, shear, scale, sign);
    q = rm.QuaternionRotation();
}

void Matrix4d::DecomposeEuler(Vec4d& t, Vec4d& e, Vec4d& shear, Vec4d& scale, double& sign) const
{
    AffineMatrix rm;
    DecomposeShear(t, rm, shear, scale, sign);
    e = rm.EulerRotation();
}

} // namespace kit
