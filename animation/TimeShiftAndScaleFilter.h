// "TimeShiftAndScaleFilter": moves every key of a curve by a time offset and, with a scale
// above 0 other than 1, scales the key times (in seconds). The span is not consulted. Times
// stay inside the kit's range: a shift past its ends holds there. The legacy readers move the
// curves of their takes with it.
#pragma once

#include "animation/CurveFilter.h"

namespace kit
{

class TimeShiftAndScaleFilter : public CurveFilter
{
public:
    TimeShiftAndScaleFilter() { Reset(); }

    const char* DisplayName() const override { return "TimeShiftAndScaleFilter"; }
    bool RunOnCurve(FbxAnimCurve* curve, KitStatus* status) override;
    // The collecting forms report nothing: the caller's status is not used.
    bool RunOnCurves(FbxAnimCurve** curves, int count, KitStatus* status) override;
    bool RunOnNode(FbxAnimCurveNode* node, KitStatus* status) override;
    bool RunOnObject(FbxObject* object, FbxAnimStack* stack, KitStatus* status) override;
    bool RunOnStack(FbxAnimStack* stack, KitStatus* status) override;
    // Offset 0 and scale 1; the span stays.
    void Reset() override;

    TimeValue TimeOffset() const { return timeOffset_; }
    void SetTimeOffset(TimeValue offset) { timeOffset_ = offset; }
    double TimeScale() const { return timeScale_; }
    void SetTimeScale(double scale) { timeScale_ = scale; }

private:
    TimeValue timeOffset_;
    double timeScale_ = 1.0;
};

} // namespace kit
