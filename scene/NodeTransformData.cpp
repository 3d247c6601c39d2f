#include "scene/NodeTransformData.h"

#include "scene/EulerOrderMath.h"

namespace kit
{

bool HasNonZeroXYZ(const Vec4d& v)
{
    return v.x != 0.0 || v.y != 0.0 || v.z != 0.0;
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

Vec4d NodeTransformData::PivotTerms(const AffineMatrix& rotation, const AffineMatrix& scaling) const
{
    Vec4d v;
    if (HasScalingPivot())
        v = Vec4d((1.0 - scaling.Element(0, 0)) * scalingPivot_.x,
                  (1.0 - scaling.Element(1, 1)) * scalingPivot_.y,
                  (1.0 - scaling.Element(2, 2)) * scalingPivot_.z, 0.0);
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

} // namespace kit
