// "FCurve Matrix Converter": re-expresses a node's translation, rotation and scaling curves
// under other pivot matrices and another Euler rotation order, so that the node's local
// transform stays the same at every sampled time. The nine curves are sampled at the period,
// each sample composed with the source set and taken apart with the destination set; then the
// rotation is unrolled and resampled and constant keys are reduced, when asked. A period below
// one tick, or one that would make more samples than a curve holds, is refused.
#pragma once

#include "animation/CurveFilter.h"
#include "animation/MatrixSet.h"
#include "foundation/Vec4d.h"
#include "scene/TransformLimit.h"

#include <cstdint>

namespace kit
{

class CurveFilterMatrixConverter : public CurveFilter
{
public:
    CurveFilterMatrixConverter() { Reset(); }

    const char* DisplayName() const override { return "FCurve Matrix Converter"; }
    bool IsUsefulForCurve(FbxAnimCurve* curve) override;
    bool IsUsefulForObject(FbxObject* object, FbxAnimStack* stack, KitStatus* status) override;
    bool IsUsefulForStack(FbxAnimStack* stack, KitStatus* status) override;
    bool RunOnCurve(FbxAnimCurve* curve, KitStatus* status) override;
    // Nine curves Tx, Ty, Tz, Rx, Ry, Rz, Sx, Sy, Sz ("9 curves required"), static values
    // (0, 0, 0), (0, 0, 0), (1, 1, 1).
    bool RunOnCurves(FbxAnimCurve** curves, int count, KitStatus* status) override;
    bool RunOnObject(FbxObject* object, FbxAnimStack* stack, KitStatus* status) override;
    bool RunOnStack(FbxAnimStack* stack, KitStatus* status) override;
    // Flags back to their defaults, both sets counted as identity, the infinite span; matrices,
    // orders and period stay.
    void Reset() override;

    // True when the three nodes are given.
    bool HasThreeNodes(FbxAnimCurveNode* const nodes[3], KitStatus* status);
    // The conversion of the T, R and S curve nodes (curves made on channels without one, the
    // static channel values converted too, curves left without keys removed).
    bool Run(FbxAnimCurveNode* const nodes[3], KitStatus* status);
    // The conversion of nine curves; values holds T, R and S (nine doubles), converted in
    // place.
    bool ConvertCurves(FbxAnimCurve* const curves[9], double values[9], KitStatus* status);

    void StoreSourceMatrix(int slot, const AffineMatrix& matrix) { source_.Store(slot, matrix); }
    const AffineMatrix& SourceMatrix(int slot) const { return source_.At(slot); }
    void StoreDestinationMatrix(int slot, const AffineMatrix& matrix)
    {
        destination_.Store(slot, matrix);
    }
    const AffineMatrix& DestinationMatrix(int slot) const { return destination_.At(slot); }
    TimeValue SamplePeriod() const { return period_; }
    void SetSamplePeriod(TimeValue period) { period_ = period; }
    bool SnapToPeriod() const { return snapToPeriod_; }
    void SetSnapToPeriod(bool on) { snapToPeriod_ = on; }
    bool UnrollPass() const { return unrollPass_; }
    void EnableUnrollPass(bool on) { unrollPass_ = on; }
    bool KeyReductionPass() const { return keyReductionPass_; }
    void EnableKeyReductionPass(bool on) { keyReductionPass_ = on; }
    bool LastKeyAtStopTime() const { return lastKeyAtStop_; }
    void SetLastKeyAtStopTime(bool on) { lastKeyAtStop_ = on; }
    // Whether the pivots moved the translation (the caller reads it after the run).
    bool GetClearNodeProperty() const { return translationAffected_; }
    void SetClearNodeProperty(bool on) { translationAffected_ = on; }
    // Orders outside 0 .. 5 become 0.
    void SetInputRotationOrder(int32_t order);
    void SetOutputRotationOrder(int32_t order);
    bool AlwaysRun() const { return alwaysRun_; }
    void SetAlwaysRun(bool on) { alwaysRun_ = on; }
    void CopyTranslationLimits(const TransformLimit& limit) { translationLimits_ = limit; }
    void CopyRotationLimits(const TransformLimit& limit) { rotationLimits_ = limit; }
    void CopyScalingLimits(const TransformLimit& limit) { scalingLimits_ = limit; }

private:
    // The source transform of T, R (Euler in the source order) and S.
    AffineMatrix Compose(Vec4d t, Vec4d r, Vec4d s);
    // S, R (in the destination order) and T of a transform under the destination set.
    void Decompose(const AffineMatrix& m, Vec4d& s, Vec4d& r, Vec4d& t) const;
    // Nine values (T, R, S) of the source set rewritten as those of the destination set.
    void Convert(double values[9]);
    // The source matrix of a slot when it is not the identity, else null.
    const AffineMatrix* SourceUsed(int slot) const;
    const AffineMatrix* DestinationUsed(int slot) const;

    MatrixSet source_;
    MatrixSet destination_;
    TimeValue period_;
    bool snapToPeriod_ = true;
    bool unrollPass_ = true;
    bool keyReductionPass_ = true;
    int32_t sourceOrder_ = 0;
    int32_t destinationOrder_ = 0;
    bool lastKeyAtStop_ = true;
    bool translationAffected_ = true;
    bool alwaysRun_ = false;
    TransformLimit translationLimits_;
    TransformLimit rotationLimits_;
    TransformLimit scalingLimits_;
    FbxAnimCurveNode* quaternionNode_ = nullptr;
};

} // namespace kit
