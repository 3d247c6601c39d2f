// "Unroll Filter" on the three Euler curves X, Y, Z of a rotation: each key's angles become the
// equivalent triple (whole turns added, or the alternative solution) nearest the previous key's,
// so that interpolation does not turn the long way. The curves are synchronised first; keys
// after the span stay continuous with the unrolled ones.
#pragma once

#include "animation/CurveFilter.h"

#include <cstdint>

namespace kit
{

class CurveFilterUnroll : public CurveFilter
{
public:
    CurveFilterUnroll() { Reset(); }

    const char* DisplayName() const override { return "Unroll Filter"; }
    bool IsUsefulForCurve(FbxAnimCurve* curve) override;
    // Three curves are wanted ("Unknown error" otherwise).
    bool IsUsefulForCurves(FbxAnimCurve** curves, int count, KitStatus* status) override;
    // A rotation node (layer type 2) with three curves.
    bool IsUsefulForNode(FbxAnimCurveNode* node, KitStatus* status) override;
    bool IsUsefulForObject(FbxObject* object, FbxAnimStack* stack, KitStatus* status) override;
    bool IsUsefulForStack(FbxAnimStack* stack, KitStatus* status) override;
    bool RunOnCurve(FbxAnimCurve* curve, KitStatus* status) override;
    // The unroll of X, Y and Z.
    bool RunOnCurves(FbxAnimCurve** curves, int count, KitStatus* status) override;
    // The node checks, then the unroll of its three curves (their own messages stay inside).
    bool RunOnNode(FbxAnimCurveNode* node, KitStatus* status) override;
    bool RunOnObject(FbxObject* object, FbxAnimStack* stack, KitStatus* status) override;
    bool RunOnStack(FbxAnimStack* stack, KitStatus* status) override;
    void Reset() override;

    double Quality() const { return quality_; }
    void SetQuality(double quality) { quality_ = quality; }
    bool PathTest() const { return pathTest_; }
    void SetPathTest(bool on) { pathTest_ = on; }
    bool ResetFlippedTangents() const { return resetFlippedTangents_; }
    void SetResetFlippedTangents(bool on) { resetFlippedTangents_ = on; }
    void SetRotationOrder(int32_t order) { rotationOrder_ = order; }

private:
    // The checks of the node forms; the node's three curves on success.
    bool CheckNode(FbxAnimCurveNode* node, KitStatus* status, bool run, FbxAnimCurve* curves[3]);
    // Pastes the unrolled keys back, the keys after the span moved to stay continuous.
    void WriteBack(FbxAnimCurve** curves, FbxAnimCurve* const unrolled[3]);

    double quality_ = 0.25;
    bool pathTest_ = false;
    bool resetFlippedTangents_ = false;
    int32_t rotationOrder_ = 0;
    // The layer type of the curve node last examined (2: Euler rotation).
    int32_t layerType_ = 0;
};

} // namespace kit
