/*
 * Rebuilds the keys of one curve between a start and a stop time as samples at a fixed period.
 * RunOnCurve settles the span: an infinite end takes the first or last key's time, and the start
 * may be snapped. It bounds the sample count, then works on two scratch key curves copied from the
 * curve's keys with different copy flags. One is resampled into the other, and MergeInto combines
 * the result with the curve's own keys. Both scratch curves are destroyed on every path after they
 * are created.
 */
#include "animation/CurveFilterResample.h"

#include "animation/AnimKeyCurve.h"
#include "animation/FbxAnimCurve.h"
#include "foundation/KitStatus.h"

namespace kit
{

void CurveFilterResample::Reset()
{
    CurveFilter::Reset();
    snapToPeriod_ = false;
    period_ = TimeValue::FromTimeCode(0, 0, 0, 1, 0, TimeModeCurrent);
    keepKeyKinds_ = false;
}

bool CurveFilterResample::RunOnCurve(FbxAnimCurve* curve, KitStatus* status)
{
    ResetStatus(status);
    if (period_.Ticks() < 1)
        return Fail(status, "Bad period");
    AnimKeyCurve* keys = curve ? curve->KeyCurve() : nullptr;
    const int count = keys ? keys->KeyCount() : 0;
    int64_t b = start_.Ticks();
    int64_t c = stop_.Ticks();
    if (start_ == TimeValue::MinusInfinite() && count > 0)
        b = keys->KeyTime(0).Ticks();
    if (stop_ == TimeValue::Infinite() && count > 0)
        c = keys->KeyTime(count - 1).Ticks();
    if (!keys || b == TimeValue::MinusInfiniteTicks || c == TimeValue::InfiniteTicks)
        return Fail(status, "Bad interval");
    const int64_t p = period_.Ticks();
    // Snapping raises the start to the next multiple of the period only when it is not already one
    // and the multiple below it is positive. With p = 10, b = 25 becomes 30, while b = 5 (multiple
    // below is 0) and negative starts stay as they are.
    if (snapToPeriod_ && b % p != 0 && p * (b / p) > 0)
        b = p * (b / p + 1);
    // Snapping can push the start to or past the stop, and that fails here just as an empty or
    // reversed span does.
    if (b >= c)
        return Fail(status, "Bad interval");
    // A file's keys decide the span: the keys it asks for are counted before any is made.
    if ((__int128(c) - b) / p + 2 > AnimKeyCurve::kMaxSampleCount)
        return Fail(status, "Too many samples");

    AnimKeyCurve* source = AnimKeyCurve::Create();
    AnimKeyCurve* samples = AnimKeyCurve::Create();
    bool done = source && samples && source->CopyKeysFrom(*keys, true) &&
                samples->CopyKeysFrom(*keys, false);
    if (done)
        done = keepKeyKinds_ ? source->ResampleWithSlopesInto(*samples, TimeValue(b), TimeValue(c),
                                                              period_, true)
                             : source->ResampleInto(*samples, TimeValue(b), TimeValue(c), period_,
                                                    KeyFlags::kCubic, KeyFlags::kAuto, true);
    if (done)
        done = source->MergeInto(*samples, *keys);
    AnimKeyCurve::Destroy(source);
    AnimKeyCurve::Destroy(samples);
    // done is false after any failed create, copy, resample or merge, so each of them is reported
    // with this one message.
    return done || Fail(status, "Out of memory");
}

} // namespace kit
