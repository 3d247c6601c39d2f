// Curve-level key operations that sample a curve at a fixed step: resampling into another curve
// (with fixed or inherited tangents), resampling a span in place, and converting the
// interpolation. Sample counts come from a caller's span and step, so they are capped.
#include "animation/AnimKeyCurve.h"

#include "animation/KeyTimeMath.h"

#include <algorithm>
#include <cmath>

namespace kit
{

using namespace KeyFlags;

namespace
{

// Samples at start, start + step, ... up to end, plus end itself with includeEnd; 0 for an empty
// span, a step below one tick or more samples than a curve is let to make.
int SampleCount(TimeValue start, TimeValue end, TimeValue step, bool includeEnd)
{
    // For example, start 0, end 10 and step 3 give a span of 10 and 10/3 + 1 = 4 samples (0, 3, 6,
    // 9). With includeEnd, 10 % 3 = 1 adds a fifth sample at 10. A span of 9 stays at 4 samples
    // because 9 is already sampled. The 128-bit arithmetic keeps end minus start from overflowing
    // at the extremes of int64.
    if (!(start < end) || step.Ticks() < 1)
        return 0;
    const __int128 span = __int128(end.Ticks()) - start.Ticks();
    __int128 count = span / step.Ticks() + 1;
    if (includeEnd && span % step.Ticks() != 0)
        ++count;
    return count > AnimKeyCurve::kMaxSampleCount ? 0 : int(count);
}

TimeValue SampleTime(TimeValue start, TimeValue end, TimeValue step, int index, int count,
                     bool includeEnd)
{
    const __int128 time = __int128(start.Ticks()) + __int128(index) * step.Ticks();
    // With includeEnd, the last sample lands exactly on end rather than on a step multiple.
    return includeEnd && index == count - 1 ? end : TimeValue(int64_t(time));
}

} // namespace

int AnimKeyCurve::OpenSampleTarget(AnimKeyCurve& target, TimeValue start, TimeValue end,
                                   TimeValue step, bool includeEnd) const
{
    const int count = SampleCount(start, end, step, includeEnd);
    // Sampling into itself is refused because the target is cleared before sampling begins.
    if (&target == this || count == 0)
        return 0;
    target.BeginChanges();
    target.ClearKeys();
    // On success the target is left cleared and inside an open change batch, and the caller must
    // close it with EndChanges. If reserving fails, the batch is closed here and the target stays
    // empty.
    if (target.ReserveKeys(count, false))
        return count;
    target.EndChanges();
    return 0;
}

bool AnimKeyCurve::ResampleInto(AnimKeyCurve& target, TimeValue start, TimeValue end,
                                TimeValue step, uint32_t interpolation, uint32_t mode,
                                bool includeEnd)
{
    const int count = OpenSampleTarget(target, start, end, step, includeEnd);
    if (count == 0)
        return false;
    bool done = true;
    AnimKeyData key;
    // Every sample gets the same interpolation and tangent flags; only its time and value differ.
    key.flags = InterpolationOf(interpolation) | (mode & kTangentMask);
    int hint = 0;
    for (int k = 0; k < count && done; ++k)
    {
        key.time = SampleTime(start, end, step, k, count, includeEnd);
        key.value = Evaluate(key.time, &hint);
        // The loop stops at the first failed append, but the batch is still closed, and the keys
        // already appended stay in the target.
        done = target.AppendKeyData(key) >= 0;
    }
    target.EndChanges();
    return done;
}

// Takes its flags from the key at or before time: the floor of the fractional index, clamped to
// 0..count_-1. TCB keys become auto, auto keys keep all their tangent bits, and other keys keep
// their mode. Cubic user samples store the right slope in word 0 and report the left slope through
// leftSlope. On an empty curve only the time and value are set.
AnimKeyData AnimKeyCurve::InheritedSample(TimeValue time, int* hint, float* leftSlope)
{
    AnimKeyData key;
    key.time = time;
    key.value = Evaluate(time, hint);
    *leftSlope = 0.0f;
    if (count_ == 0)
        return key;
    const int source =
        std::clamp(int(std::floor(TimeToFractionalIndex(time, hint))), 0, count_ - 1);
    const KeyAttr& attr = Attr(source);
    const uint32_t mode = attr.IsCubic() && attr.Mode() == kTcb ? kAuto
                          : IsAutoMode(attr.Mode())               ? attr.flags & kTangentMask
                                                                  : attr.Mode();
    key.flags = attr.Interpolation() | mode;
    if (attr.IsCubic() && IsUserMode(mode))
    {
        key.data.SetFloatAt(0, SlopeAtTimeRight(time, hint));
        *leftSlope = SlopeAtTime(time, hint);
    }
    return key;
}

bool AnimKeyCurve::ResampleWithSlopesInto(AnimKeyCurve& target, TimeValue start, TimeValue end,
                                          TimeValue step, bool includeEnd)
{
    const int count = OpenSampleTarget(target, start, end, step, includeEnd);
    if (count == 0)
        return false;
    bool done = true;
    int hint = 0;
    float unused = 0.0f;
    // The left slope of the first sample is discarded, since no earlier key holds it.
    AnimKeyData previous = InheritedSample(start, &hint, &unused);
    // Each key is appended one step late, because its word 1 (the next key's left slope) is only
    // known once the following sample exists.
    for (int k = 1; k < count && done; ++k)
    {
        float leftSlope = 0.0f;
        const AnimKeyData key =
            InheritedSample(SampleTime(start, end, step, k, count, includeEnd), &hint, &leftSlope);
        // A user key reads its left slope from the key before it.
        if (IsCubic(key.flags) && IsUserMode(ModeOf(key.flags)))
            previous.data.SetFloatAt(1, leftSlope);
        done = target.AppendKeyData(previous) >= 0;
        previous = key;
    }
    // Appends the final sample, or the only one when count is 1 and the loop never runs.
    done = done && target.AppendKeyData(previous) >= 0;
    target.EndChanges();
    return done;
}

bool AnimKeyCurve::ResampleSpanInPlace(TimeValue step, TimeValue start, TimeValue end, bool align)
{
    if (step.Ticks() < 1 || !(start < end))
        return false;
    if (align)
    {
        // Up to the next whole multiple of the step.
        const __int128 ticks = start.Ticks();
        // Rounds start up to a multiple of the step for both signs. For example, start 23 and step
        // 10 give 23/10 = 2, and 20 < 23 makes it 3, so the new start is 30. Start -23 gives -2,
        // and -20 is not below -23, so the new start is -20. If the rounded start reaches end,
        // nothing is done.
        __int128 steps = ticks / step.Ticks();
        if (steps * step.Ticks() < ticks)
            ++steps;
        const __int128 aligned = steps * step.Ticks();
        if (aligned >= end.Ticks())
            return false;
        start = TimeValue(int64_t(aligned));
    }
    AnimKeyCurve* samples = Create();
    if (!samples)
        return false;
    // The samples go into a temporary curve, with end included, and are then pasted over
    // start..end. The temporary curve is destroyed whether or not either step succeeded.
    const bool done = ResampleWithSlopesInto(*samples, start, end, step, true) &&
                      PasteSpan(*samples, start, end, true, false, TimeValue(0));
    Destroy(samples);
    return done;
}

bool AnimKeyCurve::ConvertInterpolationInto(AnimKeyCurve& target, uint32_t interpolation,
                                            uint32_t mode, TimeValue step)
{
    if (&target == this || step.Ticks() < 1)
        return false;
    target.BeginChanges();
    target.ClearKeys();
    AnimKeyData key;
    key.flags = InterpolationOf(interpolation) | (mode & kTangentMask);
    // A key already matches when its interpolation is the requested one and, for cubic keys, its
    // mode matches as well. Matching keys and the last key are copied unchanged.
    const auto matches = [&](const KeyAttr& attr) {
        return attr.Interpolation() == InterpolationOf(interpolation) &&
               (!attr.IsCubic() || attr.Mode() == ModeOf(mode));
    };
    int64_t samples = 0;
    int hint = 0;
    bool done = true;
    for (int k = 0; k < count_ && done; ++k)
    {
        if (k == count_ - 1 || matches(Attr(k)))
        {
            done = target.AppendKeyFromCurve(Slot(k).time, *this, k) >= 0;
            continue;
        }
        // A segment of another kind becomes samples every step.
        const int64_t from = Ticks(k);
        const __int128 span = __int128(Ticks(k + 1)) - from;
        // Counts the samples at from, from + step, and so on, up to but not including the next
        // key. For example, a span of 10 with step 3 gives (9)/3 + 1 = 4 samples (0, 3, 6, 9), and
        // a span of 9 gives 3, because 9 is the next key's time. The running total across all
        // segments is capped at kMaxSampleCount.
        samples += int64_t(std::max<__int128>(0, (span - 1) / step.Ticks() + 1));
        if (samples > kMaxSampleCount)
        {
            done = false;
            break;
        }
        for (__int128 time = from; done && time < Ticks(k + 1); time += step.Ticks())
        {
            key.time = TimeValue(int64_t(time));
            key.value = Evaluate(key.time, &hint);
            done = target.AppendKeyData(key) >= 0;
        }
    }
    target.EndChanges();
    return done;
}

} // namespace kit
