#include "scene/NodeTransformData.h"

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

bool SplitShearFree(const AffineMatrix& global, ShearFreeFrame& frame)
{
    if (global.IsSingular())
        return false;
    const Vec4d s = global.Scaling();
    Vec4d* axes = frame.axes;
    for (int i = 0; i < 3; ++i)
    {
        if (!(s[i] != 0.0))
            return false;
        axes[i] = global.Row(i) / s[i];
    }
    if (!(std::fabs(axes[0].Dot3(axes[1])) <= kShearTolerance &&
          std::fabs(axes[0].Dot3(axes[2])) <= kShearTolerance &&
          std::fabs(axes[1].Dot3(axes[2])) <= kShearTolerance))
        return false;
    if (!(std::sqrt(axes[0].x * axes[0].x + axes[0].y * axes[0].y) > EulerGimbalThreshold()))
        return false;
    frame.scale = s;
    return true;
}

// --- Rotation part ---

void RotationPrePost::WritePreRotation(const Vec4d& euler)
{
    flags_ = HasNonZeroXYZ(euler) ? uint8_t(flags_ | kPre) : uint8_t(flags_ & ~kPre);
    pre_.SetRotationEulerXYZ(euler);
    preInverse_ = pre_.Inverted();
}

void RotationPrePost::WritePostRotation(const Vec4d& euler)
{
    flags_ = HasNonZeroXYZ(euler) ? uint8_t(flags_ | kPost) : uint8_t(flags_ & ~kPost);
    post_.SetRotationEulerXYZ(euler);
    postInverse_ = post_.Inverted();
}

void RotationPrePost::WriteRotationOrder(int32_t order)
{
    order_ = EulerOrderMath::Clamp(order);
}

void RotationPrePost::MatrixFromEuler(AffineMatrix& out, const Vec4d& euler) const
{
    EulerOrderMath::MatrixFromEuler(order_, out, euler);
    if (HasPreRotation())
        out = pre_ * out;
    if (HasPostRotation())
        out = out * postInverse_;
}

Vec4d RotationPrePost::EulerFromMatrix(const AffineMatrix& m) const
{
    AffineMatrix p = m;
    if (HasPreRotation())
        p = preInverse_ * p;
    if (HasPostRotation())
        p = p * post_;
    return EulerOrderMath::EulerFromMatrix(order_, p);
}

// --- Transform record ---

void NodeTransformData::WriteInheritType(int32_t type)
{
    inheritType_ = type == kInheritRSrs || type == kInheritRrs ? InheritType(type) : kInheritRrSs;
}

void NodeTransformData::Store(Vec4d& slot, const Vec4d& v, uint8_t bit)
{
    slot = v;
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
    return UsesOrderedRotation(force) ? rotation_.EulerFromMatrix(m) : m.ExtractEulerXYZ();
}

Vec4d NodeTransformData::PivotTerms(const AffineMatrix& rotation, const Vec4d& scaling) const
{
    Vec4d v;
    if (HasScalingPivot())
        v = Vec4d((1.0 - scaling.x) * scalingPivot_.x, (1.0 - scaling.y) * scalingPivot_.y,
                  (1.0 - scaling.z) * scalingPivot_.z, 0.0);
    if (HasScalingOffset())
        v += scalingOffset_;
    if (HasRotationPivot())
    {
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
    ps.SetTRow(Vec4d());
    ls.SetTRow(Vec4d());
    lr.SetTRow(Vec4d());
    switch (inheritType_)
    {
    case kInheritRrSs:
        return ps * ls;
    case kInheritRSrs:
        return lr.Inverted() * ps * lr * ls;
    case kInheritRrs:
    default:
    {
        AffineMatrix parentScaling;
        parentScaling.ReplaceScaling(parentLocalScaling);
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
    out *= globalScaleShear;
    return out;
}

void NodeTransformData::ComposeUnderShearFree(const ShearFreeFrame* parent,
                                              const Vec4d& parentLocalScaling,
                                              const AffineMatrix& localRotation,
                                              const Vec4d& localScaling,
                                              const Vec4d& globalTranslation,
                                              const Vec4d& localTranslation, AffineMatrix& global,
                                              AffineMatrix& local) const
{
    // The global matrix is m times the parent's rotation, where m is the local rotation with
    // its rows scaled by the local scaling (for RrSs times the parent's) and its columns by
    // what the parent passes on in the child's frame (RSrs: its scaling; Rrs: that without
    // its own local scaling).
    Vec4d rows = localScaling;
    Vec4d columns(1.0, 1.0, 1.0);
    if (parent)
    {
        if (inheritType_ == kInheritRrSs)
            rows = rows * parent->scale;
        else if (inheritType_ == kInheritRSrs)
            columns = parent->scale;
        else
            columns = parent->scale * InvertedScaling(parentLocalScaling);
    }
    const auto rowOfM = [&](int i) {
        const Vec4d r = localRotation.Row(i) * columns * rows[i];
        return Vec4d(r.x, r.y, r.z, 0.0);
    };
    const Vec4d m0 = rowOfM(0);
    const Vec4d m1 = rowOfM(1);
    const Vec4d m2 = rowOfM(2);
    const Vec4d t(globalTranslation.x, globalTranslation.y, globalTranslation.z, 1.0);
    if (!parent)
    {
        global.SetRowVector(0, m0);
        global.SetRowVector(1, m1);
        global.SetRowVector(2, m2);
        global.SetRowVector(3, t);
        local = global;
        return;
    }
    const Vec4d& a0 = parent->axes[0];
    const Vec4d& a1 = parent->axes[1];
    const Vec4d& a2 = parent->axes[2];
    const Vec4d g0 = a0 * m0.x + a1 * m0.y + a2 * m0.z;
    const Vec4d g1 = a0 * m1.x + a1 * m1.y + a2 * m1.z;
    const Vec4d g2 = a0 * m2.x + a1 * m2.y + a2 * m2.z;
    // The parent's inverse is its transposed rotation divided by its scale: the rotation
    // cancels, leaving m's columns divided by the scale.
    const Vec4d& s = parent->scale;
    const Vec4d unscale(1.0 / s.x, 1.0 / s.y, 1.0 / s.z, 0.0);
    const Vec4d l0 = m0 * unscale;
    const Vec4d l1 = m1 * unscale;
    const Vec4d l2 = m2 * unscale;
    global.SetRowVector(0, g0);
    global.SetRowVector(1, g1);
    global.SetRowVector(2, g2);
    global.SetRowVector(3, t);
    local.SetRowVector(0, l0);
    local.SetRowVector(1, l1);
    local.SetRowVector(2, l2);
    local.SetRowVector(3, Vec4d(localTranslation.x, localTranslation.y, localTranslation.z, 1.0));
}

} // namespace kit
