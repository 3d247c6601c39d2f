// Curve-level key operations: inserting a key so that the curve keeps its shape, and the TCB
// parameters that give a key two wanted slopes.
#include "animation/AnimKeyCurve.h"

#include "animation/KeyBezier.h"
#include "animation/KeyNeighbourhood.h"
#include "animation/KeyTimeMath.h"

#include <algorithm>
#include <cmath>

namespace kit
{

using namespace KeyFlags;

namespace
{

// The control points of the two halves after splitting a cubic, sharing the split point.
struct Halves
{
    double left[4];
    double right[4];
};

// De Casteljau subdivision of a cubic Bezier at s.
Halves Subdivide(const double p[4], double s)
{
    const double a01 = p[0] + (p[1] - p[0]) * s;
    const double a12 = p[1] + (p[2] - p[1]) * s;
    const double a23 = p[2] + (p[3] - p[2]) * s;
    const double b0 = a01 + (a12 - a01) * s;
    const double b1 = a12 + (a23 - a12) * s;
    const double c = b0 + (b1 - b0) * s;
    // The left half is p0, a01, b0, c and the right is c, b1, a23, p3. For example, 0, 1, 2, 3
    // split at 0.5 meet at c = 1.5.
    return {{p[0], a01, b0, c}, {c, b1, a23, p[3]}};
}

KeyTangentInfo WeightedSide(double rise, double run, double weight)
{
    KeyTangentInfo side;
    // The slope is rise over run, and the weight is taken as given.
    side.slope = float(rise / run);
    side.weight = float(weight);
    side.weighted = true;
    return side;
}

} // namespace

int AnimKeyCurve::InsertKeyAt(TimeValue time, int* hint)
{
    const int n = count_;
    // An empty curve, or a time after the last key, appends through AddKeyEvaluated.
    if (n == 0 || time > Slot(n - 1).time)
        return AddKeyEvaluated(time, hint);
    // The index the new key will take. For example, a fractional index of 1.4 gives 2.
    const int index = std::clamp(int(std::ceil(TimeToFractionalIndex(time, hint))), 0, n - 1);
    // A key already at that time is returned unchanged.
    if (Slot(index).time == time)
        return index;
    // The new key copies the interpolation and tangent mode of the key before it, or of the first
    // key when it goes first.
    const KeyAttr& before = Attr(index > 0 ? index - 1 : 0);
    const uint32_t interpolation = before.Interpolation();
    const uint32_t mode = before.flags & kTangentMask;
    // The cached time and value are what InsertKeyKeepingShape picks up when given an Infinite
    // time.
    SetCache(time, Evaluate(time, hint));
    InsertKeyKeepingShape(hint, interpolation, mode, 0, true, TimeValue::Infinite(), 0.0);
    return index;
}

AnimKeyCurve::WeightedSplit AnimKeyCurve::SplitWeightedSegment(int before, int after,
                                                                TimeValue time) const
{
    WeightedSplit split;
    const double seconds = SecondsBetween(Ticks(after), Ticks(before));
    // The fraction of the segment's time at which the split happens.
    const float fraction = float(SecondsBetween(time.Ticks(), Ticks(before)) / seconds);
    const double rightWeight = RightWeightOfKey(before);
    const double leftWeight = LeftWeightOfKey(after);
    // The time curve is solved from its end (as WeightedCubicValue reads it), so the forward split
    // parameter is 1 - a.
    const double a = SolveBezierParameter(&WeightedTimeOffset, 0.0f, 1.0f, fraction,
                                          float(rightWeight), float(leftWeight));
    const double timing[4] = {0.0, rightWeight, 1.0 - leftWeight, 1.0};
    const double values[4] = {Value(before),
                              Value(before) + RightSlopeOfKey(before) * seconds * rightWeight,
                              Value(after) - LeftSlopeOfKey(after) * seconds * leftWeight,
                              Value(after)};
    const Halves t = Subdivide(timing, 1.0 - a);
    const Halves v = Subdivide(values, 1.0 - a);
    // middle is the split point's time fraction within the segment.
    const double middle = t.left[3];
    // Each half's handles as fractions of its own length, and the slopes along them.
    const double runs[4] = {t.left[1] - t.left[0], t.left[3] - t.left[2],
                            t.right[1] - t.right[0], t.right[3] - t.right[2]};
    // The split is not used unless the point lies strictly inside and every handle runs forward in
    // time.
    if (!(middle > 0.0 && middle < 1.0) || !(std::min({runs[0], runs[1], runs[2], runs[3]}) > 0.0))
        return split;
    split.valid = true;
    // Each weight is a handle's run relative to its own half. For example, middle 0.5 and a run of
    // 0.2 give 0.4.
    split.beforeRight = WeightedSide(v.left[1] - v.left[0], runs[0] * seconds, runs[0] / middle);
    split.newLeft = WeightedSide(v.left[3] - v.left[2], runs[1] * seconds, runs[1] / middle);
    split.newRight =
        WeightedSide(v.right[1] - v.right[0], runs[2] * seconds, runs[2] / (1.0 - middle));
    split.afterLeft =
        WeightedSide(v.right[3] - v.right[2], runs[3] * seconds, runs[3] / (1.0 - middle));
    return split;
}

bool AnimKeyCurve::InsertKeyKeepingShape(int* hint, uint32_t interpolation, uint32_t mode,
                                         uint32_t tcbOption, bool overwrite, TimeValue time,
                                         double tolerance)
{
    // An Infinite time means the cached time; without a cache nothing is inserted.
    if (time == TimeValue::Infinite())
    {
        if (!HasCache())
            return false;
        time = cachedTime_;
    }
    // The value always comes from the cache, so callers set it first, as InsertKeyAt does.
    const float value = cachedValue_;
    const int n = count_;
    // Keeping tolerance under 0.5 keeps the out-of-range indices -0.5 and count - 0.5 from
    // snapping onto an end key.
    tolerance = std::clamp(tolerance, 0.0, 0.49);
    int before = -1;
    int after = n;
    int existing = -1;
    if (n > 0)
    {
        const double index = TimeToFractionalIndex(time, hint);
        // An index within tolerance of a whole number makes before equal after. For example, 2.03
        // with 0.05 gives 2 and 2, an existing key, while 2.5 gives 2 and 3.
        before = int(std::floor(index + tolerance));
        after = int(std::ceil(index - tolerance));
        if (before == after && before >= 0 && before < n)
        {
            // A weighted split never replaces an existing key.
            if (tcbOption == kSplitWeighted)
                return false;
            existing = before;
            before = existing - 1;
            after = existing + 1;
        }
        before = std::max(before, -1);
        after = std::min(after, n);
    }
    // All edits below are bracketed by BeginChanges and EndChanges; the earlier returns happen
    // before any change begins.
    BeginChanges();
    const bool hasBefore = before >= 0;
    const bool hasAfter = after < n;

    // What the neighbours look like now, to be written back after the change.
    const KeyTangentInfo beforeRight = hasBefore ? RightTangentOfKey(before) : KeyTangentInfo{};
    const KeyTangentInfo afterLeft = hasAfter ? LeftTangentOfKey(after) : KeyTangentInfo{};
    const KeyTangentInfo beforeLeft = hasBefore ? LeftTangentOfKey(before) : KeyTangentInfo{};
    const KeyTangentInfo afterRight = hasAfter ? RightTangentOfKey(after) : KeyTangentInfo{};
    // The split applies only to a new key between two keys whose segment is weighted cubic.
    const WeightedSplit split =
        tcbOption == kSplitWeighted && hasBefore && hasAfter && existing < 0 &&
                Attr(before).IsCubic() && Attr(before).Has(kWeightedMask)
            ? SplitWeightedSegment(before, after, time)
            : WeightedSplit{};
    KeyTangentInfo left;
    // The curve's left and right slopes at the time, taken before the key exists.
    left.slope = SlopeAtTime(time, hint);
    KeyTangentInfo right;
    right.slope = SlopeAtTimeRight(time, hint);

    // The new key's contents.
    const bool flatOption = tcbOption == kFlatTension || tcbOption == kFlatContinuity;
    AnimKeyData key;
    key.time = time;
    key.value = value;
    key.flags = InterpolationOf(interpolation) | (mode & kTangentMask);
    if (IsCubic(key.flags) && (key.flags & kAuto))
        key.flags |= kTimeIndependent;
    const bool tcb = IsCubic(key.flags) && ModeOf(key.flags) == kTcb;
    if (flatOption)
    {
        // Flat options give zero tangents with bias 100 on both sides, and an auto cubic key gets
        // kBreak.
        left = right = KeyTangentInfo{};
        left.bias = right.bias = 100.0f;
        if (IsCubic(key.flags) && IsAutoMode(ModeOf(key.flags)))
            key.flags |= kBreak;
    }
    if (tcb)
    {
        key.data = KeyAttrData{};
        // Word 0 is tension, 1 for flat tension; word 1 is continuity, -1 for flat continuity.
        key.data.SetFloatAt(0, tcbOption == kFlatTension ? 1.0f : 0.0f);
        key.data.SetFloatAt(1, tcbOption == kFlatContinuity ? -1.0f : 0.0f);
    }

    int index = existing;
    bool done = true;
    // A new key is added; an existing one is overwritten whole, or else only its time and value
    // are set.
    if (existing < 0)
        done = (index = AddKey(time, key, hint)) >= 0;
    else if (overwrite)
        done = SetWholeKeyAttr(existing, time, value, key.flags, key.data);
    else
        done = SetKeyTime(existing, time) && SetKeyValue(existing, value);
    const bool rewritten = existing < 0 || overwrite;
    if (done && rewritten && !tcb)
    {
        SetLeftTangent(index, left, !flatOption);
        SetRightTangent(index, right, !flatOption);
    }
    if (done)
    {
        // Both sides of both neighbours go back: auto sides are biases over the neighbouring
        // segments, which the new key has changed.
        const int next = index + 1;
        if (hasBefore)
        {
            SetLeftTangent(before, beforeLeft, true);
            SetRightTangent(before, beforeRight, true);
        }
        if (hasAfter)
        {
            SetLeftTangent(next, afterLeft, true);
            SetRightTangent(next, afterRight, true);
        }
        // A new end key: an auto neighbour with break follows the segment towards it.
        if (!hasBefore && hasAfter && Attr(next).IsCubic() && Attr(next).Mode() == kAutoBreak)
            SetLeftAutoBias(next, 100.0f);
        if (hasBefore && !hasAfter && Attr(before).IsCubic() && Attr(before).Mode() == kAutoBreak)
            SetRightAutoBias(before, 100.0f);
        // The split tangents come after the restored ones, so they take precedence.
        if (split.valid)
        {
            SetRightTangent(before, split.beforeRight, true);
            SetLeftTangent(index, split.newLeft, true);
            SetRightTangent(index, split.newRight, true);
            SetLeftTangent(next, split.afterLeft, true);
        }
        // TCB keys get the parameters that give them the slopes they had (or, for the new key,
        // the curve's slope there).
        if (tcb && rewritten && !flatOption)
            SetTcbForSlopes(index, left.slope, right.slope);
        // TCB neighbours get parameters that reproduce the slopes they had before.
        if (hasBefore && IsTcbKeyAt(before))
            SetTcbForSlopes(before, beforeLeft.slope, beforeRight.slope);
        if (hasAfter && IsTcbKeyAt(next))
            SetTcbForSlopes(next, afterLeft.slope, afterRight.slope);
    }
    EndChanges();
    return done;
}

bool AnimKeyCurve::IsTcbKeyAt(int index) const
{
    return ValidIndex(index) && Attr(index).IsCubic() && Attr(index).Mode() == kTcb;
}

void AnimKeyCurve::SetTcbForSlopes(int index, float left, float right)
{
    // The current tension is the starting value that TcbFromSlopes keeps or replaces.
    float tension = Attr(index).Word(0);
    float continuity = 0.0f;
    float bias = 0.0f;
    TcbFromSlopes(index, left, right, tension, continuity, bias);
    SetKeyAttrFloat(index, 0, tension);
    SetKeyAttrFloat(index, 1, continuity);
    SetKeyAttrFloat(index, 2, bias);
}

void AnimKeyCurve::TcbFromSlopes(int index, float leftSlope, float rightSlope, float& tension,
                                 float& continuity, float& bias) const
{
    const int n = count_;
    continuity = bias = 0.0f;
    if (!ValidIndex(index))
    {
        tension = 0.0f;
        return;
    }
    const Neighbourhood keys = KeysAround(index - 1, index + 1);
    // Missing neighbour segments count as slope 0.
    const double previous = index > 0 ? keys.SegmentSlope(index - 1) : 0.0;
    const double next = index < n - 1 ? keys.SegmentSlope(index) : 0.0;
    // The end keys' formulas are twice the inner ones with the missing segment slope 0.
    const double half = index == 0 || index == n - 1 ? 0.5 : 1.0;
    const double left = leftSlope * half;
    const double right = rightSlope * half;
    // A tension near 1 is reset because t = (1 - tension) / 2 would be 0, and the bias formula
    // divides by 2t.
    if (std::fabs(tension - 1.0f) < 0.01f)
        tension = 0.0f;
    // Equal neighbour slopes make the bias formula's divisor previous - next zero.
    if (std::fabs(previous - next) < 0x1p-52)
    {
        // Bias 1: left = 2t(1 - c) s and right = 2t(1 + c) s with t = (1 - tension) / 2.
        if (left == right || previous == 0.0 || left + right == 0.0)
        {
            tension = 0.0f;
            return;
        }
        bias = 1.0f;
        // For example, previous 2, left 1 and right 3 give bias 1, tension 0 and continuity 0.5.
        tension = float(1.0 - (left + right) / (2.0 * previous));
        continuity = float((right - left) / (right + left));
        return;
    }
    const double t = (1.0 - tension) / 2.0;
    // Solves (left + right) / 2t = (1 + bias) previous + (1 - bias) next for bias.
    bias = float(((left + right) / (2.0 * t) - previous - next) / (previous - next));
    const double spread = 2.0 * t * ((1.0 + bias) * previous - (1.0 - bias) * next);
    // The spread is the coefficient of continuity in right - left; when it is zero, continuity
    // stays 0.
    continuity = spread != 0.0 ? float((right - left) / spread) : 0.0f;
}

} // namespace kit
