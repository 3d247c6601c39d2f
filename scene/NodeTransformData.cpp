/*
 * Implements the transform record's evaluation steps: the pivot terms, the ordered rotation with
 * its optional pre- and post-rotation, the scale and shear a child inherits under each inherit
 * type, and the global composition. Two helpers also split a global matrix into rotation and scale
 * without going through Euler angles. RotationPrePost keeps its four matrices in a record made on
 * demand, and it clears its flags whenever it cannot copy that record, so a flag is set only while
 * the record exists; MatrixFromEuler and EulerFromMatrix read through matrices_ on that basis.
 * ComposeUnderShearFree is the path for a parent that ShearFreeScale accepted, and
 * GlobalScaleShear with ComposeGlobal serve every other case.
 */
#include "scene/NodeTransformData.h"

#include "foundation/KitMemory.h"
#include "scene/EulerOrderMath.h"

#include <cmath>

namespace kit
{

namespace
{

// How far from perpendicular (as a cosine) the axes of a global matrix may be, and still be
// taken as free of shear: rounding only.
constexpr double kShearTolerance = 1e-12;
// Determinants within this of 0 count as singular, as AffineMatrix::Inverted takes them.
constexpr double kSingular = 2.220446049250313e-16; // 2^-52

// The diagonal of the inverted scaling matrix of s: the identity's when it is singular.
Vec4d InvertedScaling(const Vec4d& s)
{
    // The product is the determinant of the scaling matrix, and the negated comparison takes a NaN
    // as singular too. Example: s = (2, 0.5, 1) gives d = 1 and the diagonal (0.5, 2, 1).
    const double d = s.x * (s.y * s.z);
    if (!(d > kSingular || d < -kSingular))
        return Vec4d(1.0, 1.0, 1.0);
    return Vec4d(1.0 / s.x, 1.0 / s.y, 1.0 / s.z);
}

} // namespace

bool HasNonZeroXYZ(const Vec4d& v)
{
    return v.x != 0.0 || v.y != 0.0 || v.z != 0.0;
}

bool ShearFreeScale(const AffineMatrix& global, Vec4d& scale)
{
    const double determinant = global.Determinant3x3();
    // Written as a negated test so that a NaN determinant refuses as well.
    if (!(determinant > kSingular || determinant < -kSingular))
        return false;
    const Vec4d r0 = global.Row(0), r1 = global.Row(1), r2 = global.Row(2);
    // Each row is one axis of the matrix, so the row lengths are the per-axis scales.
    const Vec4d s(r0.Norm3(), r1.Norm3(), r2.Norm3());
    if (!(s.x != 0.0 && s.y != 0.0 && s.z != 0.0))
        return false;
    // Cosines between the axes through the inverse lengths: an overflow gives infinity or NaN,
    // which refuses.
    const Vec4d inverse(1.0 / s.x, 1.0 / s.y, 1.0 / s.z);
    if (!(std::fabs(r0.Dot3(r1) * inverse.x * inverse.y) <= kShearTolerance &&
          std::fabs(r0.Dot3(r2) * inverse.x * inverse.z) <= kShearTolerance &&
          std::fabs(r1.Dot3(r2) * inverse.y * inverse.z) <= kShearTolerance))
        return false;
    // The x axis's x-y length over its full length is the cosine of its elevation out of the x-y
    // plane, and it must exceed the threshold. Example: an x axis of (0, 0, 3) gives 0 and
    // refuses.
    if (!(std::sqrt(r0.x * r0.x + r0.y * r0.y) * inverse.x > EulerGimbalThreshold()))
        return false;
    // Perpendicular axes leave the determinant no cancellation to lose its sign to: it says
    // whether they are mirrored.
    scale = determinant < 0.0 ? -s : s;
    return true;
}

bool RotationOfNonZeroAxes(const AffineMatrix& global, AffineMatrix& rotation)
{
    Vec4d rows[3];
    bool vanished[3];
    for (int i = 0; i < 3; ++i)
    {
        rows[i] = global.Row(i);
        // Only an exact zero length counts as vanished; a tiny non-zero axis is kept.
        vanished[i] = rows[i].Norm3() == 0.0;
    }
    // When no axis vanished, the function returns false and leaves rotation untouched.
    if (!vanished[0] && !vanished[1] && !vanished[2])
        return false;
    rotation.MakeIdentity();
    // Axis j is kept: the non-zero one after a vanished one (x, y, z cyclically), so that its
    // next is the other non-zero axis when only one vanished. previous = j x next keeps the
    // rotation proper.
    int j = 0;
    // Example with only y vanished: j = 0 is skipped because z, before it, did not vanish; j = 1
    // is skipped because it vanished; j = 2 stops, giving next = x and previous = y.
    while (j < 3 && (vanished[j] || !vanished[(j + 2) % 3]))
        ++j;
    if (j == 3)
        return true; // all three vanished
    const int next = (j + 1) % 3, previous = (j + 2) % 3;
    Vec4d along = rows[j];
    along.Unitize3();
    // The cross product is perpendicular to both kept axes and fills the vanished slot previous.
    // Parallel kept axes, or a vanished next, leave it zero and fall through to the fallback
    // below.
    Vec4d side = vanished[next] ? Vec4d() : along.Cross3(rows[next]);
    if (side.Norm3() == 0.0)
    {
        // Only the direction of axis j is known: take the unit axis least along it.
        Vec4d unit;
        // Picks the one of the two other unit axes with the smaller component along j, so the
        // cross product or projection stays far from zero.
        if (std::fabs(along[next]) <= std::fabs(along[previous]))
        {
            unit[next] = 1.0;
            side = along.Cross3(unit);
        }
        else
        {
            unit[previous] = 1.0;
            // Removes the unit axis's component along the unit vector along, which leaves a vector
            // perpendicular to it.
            side = unit - along * along[previous];
        }
    }
    side.Unitize3();
    // side and along are unit and perpendicular, so third is already unit; the row order gives
    // along x third = side, so the rotation stays proper.
    const Vec4d third = side.Cross3(along);
    rotation.SetRowVector(j, Vec4d(along.x, along.y, along.z, 0.0));
    rotation.SetRowVector(previous, Vec4d(side.x, side.y, side.z, 0.0));
    rotation.SetRowVector(next, Vec4d(third.x, third.y, third.z, 0.0));
    return true;
}

// --- Rotation part ---

RotationPrePost::RotationPrePost(const RotationPrePost& other)
    : flags_(other.flags_), order_(other.order_)
{
    // When the record cannot be copied, both flags are dropped so that no flag claims matrices
    // that are not there.
    if (other.matrices_)
    {
        matrices_ = KitNew<Matrices>(*other.matrices_);
        if (!matrices_)
            flags_ = 0;
    }
}

RotationPrePost& RotationPrePost::operator=(const RotationPrePost& other)
{
    if (this == &other)
        return *this;
    order_ = other.order_;
    // Cleared first so that a failed allocation below leaves no flag set; the order is taken over
    // either way.
    flags_ = 0;
    if (!other.matrices_)
    {
        // A source without a record has clear flags, so ours are dropped with the record and stay
        // clear.
        KitDelete(matrices_);
        matrices_ = nullptr;
        return *this;
    }
    // An existing record is reused and its matrices are overwritten in place.
    if (Matrices* own = OwnMatrices())
    {
        *own = *other.matrices_;
        flags_ = other.flags_;
    }
    return *this;
}

RotationPrePost::~RotationPrePost()
{
    KitDelete(matrices_);
}

RotationPrePost::Matrices* RotationPrePost::OwnMatrices()
{
    if (!matrices_)
        matrices_ = KitNew<Matrices>();
    return matrices_;
}

void RotationPrePost::WritePreRotation(const Vec4d& euler)
{
    WriteRotation(euler, kPre, &Matrices::pre, &Matrices::preInverse);
}

void RotationPrePost::WritePostRotation(const Vec4d& euler)
{
    WriteRotation(euler, kPost, &Matrices::post, &Matrices::postInverse);
}

void RotationPrePost::WriteRotation(const Vec4d& euler, uint8_t flag,
                                    AffineMatrix Matrices::*rotation,
                                    AffineMatrix Matrices::*inverse)
{
    const bool present = HasNonZeroXYZ(euler);
    // A zero triple with no record needs no matrices, so clearing the flag is enough and no record
    // is made for it.
    if (!present && !matrices_)
    {
        flags_ = uint8_t(flags_ & ~flag);
        return;
    }
    Matrices* matrices = OwnMatrices();
    if (!matrices)
        return;
    // A zero triple over an existing record still rewrites both matrices, but its cleared flag
    // makes evaluation skip them.
    flags_ = present ? uint8_t(flags_ | flag) : uint8_t(flags_ & ~flag);
    (matrices->*rotation).SetRotationEulerXYZ(euler);
    // Both inverses are filled here, because EulerFromMatrix reads preInverse while
    // MatrixFromEuler reads postInverse.
    matrices->*inverse = (matrices->*rotation).Inverted();
}

void RotationPrePost::WriteRotationOrder(int32_t order)
{
    order_ = EulerOrderMath::Clamp(order);
}

void RotationPrePost::MatrixFromEuler(AffineMatrix& out, const Vec4d& euler) const
{
    EulerOrderMath::MatrixFromEuler(order_, out, euler);
    // With A * B applying B first, Post^-1 applies first, then the ordered rotation, then Pre.
    if (HasPreRotation())
        out = matrices_->pre * out;
    if (HasPostRotation())
        out = out * matrices_->postInverse;
}

Vec4d RotationPrePost::EulerFromMatrix(const AffineMatrix& m) const
{
    AffineMatrix p = m;
    // Undoes Pre and Post^-1 so that the order's own extraction sees the bare ordered rotation.
    if (HasPreRotation())
        p = matrices_->preInverse * p;
    if (HasPostRotation())
        p = p * matrices_->post;
    return EulerOrderMath::EulerFromMatrix(order_, p);
}

// --- Transform record ---

void NodeTransformData::WriteInheritType(int32_t type)
{
    // Example: 1 and 2 are kept, while 3 or -1 become RrSs.
    inheritType_ = type == kInheritRSrs || type == kInheritRrs ? InheritType(type) : kInheritRrSs;
}

void NodeTransformData::Store(Vec4d& slot, const Vec4d& v, uint8_t bit)
{
    slot = v;
    // A NaN component sets the bit, so the NaN reaches the pivot sum instead of being skipped.
    presence_ = HasNonZeroXYZ(v) ? uint8_t(presence_ | bit) : uint8_t(presence_ & ~bit);
}

void NodeTransformData::RotationMatrixFromEuler(AffineMatrix& out, const Vec4d& euler,
                                                bool force) const
{
    if (UsesOrderedRotation(force))
        rotation_.MatrixFromEuler(out, euler);
    else
        out.SetRotationEulerXYZ(euler);
}

Vec4d NodeTransformData::EulerFromRotationMatrix(const AffineMatrix& m, bool force) const
{
    // This must take the same branch as RotationMatrixFromEuler for the same force, or a round
    // trip would change the angles.
    return UsesOrderedRotation(force) ? rotation_.EulerFromMatrix(m) : m.ExtractEulerXYZ();
}

Vec4d NodeTransformData::PresentPivotTerms(const AffineMatrix& rotation,
                                           const Vec4d& scaling) const
{
    Vec4d v;
    // Example: scaling (2, 1, 1) with a scaling pivot of (1, 0, 0) starts v at (-1, 0, 0), the
    // shift that keeps the pivot fixed under the scaling.
    if (HasScalingPivot())
        v = Vec4d((1.0 - scaling.x) * scalingPivot_.x, (1.0 - scaling.y) * scalingPivot_.y,
                  (1.0 - scaling.z) * scalingPivot_.z, 0.0);
    if (HasScalingOffset())
        v += scalingOffset_;
    if (HasRotationPivot())
    {
        // Rotates about the rotation pivot: the pivot is moved to the origin, the rotation
        // applied, and the pivot moved back.
        v -= rotationPivot_;
        v = rotation.TransformPoint(v);
        v = rotationPivot_ + v;
    }
    else if (HasScalingPivot() || HasScalingOffset())
    {
        v = rotation.TransformPoint(v);
    }
    if (HasRotationOffset())
        v += rotationOffset_;
    return v;
}

AffineMatrix NodeTransformData::GlobalScaleShear(const AffineMatrix& parentScaleShear,
                                                 const AffineMatrix& localScaling,
                                                 const AffineMatrix& localRotation,
                                                 const Vec4d& parentLocalScaling) const
{
    AffineMatrix ps = parentScaleShear;
    AffineMatrix ls = localScaling;
    AffineMatrix lr = localRotation;
    // The translations are cleared on copies so that only the 3x3 parts combine, and the caller's
    // matrices stay as they were.
    ps.SetTRow(Vec4d());
    ls.SetTRow(Vec4d());
    lr.SetTRow(Vec4d());
    switch (inheritType_)
    {
    case kInheritRrSs:
        return ps * ls;
    case kInheritRSrs:
        // RSrs conjugates the parent's scale and shear by the local rotation, which takes them in
        // the child's rotated frame, before the local scaling.
        return lr.Inverted() * ps * lr * ls;
    case kInheritRrs:
    default:
    {
        AffineMatrix parentScaling;
        parentScaling.ReplaceScaling(parentLocalScaling);
        // Rrs divides the parent's own local scaling out of its scale and shear before the same
        // conjugation. Example: a parent diag(6) made of its own 3 over an inherited 2 leaves
        // diag(2).
        return ((lr.Inverted() * (ps * parentScaling.Inverted())) * lr) * ls;
    }
    }
}

AffineMatrix NodeTransformData::ComposeGlobal(const Vec4d& translation,
                                              const AffineMatrix& globalRotation,
                                              const AffineMatrix& globalScaleShear) const
{
    AffineMatrix out;
    if (inheritType_ == kInheritRrSs)
    {
        out = globalRotation;
        out.SetTRow(translation);
    }
    else
    {
        out.SetTRow(translation);
        out *= globalRotation;
    }
    // Multiplied on last, so with A * B applying B first, the scale and shear apply before the
    // rotation and the translation.
    out *= globalScaleShear;
    return out;
}

void NodeTransformData::ComposeUnderShearFree(const AffineMatrix* parentGlobal,
                                              const Vec4d& parentScale,
                                              const Vec4d& parentLocalScaling,
                                              const AffineMatrix& localRotation,
                                              const Vec4d& localScaling, const Vec4d& pivoted,
                                              AffineMatrix& global, AffineMatrix& local) const
{
    // RrSs scales the rows by the parent's scale too and the columns by its inverse (the
    // parent's scale taken in the parent's frame); RSrs leaves the columns; Rrs divides them
    // by the parent's own local scaling.
    Vec4d rows = localScaling;
    // Example under RrSs: a parent scale of (2, 2, 2) with local scaling (3, 1, 1) gives rows (6,
    // 2, 2) and columns (0.5, 0.5, 0.5).
    Vec4d columns(1.0, 1.0, 1.0);
    if (parentGlobal)
    {
        if (inheritType_ == kInheritRrSs)
        {
            rows = rows * parentScale;
            // A parentScale from ShearFreeScale has no zero component, so this division needs no
            // guard.
            columns = Vec4d(1.0 / parentScale.x, 1.0 / parentScale.y, 1.0 / parentScale.z);
        }
        else if (inheritType_ == kInheritRrs)
        {
            // The parent's local scaling may be singular, and InvertedScaling then leaves the
            // columns at 1.
            columns = InvertedScaling(parentLocalScaling);
        }
    }
    double l[3][3];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            l[i][k] = localRotation.Element(i, k) * columns[k] * rows[i];
    for (int i = 0; i < 3; ++i)
        local.SetRowVector(i, Vec4d(l[i][0], l[i][1], l[i][2], 0.0));
    local.SetRowVector(3, Vec4d(pivoted.x, pivoted.y, pivoted.z, 1.0));
    if (!parentGlobal)
    {
        // With no parent, the global matrix equals the local one, translation row included.
        global = local;
        return;
    }
    const AffineMatrix& p = *parentGlobal;
    double g[4][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            g[i][j] = l[i][0] * p.Element(0, j) + l[i][1] * p.Element(1, j) +
                      l[i][2] * p.Element(2, j);
    for (int j = 0; j < 3; ++j)
        g[3][j] = pivoted.x * p.Element(0, j) + pivoted.y * p.Element(1, j) +
                  pivoted.z * p.Element(2, j) + p.Element(3, j);
    for (int i = 0; i < 3; ++i)
        global.SetRowVector(i, Vec4d(g[i][0], g[i][1], g[i][2], 0.0));
    global.SetRowVector(3, Vec4d(g[3][0], g[3][1], g[3][2], 1.0));
}

} // namespace kit
