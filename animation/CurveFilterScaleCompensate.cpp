/*
 * Divides a child's curve by its parent's curve, key by key. Run takes the span covering both
 * curves' keys and rounds it down to whole periods. It then resamples a temporary copy of the
 * child back into the child's own keys at that period. Finally it sets each resulting key to the
 * copy's value divided by the parent's value at that key's time. RunOnCurve always fails, since
 * one curve alone is not enough.
 */
#include "animation/CurveFilterScaleCompensate.h"

#include "animation/AnimKeyCurve.h"
#include "animation/FbxAnimCurve.h"

#include <algorithm>
#include <cmath>

namespace kit
{

namespace
{
constexpr const char* kTwoCurves = "This filter only works on 2 curves";
} // namespace

bool CurveFilterScaleCompensate::RunOnCurve(FbxAnimCurve*, KitStatus* status)
{
    ResetStatus(status);
    return Fail(status, kTwoCurves);
}

bool CurveFilterScaleCompensate::Run(FbxAnimCurve** curves, int count, double samplingRate,
                                     KitStatus* status)
{
    ResetStatus(status);
    if (!curves || count != 2)
        return Fail(status, kTwoCurves);
    FbxAnimCurve* child = curves[0];
    FbxAnimCurve* parent = curves[1];
    if (!child || !child->KeyCurve())
        return false;
    TimeValue start = TimeValue::Infinite();
    TimeValue stop = TimeValue::MinusInfinite();
    for (FbxAnimCurve* curve : {child, parent})
        if (const int keys = curve ? curve->KeyTotal() : 0; keys > 0)
        {
            start = std::min(start, curve->TimeOfKey(0));
            stop = std::max(stop, curve->TimeOfKey(keys - 1));
        }
    const TimeValue period = TimeValue::FromSeconds(1.0 / samplingRate);
    if (!(samplingRate > 0.0) || period.Ticks() < 1)
        return Fail(status, "Bad period");
    // Neither curve has keys, so start is still +infinity: nothing is changed and the call
    // succeeds.
    if (start > stop)
        return true;
    // Integer division truncates toward zero. With a 1000-tick period, 2500 becomes 2000 and -2500
    // becomes -2000.
    start = TimeValue(start.Ticks() / period.Ticks() * period.Ticks());
    stop = TimeValue(stop.Ticks() / period.Ticks() * period.Ticks());
    if ((__int128(stop.Ticks()) - start.Ticks()) / period.Ticks() + 2 >
        AnimKeyCurve::kMaxSampleCount)
        return Fail(status, "Too many samples");

    FbxAnimCurve* copy = TemporaryCurve(child, "", true);
    if (!copy)
        return Fail(status, "Out of memory");
    AnimKeyCurve& keys = *child->KeyCurve();
    // Equal ends leave the child's keys unresampled, but they are still divided below.
    if (start < stop)
        copy->KeyCurve()->ResampleWithSlopesInto(keys, start, stop, period, false);
    int copyHint = 0, parentHint = 0;
    keys.BeginChanges();
    for (int i = 0; i < keys.KeyCount(); ++i)
    {
        const TimeValue time = keys.KeyTime(i);
        const float own = copy->EvaluateAt(time, &copyHint);
        // Without a parent, p is 1 and no key is written. With a parent, an own value of 4 over a
        // parent value of 2 gives 2.
        float p = parent ? parent->EvaluateAt(time, &parentHint) : 1.0f;
        if (std::fabs(p) <= 1e-6f)
            p = p < 0.0f ? -1e-6f : 1e-6f;
        // A parent within 1e-6 of 1 leaves the key's resampled value as it is.
        if (std::fabs(p - 1.0f) > 1e-6f)
            keys.SetKeyValue(i, (1.0f / p) * own);
    }
    keys.EndChanges();
    DropTemporary(copy);
    return true;
}

} // namespace kit
