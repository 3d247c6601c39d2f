// "ScaleCompensate": divides a child's scaling curve by its parent's, the child resampled at the
// import sampling rate first, so that the child's scale does not inherit its parent's.
#pragma once

#include "animation/CurveFilter.h"

namespace kit
{

class CurveFilterScaleCompensate : public CurveFilter
{
public:
    const char* DisplayName() const override { return "ScaleCompensate"; }
    // "This filter only works on 2 curves".
    bool RunOnCurve(FbxAnimCurve* curve, KitStatus* status) override;

    // curves[0] the child's scaling channel, curves[1] the parent's; samplingRate the keys per
    // second ("Import|IncludeGrp|Animation|SamplingPanel|CurveFilterSamplingRate" of the
    // caller's settings, 30 by default). A parent value within 1e-6 of 0 divides by 1e-6.
    bool Run(FbxAnimCurve** curves, int count, double samplingRate, KitStatus* status);
};

} // namespace kit
