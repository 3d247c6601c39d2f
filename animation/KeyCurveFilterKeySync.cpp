#include "animation/KeyCurveFilterKeySync.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimKeyCurve.h"
#include "foundation/KitArray.h"

#include <algorithm>
#include <cstdint>

namespace kit
{

namespace
{

// The time of the key under a cursor, INT64_MAX past the keys.
int64_t TicksAt(const AnimKeyCurve& curve, int index)
{
    return index < curve.KeyCount() ? curve.KeyTime(index).Ticks() : INT64_MAX;
}

// The sorted, distinct key times of the curves within [start, stop], merged from all curves at
// once: each step takes the earliest time under the cursors and moves every cursor at it.
bool KeyTimeUnion(AnimKeyCurve** curves, int count, TimeValue start, TimeValue stop,
                  KitArray<int64_t>& times)
{
    // The curve-level filter takes any number of curves.
    KitArray<int> cursors;
    KitArray<int64_t> heads;
    if (!cursors.SetSize(count) || !heads.SetSize(count))
        return false;
    int mostKeys = 0;
    for (int c = 0; c < count; ++c)
    {
        cursors[c] = 0;
        while (cursors[c] < curves[c]->KeyCount() && curves[c]->KeyTime(cursors[c]) < start)
            ++cursors[c];
        heads[c] = TicksAt(*curves[c], cursors[c]);
        mostKeys = std::max(mostKeys, curves[c]->KeyCount() - cursors[c]);
    }
    // The union holds at least the most keys any curve has in the span; more grows the array.
    times.SetSize(0);
    if (mostKeys > 0 && !times.ReserveCapacity(mostKeys))
        return false;
    for (;;)
    {
        bool any = false;
        int64_t earliest = INT64_MAX;
        for (int c = 0; c < count; ++c)
            if (cursors[c] < curves[c]->KeyCount())
            {
                earliest = std::min(earliest, heads[c]);
                any = true;
            }
        if (!any || earliest > stop.Ticks())
            return true;
        if (times.Append(earliest) < 0)
            return false;
        for (int c = 0; c < count; ++c)
            while (cursors[c] < curves[c]->KeyCount() && heads[c] == earliest)
                heads[c] = TicksAt(*curves[c], ++cursors[c]);
    }
}

// Gives the curve a key at every time it lacks (keeping its shape, with its value there) in one
// pass: the keys go into a new curve that holds the original keys just ahead of the insertion,
// so that every insertion lands next to its end. The original keys go over in runs, the ones
// between two insertions at once, and the curve then takes over the new curve's storage.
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
    const bool complete =
        copied == n || rebuilt->AppendKeysFromCurve(curve, copied, n - copied) >= 0;
    if (complete)
        curve.TakeKeysFrom(*rebuilt);
    AnimKeyCurve::Destroy(rebuilt);
    return complete;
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
