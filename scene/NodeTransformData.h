// What evaluating a node's transform needs of its pivot set 0 and its limits, kept ready to
// use: presence bits for the pivot and offset terms, the pre- and post-rotation matrices
// (built when written), the rotation order, the three limits and the inherit type. The
// operations build the local rotation matrix, the pivoted translation, the scale and shear a
// child inherits and the global matrix, in the order the evaluator calls them. Row vectors,
// A * B applies B first, angles in degrees.
#pragma once

#include "foundation/AffineMatrix.h"
#include "scene/TransformLimit.h"

#include <cstdint>

namespace kit
{

// How a node inherits its parent's transform ("InheritType").
enum InheritType : int32_t
{
    kInheritRrSs = 0, // parent rotation and scaling, then the child's
    kInheritRSrs = 1, // the parent's scaling is applied in the child's rotated frame
    kInheritRrs = 2,  // the parent's own local scaling is not inherited
};

// The lengths of the global matrix's axes, all three negated when they are mirrored (as
// AffineMatrix::Scaling gives them), when its axes are perpendicular to rounding: then the axes
// divided by them are its rotation and their diagonal its scale and shear. False for sheared
// or degenerate axes and near the Euler gimbal lock, whose extraction drops an angle: those
// split through Euler angles, and results must not depend on the way taken. So do axes that
// general inversion takes for singular.
bool ShearFreeScale(const AffineMatrix& global, Vec4d& scale);

// The rotation of a global matrix with an axis of zero length (a node scaled to nothing on it),
// which has no Euler angles: the directions of its non-zero axes, completed by cross products
// to a proper rotation (an orthonormal completion of its own when two or three axes vanish;
// the identity's axes where those are the global ones). The rotation's inverse times the
// global matrix then keeps the zeros as its scale. False when no axis has zero length.
bool RotationOfNonZeroAxes(const AffineMatrix& global, AffineMatrix& rotation);

// The rotation part: pre- and post-rotation around the ordered rotation. Most nodes have
// neither, so their four matrices live in a record of their own, made when a non-zero pre- or
// post-rotation is first written and copied with the rotation part.
class RotationPrePost
{
public:
    RotationPrePost() = default;
    RotationPrePost(const RotationPrePost& other);
    RotationPrePost& operator=(const RotationPrePost& other);
    ~RotationPrePost();

    bool HasPreRotation() const { return (flags_ & kPre) != 0; }
    bool HasPostRotation() const { return (flags_ & kPost) != 0; }
    // Each stores the Euler XYZ matrix of the triple and whether it is non-zero. A non-zero
    // triple for which no record can be had (memory ran out) leaves the rotation part as it was.
    void WritePreRotation(const Vec4d& euler);
    void WritePostRotation(const Vec4d& euler);

    int32_t RotationOrder() const { return order_; }
    // Stores EulerOrderMath::Clamp of the order.
    void WriteRotationOrder(int32_t order);

    // Pre * R(order, euler) * Post^-1, each factor only when present.
    void MatrixFromEuler(AffineMatrix& out, const Vec4d& euler) const;
    // The inverse: the triple of the order from Pre^-1 * m * Post.
    Vec4d EulerFromMatrix(const AffineMatrix& m) const;

private:
    static constexpr uint8_t kPre = 0x1;
    static constexpr uint8_t kPost = 0x2;

    struct Matrices
    {
        AffineMatrix pre;
        AffineMatrix post;
        // Kept with post, so that evaluation inverts nothing.
        AffineMatrix postInverse;
        AffineMatrix preInverse;
    };
    // The record, made when missing; null when memory runs out.
    Matrices* OwnMatrices();
    // Pre- or post-rotation: its flag, its matrix and that matrix's inverse in the record.
    void WriteRotation(const Vec4d& euler, uint8_t flag, AffineMatrix Matrices::*rotation,
                       AffineMatrix Matrices::*inverse);

    Matrices* matrices_ = nullptr; // null while neither rotation was ever non-zero
    uint8_t flags_ = 0;
    int32_t order_ = 0;
};

class NodeTransformData
{
public:
    // Values outside 0 .. 2 are stored as 0 (RrSs), so the compositions always write their
    // output.
    void WriteInheritType(int32_t type);
    InheritType InheritTypeOf() const { return inheritType_; }

    TransformLimit& TranslationLimits() { return translationLimits_; }
    TransformLimit& RotationLimits() { return rotationLimits_; }
    TransformLimit& ScalingLimits() { return scalingLimits_; }
    const TransformLimit& TranslationLimits() const { return translationLimits_; }
    const TransformLimit& RotationLimits() const { return rotationLimits_; }
    const TransformLimit& ScalingLimits() const { return scalingLimits_; }

    int32_t RotationOrder() const { return rotation_.RotationOrder(); }
    void WriteRotationOrder(int32_t order) { rotation_.WriteRotationOrder(order); }

