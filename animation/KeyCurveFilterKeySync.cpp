#include "animation/KeyCurveFilterKeySync.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimKeyCurve.h"
#include "foundation/KitArray.h"

#include <algorithm>

namespace kit
{

namespace
{

// The sorted, distinct key times of the curves within [start, stop].
bool KeyTimeUnion(AnimKeyCurve** curves, int count, TimeValue start, TimeValue stop,
                  KitArray<int64_t>& times)
{
    KitArray<int64_t> merged;
    for (int c = 0; c < count; ++c)
    {
        AnimKeyCurve* curve = curves[c];
        const int keys = curve->KeyCount();
        // Merging sorted runs: each pass is linear in what it joins.
        KitArray<int64_t> next;
        if (!next.SetSize(merged.Count() + keys))
            return false;
        int a = 0, b = 0, n = 0;
        while (a < merged.Count() || b < keys)
        {
            const bool takeOwn =
                b < keys && (a == merged.Count() || curve->KeyTime(b).Ticks() < merged[a]);
            const int64_t t = takeOwn ? curve->KeyTime(b++).Ticks() : merged[a++];
            if (t < start.Ticks() || t > stop.Ticks())
                continue;
            if (n == 0 || next[n - 1] != t)
                next[n++] = t;
        }
        next.SetSize(n);
        merged = static_cast<KitArray<int64_t>&&>(next);
    }
    times = static_cast<KitArray<int64_t>&&>(merged);
    return true;
}

// Gives the curve a key at every time it lacks (keeping its shape, with its value there) in one
// pass: the keys go into a new curve that holds the original keys just ahead of the insertion,
// so that every insertion lands next to its end. The original keys go over in runs, the ones
// between two insertions at once.
bool KeysAtTimes(AnimKeyCurve& curve, const KitArray<int64_t>& times)
{
    const int n = curve.KeyCount();
    int missing = 0;
    for (int next = 0; const int64_t ticks : times)
    {
        while (next < n && curve.KeyTime(next).Ticks() < ticks)
            ++next;
        missing += next == n || curve.KeyTime(next).Ticks() != ticks;
    }
    if (missing == 0)
        return true;
    AnimKeyCurve* rebuilt = AnimKeyCurve::Create();
    if (!rebuilt || !rebuilt->CopyKeysFrom(curve, false) ||
        !rebuilt->ReserveKeys(n + missing, false))
    {
        AnimKeyCurve::Destroy(rebuilt);
        return false;
    }
    // Evaluation around a segment reads the keys up to two past it.
    constexpr int kAhead = 3;
    int copied = 0;
    int next = 0; // the first original key not before the time
    int hint = 0, valueHint = 0;
    for (const int64_t ticks : times)
    {
        while (next < n && curve.KeyTime(next).Ticks() < ticks)
            ++next;
        if (next < n && curve.KeyTime(next).Ticks() == ticks)
            continue;
        const int upTo = std::min(n, next + kAhead + 1);
        if (upTo > copied && rebuilt->AppendKeysFromCurve(curve, copied, upTo - copied) < 0)
        {
            AnimKeyCurve::Destroy(rebuilt);
            return false;
        }
        copied = std::max(copied, upTo);
        const TimeValue time(ticks);
        const int index = rebuilt->InsertKeyAt(time, &hint);
        if (index < 0)
        {
            AnimKeyCurve::Destroy(rebuilt);
            return false;
        }
        rebuilt->SetKeyValue(index, curve.Evaluate(time, &valueHint));
    }
    const bool copiedBack =
        (copied == n || rebuilt->AppendKeysFromCurve(curve, copied, n - copied) >= 0) &&
        curve.CopyKeysFrom(*rebuilt, true);
    AnimKeyCurve::Destroy(rebuilt);
    return copiedBack;
}

} // namespace

KeyCurveFilterKeySync::KeyCurveFilterKeySync() : KeyCurveFilter("FCurve Key Synchronizer")
{
    Reset();
}

bool KeyCurveFilterKeySync::IsUsefulForKeyCurve(AnimKeyCurve*)
{
    return false;
}

bool KeyCurveFilterKeySync::KeysDiffer(AnimKeyCurve** curves, int count)
{
    if (count < 2 || !curves[0] || curves[0]->KeyCount() == 0)
        return false;
    const AnimKeyCurve& first = *curves[0];
    for (int c = 1; c < count; ++c)
    {
        if (!curves[c] || curves[c]->KeyCount() != first.KeyCount())
            return true;
        for (int k = 0; k < first.KeyCount(); ++k)
            if (curves[c]->KeyTime(k) != first.KeyTime(k))
                return true;
    }
    return false;
}

bool KeyCurveFilterKeySync::IsUsefulForKeyCurves(AnimKeyCurve** curves, int count)
{
    return curves && KeysDiffer(curves, count);
}

int KeyCurveFilterKeySync::ChildCurves(AnimCurveChannelNode* node, AnimKeyCurve* out[kMaxCurves])
{
    if (!node || node->ChildCount() > kMaxCurves)
        return -1;
    int count = 0;
    for (int i = 0; i < node->ChildCount(); ++i)
        if (AnimKeyCurve* curve = node->ChildAt(i)->KeyCurve())
            out[count++] = curve;
    return count;
}

bool KeyCurveFilterKeySync::IsUsefulForChannelNode(AnimCurveChannelNode* node, bool)
{
    AnimKeyCurve* curves[kMaxCurves];
    const int count = ChildCurves(node, curves);
    if (count < 0)
        return Fail("Curve count is too high. No support above 20 curves");
    return IsUsefulForKeyCurves(curves, count);
}

bool KeyCurveFilterKeySync::RunOnKeyCurve(AnimKeyCurve*)
{
    return Fail("No keys were changed by filter");
}

bool KeyCurveFilterKeySync::RunOnKeyCurves(AnimKeyCurve** curves, int count)
{
    status_.Reset();
    if (!curves || count < 2)
        return Fail("No key were changed by filter");
    for (int c = 0; c < count; ++c)
        if (!curves[c])
            return Fail("No key were changed by filter");
    return Synchronize(curves, count, start_, stop_) || Fail("Out of memory");
}

bool KeyCurveFilterKeySync::RunOnChannelNode(AnimCurveChannelNode* node, bool)
{
    AnimKeyCurve* curves[kMaxCurves];
    const int count = ChildCurves(node, curves);
    if (count < 0)
        return Fail("Curve count is too high. No support above 20 curves");
    return RunOnKeyCurves(curves, count);
}

bool KeyCurveFilterKeySync::Synchronize(AnimKeyCurve** curves, int count, TimeValue start,
                                        TimeValue stop)
{
    KitArray<int64_t> times;
    if (!KeyTimeUnion(curves, count, start, stop, times))
        return false;
    for (int c = 0; c < count; ++c)
        if (!KeysAtTimes(*curves[c], times))
            return false;
    return true;
}

} // namespace kit
