#pragma once

#include "foundation/Quaternion4d.h"
#include "foundation/Vec4d.h"

#include <cstdint>

// A 4x4 affine transform of doubles stored row after row: rows 0-2 are the images of the X, Y
// and Z axes, row 3 the translation. Points are row vectors on the left (p' = p * M), and
// A * B applies B first, then A, so T * R * S scales, rotates, then translates. Rotations are
// Euler XYZ in degrees (X first, then Y, then Z, about fixed axes) unless a quaternion or an
// order is named. The affine operations ignore the fourth column on input; a 3x3 determinant
// within +-2^-52 inverts to the identity. Equality allows 1e-6 per element.

namespace kit
{

class AffineMatrix
{
public:
    constexpr AffineMatrix()
        : rows_{{1.0, 0.0, 0.0, 0.0},
                {0.0, 1.0, 0.0, 0.0},
                {0.0, 0.0, 1.0, 0.0},
                {0.0, 0.0, 0.0, 1.0}}
    {
    }
    // The 16 elements in row order.
    explicit AffineMatrix(const double* elements);
    // Translation, Euler XYZ rotation in degrees, scaling.
    AffineMatrix(const Vec4d& t, const Vec4d& r, const Vec4d& s) { FromTRS(t, r, s); }

    void MakeIdentity() { *this = AffineMatrix(); }
    AffineMatrix& FromTRS(const Vec4d& t, const Vec4d& r, const Vec4d& s);

    double& Element(int i, int j) { return rows_[i][j]; }
    double Element(int i, int j) const { return rows_[i][j]; }
    double* Data() { return rows_[0].Data(); }
    const double* Data() const { return rows_[0].Data(); }
    Vec4d Row(int i) const { return rows_[i]; }
    Vec4d Column(int j) const { return {rows_[0][j], rows_[1][j], rows_[2][j], rows_[3][j]}; }
    void SetRowVector(int i, const Vec4d& v) { rows_[i] = v; }
    // Writes x, y, z of row 3 only.
    void SetTRow(const Vec4d& t)
    {
        rows_[3].x = t.x;
        rows_[3].y = t.y;
        rows_[3].z = t.z;
    }
    // Multiplies the first three elements of rows 0, 1, 2 by s.x, s.y, s.z.
    void ScaleRows(const Vec4d& s);

    // The 3x3 part times s; the translation is dropped (row 3 becomes (0, 0, 0, 1)).
    AffineMatrix operator*(double s) const;
    AffineMatrix operator/(double s) const { return *this * (1.0 / s); }
    // Scales the 3x3 part in place; row 3 and the fourth column stay.
    AffineMatrix& operator*=(double s);
    AffineMatrix& operator/=(double s) { return *this *= 1.0 / s; }
    AffineMatrix operator-() const;

    // The transform that applies o first, then this one; fourth column (0, 0, 0, 1).
    AffineMatrix operator*(const AffineMatrix& o) const
    {
        AffineMatrix p;
        for (int i = 0; i < 3; ++i)
        {
            p.rows_[i] = Linear(o.rows_[i]);
        }
        p.rows_[3] = Affine(o.rows_[3]);
        p.rows_[3].w = 1.0;
        return p;
    }
    // Becomes this * o; the fourth column keeps its values.
    AffineMatrix& operator*=(const AffineMatrix& o)
    {
        const AffineMatrix p = *this * o;
        for (int i = 0; i < 4; ++i)
        {
            const double keep = rows_[i].w;
            rows_[i] = p.rows_[i];
            rows_[i].w = keep;
        }
        return *this;
    }

    // The identity when the axes are singular (IsSingular).
    AffineMatrix Inverted() const;
    // True when the 3x3 part's determinant is within 2^-52 of zero (or NaN).
    bool IsSingular() const;
    AffineMatrix Transposed() const;
    double Determinant3x3() const
    {
        const auto& m = rows_;
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[1][0] * (m[0][1] * m[2][2] - m[0][2] * m[2][1]) +
               m[2][0] * (m[0][1] * m[1][2] - m[0][2] * m[1][1]);
    }
    // False when the axes are mirrored ((row 0 x row 1) . row 2 below 0, or NaN).
    bool HasPositiveBasis() const;

    // x, y, z of the transformed point; w is copied from p.
    Vec4d TransformPoint(const Vec4d& p) const
    {
        Vec4d r = Affine(p);
        r.w = p.w;
        return r;
    }