    // Each stores the vector and sets its presence bit when x, y or z is not 0 (NaN counts as
    // not 0), else clears it.
    void WriteRotationOffset(const Vec4d& v) { Store(rotationOffset_, v, kRotationOffset); }
    void WriteRotationPivot(const Vec4d& v) { Store(rotationPivot_, v, kRotationPivot); }
    void WriteScalingOffset(const Vec4d& v) { Store(scalingOffset_, v, kScalingOffset); }
    void WriteScalingPivot(const Vec4d& v) { Store(scalingPivot_, v, kScalingPivot); }
    bool HasRotationOffset() const { return (presence_ & kRotationOffset) != 0; }
    bool HasRotationPivot() const { return (presence_ & kRotationPivot) != 0; }
    bool HasScalingOffset() const { return (presence_ & kScalingOffset) != 0; }
    bool HasScalingPivot() const { return (presence_ & kScalingPivot) != 0; }
    const Vec4d& RotationOffset() const { return rotationOffset_; }
    const Vec4d& RotationPivot() const { return rotationPivot_; }
    const Vec4d& ScalingOffset() const { return scalingOffset_; }
    const Vec4d& ScalingPivot() const { return scalingPivot_; }

    void WritePreRotation(const Vec4d& euler) { rotation_.WritePreRotation(euler); }
    void WritePostRotation(const Vec4d& euler) { rotation_.WritePostRotation(euler); }
    const RotationPrePost& Rotation() const { return rotation_; }

    void WriteRotationSpaceForLimitOnly(bool on) { limitOnly_ = on; }
    bool RotationSpaceForLimitOnlyOf() const { return limitOnly_; }

    // The local rotation matrix of the triple: with the rotation limits active and (not
    // limit-only, or forced), order, pre- and post-rotation apply; otherwise the plain XYZ
    // matrix is written into out (pass an identity).
    void RotationMatrixFromEuler(AffineMatrix& out, const Vec4d& euler, bool force) const;
    Vec4d EulerFromRotationMatrix(const AffineMatrix& m, bool force) const;

    // Roff + Rp + R * (-Rp + Soff + Sp - S * Sp), each term only when present; S holds the
    // local scaling on its diagonal.
    Vec4d PivotTerms(const AffineMatrix& rotation, const AffineMatrix& scaling) const
    {
        return PivotTerms(rotation, Vec4d(scaling.Element(0, 0), scaling.Element(1, 1),
                                          scaling.Element(2, 2)));
    }
    // The same with the local scaling as a vector.
    Vec4d PivotTerms(const AffineMatrix& rotation, const Vec4d& scaling) const
    {
        return presence_ == 0 ? Vec4d() : PresentPivotTerms(rotation, scaling);
    }
    Vec4d PivotedTranslation(const Vec4d& t, const AffineMatrix& rotation,
                             const AffineMatrix& scaling) const
    {
        return t + PivotTerms(rotation, scaling);
    }
    // Turns a wanted translation back into a "Lcl Translation" value.
    Vec4d TranslationFromPivoted(const Vec4d& t, const AffineMatrix& rotation,
                                 const AffineMatrix& scaling) const
    {
        return t - PivotTerms(rotation, scaling);
    }

    // The scale and shear of the global transform from the parent's (translations ignored).
    AffineMatrix GlobalScaleShear(const AffineMatrix& parentScaleShear,
                                  const AffineMatrix& localScaling,
                                  const AffineMatrix& localRotation,
                                  const Vec4d& parentLocalScaling) const;
    AffineMatrix ComposeGlobal(const Vec4d& translation, const AffineMatrix& globalRotation,
                               const AffineMatrix& globalScaleShear) const;

    // What GlobalScaleShear and ComposeGlobal give, and the local matrix (the parent's inverse
    // times the global one), when the parent's global matrix is free of shear, with the scale
    // ShearFreeScale gives (parentGlobal null: no parent, the global matrix is the local one).
    // The parent's rotation cancels from the local matrix, which is the local rotation with its
    // rows and columns scaled as the inherit type says; the global matrix is the parent's
    // times it. pivoted: the local translation with the pivot terms.
    void ComposeUnderShearFree(const AffineMatrix* parentGlobal, const Vec4d& parentScale,
                               const Vec4d& parentLocalScaling, const AffineMatrix& localRotation,
                               const Vec4d& localScaling, const Vec4d& pivoted,
                               AffineMatrix& global, AffineMatrix& local) const;

    // Asks for what every evaluation reads (presence bits, limit-only flag, inherit type, the
    // rotation limits' switch) to be fetched ahead.
    void PrefetchEvaluatedFields() const
    {
        __builtin_prefetch(&presence_);
        __builtin_prefetch(&rotationLimits_);
    }

private:
    static constexpr uint8_t kRotationOffset = 0x1;
    static constexpr uint8_t kRotationPivot = 0x2;
    static constexpr uint8_t kScalingOffset = 0x4;
    static constexpr uint8_t kScalingPivot = 0x8;
    void Store(Vec4d& slot, const Vec4d& v, uint8_t bit);
    Vec4d PresentPivotTerms(const AffineMatrix& rotation, const Vec4d& scaling) const;
    bool UsesOrderedRotation(bool force) const
    {
        return rotationLimits_.IsActive() && (!limitOnly_ || force);
    }

    // What every evaluation reads comes first, within a few bytes (PrefetchEvaluatedFields).
    uint8_t presence_ = 0;
    bool limitOnly_ = false;
    InheritType inheritType_ = kInheritRrSs;
    TransformLimit rotationLimits_;
    Vec4d rotationOffset_;
    Vec4d rotationPivot_;
    Vec4d scalingOffset_;
    Vec4d scalingPivot_;
    TransformLimit translationLimits_;
    TransformLimit scalingLimits_;
    RotationPrePost rotation_;
};

// True when x, y or z is not 0 (a NaN is not 0).
bool HasNonZeroXYZ(const Vec4d& v);

} // namespace kit
