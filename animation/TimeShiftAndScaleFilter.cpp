/*
 * Moves each key of a curve by the time offset, then, with a scale above 0 other than 1,
 * multiplies its time in seconds by the scale; the collecting forms hand over to CurveFilter's
 * own.
 */
#include "animation/TimeShiftAndScaleFilter.h"

#include "animation/AnimKeyCurve.h"
#include "animation/FbxAnimCurve.h"
#include "animation/KeyTimeMath.h"

namespace kit
{

void TimeShiftAndScaleFilter::Reset()
{
    timeOffset_ = TimeValue(0);
    timeScale_ = 1.0;
}

bool TimeShiftAndScaleFilter::RunOnCurve(FbxAnimCurve* curve, KitStatus* status)
{
    ResetStatus(status);
    const bool scale = timeScale_ > 0.0 && timeScale_ != 1.0;
    // With offset 0 and no usable scale (0, negative or 1), no key would move, so the call reports
    // failure instead.
    if (timeOffset_.Ticks() == 0 && !scale)
        return Fail(status, "No key were changed by filter");
    const int count = curve ? curve->KeyTotal() : 0;
    if (count == 0)
        return Fail(status, "No key to be filtered");
    curve->BeginKeyChanges();
    for (int i = 0; i < count; ++i)
    {
        // The shift comes before the scale: a key at 2 s with offset 1 s and scale 2 lands at 6 s,
        // not 5 s.
        TimeValue time = AddTicksSaturating(curve->TimeOfKey(i), timeOffset_.Ticks());
        if (scale)
            time = TimeValue::FromSeconds(time.ToSeconds() * timeScale_);
        curve->SetTimeOfKey(i, time);
    }
    curve->EndKeyChanges();
    return true;
}

bool TimeShiftAndScaleFilter::RunOnCurves(FbxAnimCurve** curves, int count, KitStatus*)
{
    return CurveFilter::RunOnCurves(curves, count, nullptr);
}

bool TimeShiftAndScaleFilter::RunOnNode(FbxAnimCurveNode* node, KitStatus*)
{
    return CurveFilter::RunOnNode(node, nullptr);
}

bool TimeShiftAndScaleFilter::RunOnObject(FbxObject* object, FbxAnimStack* stack, KitStatus*)
{
    return CurveFilter::RunOnObject(object, stack, nullptr);
}

bool TimeShiftAndScaleFilter::RunOnStack(FbxAnimStack* stack, KitStatus*)
{
    return CurveFilter::RunOnStack(stack, nullptr);
}

} // namespace kit
