#pragma once

#include "foundation/AffineMatrix.h"
#include "foundation/Quaternion4d.h"
#include "foundation/Vec4d.h"

// A general 4x4 transform of doubles with the storage and conventions of AffineMatrix (rows,
// row-vector points on the left, A * B applies B first, degrees), but every operation covers
// all 16 elements, so projective matrices work. A matrix with an exactly zero LU pivot is
// singular and inverts to the identity. Equality allows 1e-6 per element.

namespace kit
{

class Matrix4d
{
public:
    constexpr Matrix4d()
        : rows_{{1.0, 0.0, 0.0, 0.0},
                {0.0, 1.0, 0.0, 0.0},
                {0.0, 0.0, 1.0, 0.0},
                {0.0, 0.0, 0.0, 1.0}}
    {
    }
    Matrix4d(const AffineMatrix& a);
    // The 16 elements in row order.
    explicit Matrix4d(const double* elements);
    // Translation, Euler XYZ rotation in degrees, scaling.
    Matrix4d(const Vec4d& t, const Vec4d& r, const Vec4d& s) { SetTRS(t, r, s); }
    // Translation, quaternion rotation, scaling.
    Matrix4d(const Vec4d& t, const Quaternion4d& q, const Vec4d& s) { SetTQS(t, q, s); }

    void MakeIdentity() { *this = Matrix4d(); }
    Matrix4d& SetTRS(const Vec4d& t, const Vec4d& r, const Vec4d& s);
    Matrix4d& SetTQS(const Vec4d& t, const Quaternion4d& q, const Vec4d& s);

    double Element(int i, int j) const { return rows_[i][j]; }
    void SetElement(int i, int j, double v) { rows_[i][j] = v; }
    Vec4d Row(int i) const { return rows_[i]; }
    Vec4d Column(int j) const { return {rows_[0][j], rows_[1][j], rows_[2][j], rows_[3][j]}; }
    void SetRow(int i, const Vec4d& v) { rows_[i] = v; }
    void SetColumn(int j, const Vec4d& v)
    {
        for (int i = 0; i < 4; ++i)
        {
            rows_[i][j] = v[i];
        }
    }
    double* Data() { return rows_[0].Data(); }
    const double* Data() const { return rows_[0].Data(); }

    // The transform that applies o first, then this one.
    Matrix4d operator*(const Matrix4d& o) const
    {
        Matrix4d p;
        for (int i = 0; i < 4; ++i)
        {
            const Vec4d& b = o.rows_[i];
            p.rows_[i] = rows_[0] * b.x + rows_[1] * b.y + rows_[2] * b.z + rows_[3] * b.w;
        }
        return p;
    }
    Matrix4d& operator*=(const Matrix4d& o) { return *this = *this * o; }
    Matrix4d operator+(const Matrix4d& o) const;
    Matrix4d operator-(const Matrix4d& o) const;
    Matrix4d& operator+=(const Matrix4d& o) { return *this = *this + o; }
    Matrix4d& operator-=(const Matrix4d& o) { return *this = *this - o; }
    Matrix4d operator*(double s) const;
    Matrix4d& operator*=(double s) { return *this = *this * s; }
    Matrix4d operator-() const { return *this * -1.0; }

    Matrix4d Inverted() const;
    Matrix4d Transposed() const;
    double Determinant3x3() const;
    // (x, y, z, 1) of p (w ignored) transformed and divided by the resulting w; no guard
    // against a zero divisor.
    Vec4d TransformProjective(const Vec4d& p) const;

    // 0 when no element differs by more than the threshold, 1 otherwise; a threshold of
    // exactly 0 compares the bytes.
    int CompareWithin(const Matrix4d& o, double threshold) const;
    int CompareWithinCopy(Matrix4d o, double threshold) const
    {
        return CompareWithin(o, threshold);
    }
    bool operator==(const Matrix4d& o) const { return CompareWithin(o, 1e-6) == 0; }
    bool operator!=(const Matrix4d& o) const { return !(*this == o); }
    bool operator==(const AffineMatrix& o) const { return *this == Matrix4d(o); }
    bool operator!=(const AffineMatrix& o) const { return !(*this == o); }

    // View matrices: the eye maps to the origin and the view axes to X, Y and Z. The view z
    // axis is the given axis, the negated view direction, eye - target (looking along -Z), or
    // target - eye (looking along +Z); x is up x z, y is z x x.
    Matrix4d& FromEyeAxisUp(const Vec4d& eye, const Vec4d& axis, const Vec4d& up);
    Matrix4d& FromEyeDirectionUp(const Vec4d& eye, const Vec4d& direction, const Vec4d& up);
    Matrix4d& FromEyeTargetUp(const Vec4d& eye, const Vec4d& target, const Vec4d& up);
    Matrix4d& FromEyeTargetUpAlongZ(const Vec4d& eye, const Vec4d& target, const Vec4d& up);

    // Splits the matrix into translation (w = 1), rotation, shear (xy, xz, yz in x, y, z),
    // positive scale factors and a mirror sign of 1 or -1 (not written for a degenerate 3x3
    // part). Only x, y, z of shear and scale are written.
    void DecomposeQuaternion(Vec4d& t, Quaternion4d& q, Vec4d& shear, Vec4d& scale,
                             double& sign) const;
    void DecomposeEuler(Vec4d& t, Vec4d& e, Vec4d& shear, Vec4d& scale, double& sign) const;

    static const Matrix4d Identity;

private:
    void DecomposeShear(Vec4d& t, AffineMatrix& rm, Vec4d& shear, Vec4d& scale, double& sign) const;

    Vec4d rows_[4];
};

inline constexpr Matrix4d Matrix4d::Identity{};

static_assert(sizeof(Matrix4d) == 16 * sizeof(double));

} // namespace kit
