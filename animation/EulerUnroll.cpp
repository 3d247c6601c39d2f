/*
 * Works on Euler angle triples in degrees, taken key by key from three curves. UnrollKeyRange
 * walks the keys in order and asks EulerOrderMath::FilterEuler for the equivalent of each key's
 * triple that lies nearest a reference. That reference starts at the first key, or at zero, and
 * follows each result unless the path test holds it back. The results are written either all at
 * once or key by key. EulerTurnOffsets and UnrollPathMetric serve callers that join unrolled spans
 * to untouched keys.
 */
#include "animation/EulerUnroll.h"

#include "animation/AnimKeyCurve.h"
#include "foundation/AffineMatrix.h"
#include "foundation/KitArray.h"
#include "scene/EulerOrderMath.h"

#include <algorithm>
#include <cmath>

namespace kit
{

namespace
{

// The whole part of a number of turns, moved by one where the rest passes a half.
double WholeTurns(double turns)
{
    // trunc rounds toward zero, so the rest keeps the sign of turns. 1.6 gives 1 then 2, -1.6
    // gives -2, and 1.5 stays 1 because the threshold sits just above a half.
    double whole = std::trunc(turns);
    const double rest = turns - whole;
    if (rest > 0.5000000000000002)
        whole += 1.0;
    else if (rest < -0.5000000000000002)
        whole -= 1.0;
    return whole;
}

Vec4d KeyTriple(AnimKeyCurve* const curves[3], int key)
{
    return Vec4d(curves[0]->KeyValue(key), curves[1]->KeyValue(key), curves[2]->KeyValue(key));
}

void FlattenUserKey(AnimKeyCurve& curve, int key)
{
    // Only cubic keys in a user tangent mode are changed; every other key keeps its tangents.
    const uint32_t flags = curve.KeyFlagsAt(key);
    if (!KeyFlags::IsCubic(flags) || !KeyFlags::IsUserMode(KeyFlags::ModeOf(flags)))
        return;
    constexpr float kThird = 0.33333334f;
    curve.ChangeTangentMode(key, KeyFlags::kAuto | KeyFlags::kClampProgressive, false);
    curve.SetLeftSlope(key, 0.0f);
    curve.SetLeftWeight(key, kThird, true);
    curve.SetRightSlope(key, 0.0f);
    curve.SetRightWeight(key, kThird, true);
}

// The unroll writing each key as it goes, for a part of the keys.
void UnrollKeyRangeByKey(AnimKeyCurve* const curves[3], int first, int last,
                         const UnrollSettings& settings)
{
    // With first above 0, the reference is key first itself, so that key is filtered against its
    // own values.
    Vec4d reference = first > 0 ? KeyTriple(curves, first) : Vec4d();
    // Begin and End bracket all the per-key writes on each curve.
    for (int c = 0; c < 3; ++c)
        curves[c]->BeginChanges();
    for (int key = first; key <= last; ++key)
    {
        Vec4d result;
        const bool flip = EulerOrderMath::FilterEuler(settings.rotationOrder, result,
                                                      KeyTriple(curves, key), reference);
        for (int c = 0; c < 3; ++c)
        {
            curves[c]->SetKeyValue(key, float(result[c]));
            if (settings.resetFlippedTangents && flip)
                FlattenUserKey(*curves[c], key);
        }
        // With the path test, a step whose metric is below quality (one that mostly adds whole
        // turns) is still written but does not become the reference.
        if (!settings.pathTest || UnrollPathMetric(reference, result) >= settings.quality)
            reference = result;
    }
    for (int c = 0; c < 3; ++c)
        curves[c]->EndChanges();
}

} // namespace

bool EulerTurnOffsets(int32_t order, Vec4d& offsets, const Vec4d& a, const Vec4d& b)
{
    Vec4d scratch;
    // Only FilterEuler's flip flag is used; the triple it writes into scratch is discarded.
    const bool flipped = EulerOrderMath::FilterEuler(order, scratch, a, b);
    const Vec4d t = flipped ? Vec4d(a.x + 180.0, 180.0 - a.y, a.z + 180.0) : a;
    for (int axis = 0; axis < 3; ++axis)
        offsets[axis] = 360.0 * WholeTurns((b[axis] - t[axis]) / 360.0) + (flipped ? 180.0 : 0.0);
    return flipped;
}

double UnrollPathMetric(const Vec4d& reference, const Vec4d& candidate)
{
    const double dx = reference.x - candidate.x;
    const double dy = reference.y - candidate.y;
    const double dz = reference.z - candidate.z;
    const double distance = dx * dx + dy * dy + dz * dz;
    AffineMatrix from, to;
    from.ReplaceEulerRotation(reference);
    to.ReplaceEulerRotation(candidate);
    // The relative rotation from reference to candidate as a quaternion; its angle is 2 acos(w),
    // converted to degrees below.
    const Quaternion4d q = (from.Inverted() * to).QuaternionRotation();
    // Clamping w keeps acos defined when rounding pushes w past ±1.
    const double angle = 2.0 * std::acos(std::clamp(q.w, -1.0, 1.0)) * 57.29577951308232;
    // Example: (0, 0, 0) to (360, 0, 0) is the same rotation, so the angle is 0 over a distance of
    // 129600 and the metric is 0. (0, 0, 0) to (90, 0, 0) gives 8100 / 8100 = 1.
    return distance > 2.220446049250313e-16 ? angle * angle / distance : 100.0;
}

bool KeySpanOfCurves(AnimKeyCurve* const* curves, int count, TimeValue& first, TimeValue& last)
{
    first = TimeValue::Infinite();
    last = TimeValue::MinusInfinite();
    for (int c = 0; c < count; ++c)
        if (const int keys = curves[c] ? curves[c]->KeyCount() : 0; keys > 0)
        {
            first = std::min(first, curves[c]->KeyTime(0));
            last = std::max(last, curves[c]->KeyTime(keys - 1));
        }
    // first stays +infinity only when no curve had a key.
    return first != TimeValue::Infinite();
}

bool SameKeyTimes(AnimKeyCurve* const curves[3], int first, int last)
{
    // Every curve must reach index last before any times are compared; curve 0's times are the
    // reference.
    for (int c = 1; c < 3; ++c)
        if (curves[c]->KeyCount() <= last)
            return false;
    if (curves[0]->KeyCount() <= last)
        return false;
    for (int key = first; key <= last; ++key)
        for (int c = 1; c < 3; ++c)
            if (curves[c]->KeyTime(key) != curves[0]->KeyTime(key))
                return false;
    return true;
}

void UnrollKeyRange(AnimKeyCurve* const curves[3], int first, int last,
                    const UnrollSettings& settings)
{
    const int n = curves[0]->KeyCount();
    // Over every key the new values go in at once; over a part, key by key.
    const bool whole =
        first == 0 && last == n - 1 && curves[1]->KeyCount() == n && curves[2]->KeyCount() == n;
    KitArray<float> values[3];
    KitArray<int> flipped;
    // When whole is false or an array cannot be sized, the key-by-key path runs instead.
    bool room = whole;
    for (int c = 0; c < 3 && room; ++c)
        room = values[c].SetSize(n);
    if (!room)
        return UnrollKeyRangeByKey(curves, first, last, settings);
    Vec4d reference = first > 0 ? KeyTriple(curves, first) : Vec4d();
    for (int key = first; key <= last; ++key)
    {
        Vec4d result;
        const bool flip = EulerOrderMath::FilterEuler(settings.rotationOrder, result,
                                                      KeyTriple(curves, key), reference);
        for (int c = 0; c < 3; ++c)
            values[c][key] = float(result[c]);
        // Flipped keys are only recorded here; they are flattened on all three curves after the
        // values are set.
        if (settings.resetFlippedTangents && flip)
            flipped.Append(key);
        if (!settings.pathTest || UnrollPathMetric(reference, result) >= settings.quality)
            reference = result;
    }
    for (int c = 0; c < 3; ++c)
    {
        curves[c]->BeginChanges();
        // All n values replace each curve's key values in one call.
        curves[c]->SetKeyValues(values[c].Items(), n);
        for (int key : flipped)
            FlattenUserKey(*curves[c], key);
        curves[c]->EndChanges();
    }
}

} // namespace kit