    // 0 when no element differs by more than the threshold, 1 otherwise; a threshold of
    // exactly 0 compares the bytes.
    int CompareWithin(const AffineMatrix& o, double threshold) const;
    bool operator!=(const AffineMatrix& o) const { return CompareWithin(o, 1e-6) != 0; }
    friend bool operator==(const AffineMatrix& a, const AffineMatrix& b)
    {
        return a.CompareWithin(b, 1e-6) == 0;
    }
    bool IsIdentityWithin(double threshold) const
    {
        return CompareWithin(AffineMatrix(), threshold) == 0;
    }

    // (row 3 xyz, 0).
    Vec4d Translation() const { return {rows_[3].x, rows_[3].y, rows_[3].z, 0.0}; }
    // Lengths of rows 0-2, all three negated when the matrix is mirrored; w = 0.
    Vec4d Scaling() const;
    // Euler XYZ degrees of the rows divided by the lengths of Scaling; w = 0.
    Vec4d EulerRotation() const;
    // Writes the 3x3 part from Euler XYZ degrees; the other elements stay.
    void SetRotationEulerXYZ(const Vec4d& e);
    // Euler XYZ degrees of a 3x3 part that is already a pure rotation. In gimbal lock (the
    // cosine of Y at most EulerGimbalThreshold) Z becomes 0 and X absorbs it.
    Vec4d ExtractEulerXYZ() const;
    // Writes all 16 elements: translation t, the 3x3 part of r, scaling s.
    void ComposeTRS(const Vec4d& t, const AffineMatrix& r, const Vec4d& s);
    // Each rebuilds the matrix from its translation, Euler rotation and scaling with one of
    // them replaced; shear is dropped and the rotation passes through degrees.
    void ReplaceTranslation(const Vec4d& t);
    void ReplaceEulerRotation(const Vec4d& e);
    void ReplaceScaling(const Vec4d& s);
    // Euler XYZ degrees of the rotation e followed by this matrix's rotation.
    Vec4d RotateEuler(const Vec4d& e) const;
    // Scaling of this matrix applied after the scaling s.
    Vec4d ScaleVector(const Vec4d& s) const;

    // Writes the 3x3 part as the rotation of q (any length; the zero quaternion gives the
    // identity); the other elements stay.
    void SetRotationQuaternion(const Quaternion4d& q);
    // The quaternion of a 3x3 part that is a pure rotation (not normalised first).
    Quaternion4d ExtractQuaternion() const;
    // The rotation of a general matrix, passed through Euler XYZ degrees.
    Quaternion4d QuaternionRotation() const;
    // Translation t, rotation q, scaling s, built directly.
    AffineMatrix& InitTQS(const Vec4d& t, const Quaternion4d& q, const Vec4d& s);
    // As InitTQS, but the rotation passes through Euler XYZ degrees.
    AffineMatrix& FromTQS(const Vec4d& t, const Quaternion4d& q, const Vec4d& s);
    void ReplaceQuaternionRotation(const Quaternion4d& q);
    // The rotation q followed by this matrix's rotation.
    Quaternion4d RotateQuaternion(const Quaternion4d& q) const;
    // A pure rotation: spherical blend from this matrix's rotation to o's at t.
    AffineMatrix BlendRotation(const AffineMatrix& o, double t) const;
    // The whole matrix becomes the rotation of the order (see EulerOrder.h), angles in
    // degrees by position; an order outside 0 .. 5 is taken as 0.
    void SetRotationEulerOrdered(const Vec4d& angles, int32_t order);
    // The angles by position of the order's rotation read from the 3x3 part. In gimbal lock
    // the third angle is 0 and the first absorbs it.
    Vec4d GetRotationEulerOrdered(int32_t order) const;

    static const AffineMatrix Identity;

private:
    // p.x * row 0 + p.y * row 1 + p.z * row 2 over the first three elements; w = 0.
    Vec4d Linear(const Vec4d& p) const
    {
        return {p.x * rows_[0].x + p.y * rows_[1].x + p.z * rows_[2].x,
                p.x * rows_[0].y + p.y * rows_[1].y + p.z * rows_[2].y,
                p.x * rows_[0].z + p.y * rows_[1].z + p.z * rows_[2].z, 0.0};
    }
    // Linear(p) plus the translation; w = 0.
    Vec4d Affine(const Vec4d& p) const
    {
        const Vec4d r = Linear(p);
        return {r.x + rows_[3].x, r.y + rows_[3].y, r.z + rows_[3].z, 0.0};
    }

    Vec4d rows_[4];
};

inline constexpr AffineMatrix AffineMatrix::Identity{};

static_assert(sizeof(AffineMatrix) == 16 * sizeof(double));

// Cosine of the Y angle at or below which ExtractEulerXYZ treats a rotation as gimbal locked;
// 2^-19 unless changed. A plain process-wide value: set it before any concurrent use.
double EulerGimbalThreshold();
void SetEulerGimbalThreshold(double threshold);

} // namespace kit
