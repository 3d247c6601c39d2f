// Key evaluation: the slopes with which the curve arrives at and leaves each key, for every
// interpolation and tangent mode, the auto-bias blending and its inverse, the clamp rules, and
// the weights and velocities of each side.
#include "animation/AnimKeyCurve.h"

#include "animation/KeyNeighbourhood.h"
#include "animation/KeyTimeMath.h"

#include <algorithm>
#include <cmath>

namespace kit
{

using namespace KeyFlags;

namespace
{

bool IsTcbKey(const KeyAttr& attr)
{
    return attr.IsCubic() && attr.Mode() == kTcb;
}

bool IsAutoKey(const KeyAttr& attr)
{
    return attr.IsCubic() && IsAutoMode(attr.Mode());
}

double SnapToZero(double value)
{
    // Any magnitude below 1e-5 becomes exactly 0.
    return std::fabs(value) < 1e-5 ? 0.0 : value;
}

// The larger (or smaller) root of h x^2 + g x + c = 0.
double QuadraticRoot(double h, double g, double c, bool larger)
{
    // A negative discriminant is raised to 0, which gives the single root -g / 2h. For example, h
    // 1, g -3 and c 2 give the roots 2 and 1, and larger picks 2.
    const double root = std::sqrt(std::max(0.0, g * g - 4 * h * c));
    const double a = (-g + root) / (2 * h);
    const double b = (-g - root) / (2 * h);
    return larger ? std::max(a, b) : std::min(a, b);
}

// The slope of an auto bias on the side whose bias +100 takes `toward` and -100 `away`; beyond
// +-500 it overshoots, upwards above 500 when overshootUp.
double BlendTowards(double bias, double toward, double away, bool overshootUp)
{
    // Biases of +100 and -100 snap exactly to toward and away. Between them the blend is linear;
    // bias 0 gives the mean of the two slopes. For example, toward 2, away 0 and bias 300 give 0.5
    // * 4 * 2 = 4.
    if (std::fabs(bias - 100.0) < 1e-5)
        return toward;
    if (std::fabs(bias + 100.0) < 1e-5)
        return away;
    const double base = 0.5 * ((bias + 100.0) / 100.0 * toward + (100.0 - bias) / 100.0 * away);
    const double amplitude = overshootUp ? 1000.0 : -1000.0;
    // Beyond +-500 the linear part keeps going and the term 1000 * over^2 is added on top. For
    // example, bias 750 gives over 0.5 and an extra 250 when overshootUp.
    if (bias > 500.0)
    {
        const double over = (bias - 500.0) / 500.0;
        return base + amplitude * over * over;
    }
    if (bias < -500.0)
    {
        const double over = (bias + 500.0) / -500.0;
        return base - amplitude * over * over;
    }
    return base;
}

// The inverse of BlendTowards; slopes below 1e-5 in magnitude count as 0 (written back).
double BiasTowards(float& slope, double toward, double away, bool overshootUp)
{
    // The slopes at biases +500 and -500 mark where the linear part ends. A slope past either one
    // is solved through the quadratic branch.
    const double high = SnapToZero(BlendTowards(500.0, toward, away, overshootUp));
    const double low = SnapToZero(BlendTowards(-500.0, toward, away, overshootUp));
    slope = float(SnapToZero(slope));
    const double s = slope;
    const bool beyondHigh = overshootUp ? s > high : s < high;
    const bool beyondLow = overshootUp ? s < low : s > low;
    if (beyondHigh || beyondLow)
    {
        // Solve base(b) + A ((b -+ 500) / 500)^2 = s for the bias b beyond +-500.
        const double amplitude = (beyondHigh == overshootUp) ? 1000.0 : -1000.0;
        const double linear =
            (toward - away) / 200.0 + (beyondHigh ? -2.0 : 2.0) * amplitude / 500.0;
        return QuadraticRoot(amplitude / 250000.0, linear,
                             (toward + away) / 2.0 + amplitude - s, beyondHigh);
    }
    if (std::fabs(toward - away) < 1e-5)
        return 0.0;
    // Inverts the linear part: 200 s = (b + 100) toward + (100 - b) away. For example, toward 2,
    // away 0 and s 1 give a bias of 0.
    return (200.0 * s - 100.0 * toward - 100.0 * away) / (toward - away);
}

} // namespace

AnimKeyCurve::NeighbourSlopePair AnimKeyCurve::NeighbourSlopes(int index) const
{
    // With fewer than two keys, or an invalid index, both slopes are 0.
    if (count_ < 2 || !ValidIndex(index))
        return {};
    return KeysAround(index - 1, index + 1).NeighbourSlopes(index);
}

float AnimKeyCurve::ProgressiveClampSlope(int index) const
{
    if (index <= 0 || index >= count_ - 1)
        return 0.0f;
    return KeysAround(index - 1, index + 1).ProgressiveClampSlope(index);
}

AnimKeyCurve::FlatSides AnimKeyCurve::ClampTest(int index) const
{
    if (!ValidIndex(index))
        return {};
    return KeysAround(index - 1, index + 1).ClampTest(index);
}

float AnimKeyCurve::LeftSlopeOfKey(int index) const
{
    if (!ValidIndex(index))
        return 0.0f;
    return KeysAround(index - 1, index + 1).LeftSlope(index);
}

float AnimKeyCurve::RightSlopeOfKey(int index) const
{
    if (!ValidIndex(index))
        return 0.0f;
    return KeysAround(index - 1, index + 1).RightSlope(index);
}

double AnimKeyCurve::BlendSlopes(double bias, double previous, double next)
{
    return BlendTowards(bias, previous, next, previous > next);
}

double AnimKeyCurve::BlendSlopesRight(double bias, double previous, double next)
{
    return BlendTowards(bias, next, previous, next >= previous);
}

double AnimKeyCurve::BiasForSlope(float& slope, double previous, double next)
{
    return BiasTowards(slope, previous, next, previous > next);
}

double AnimKeyCurve::BiasForSlopeRight(float& slope, double previous, double next)
{
    return BiasTowards(slope, next, previous, next >= previous);
}

// --- The rules over a neighbourhood ---

double AnimKeyCurve::Neighbourhood::SegmentSlope(int from) const
{
    return SlopeBetween(Value(from + 1) - Value(from), Ticks(from + 1), Ticks(from));
}

// previous is the slope of the segment into the key and next the slope of the segment out of it.
// An end key copies its one side to the other. For example, values 0, 1, 3 at 0, 1, 2 s give key 1
// previous 1 and next 2, and give key 0 both slopes 1.
AnimKeyCurve::NeighbourSlopePair AnimKeyCurve::Neighbourhood::NeighbourSlopes(int index) const
{
    const int n = count;
    float next = 0.0f;
    float previous = 0.0f;
    // In single precision, as the tangents were always made; keys of one time have no slope.
    if (index < n - 1 && Ticks(index + 1) != Ticks(index))
        next = (Value(index + 1) - Value(index)) /
               float(SecondsBetween(Ticks(index + 1), Ticks(index)));
    if (index > 0 && Ticks(index) != Ticks(index - 1))
        previous = (Value(index) - Value(index - 1)) /
                   float(SecondsBetween(Ticks(index), Ticks(index - 1)));
    if (index == 0)
        previous = next;
    if (index == n - 1)
        next = previous;
    return {previous, next};
}

float AnimKeyCurve::Neighbourhood::ProgressiveClampSlope(int index) const
{
    if (index <= 0 || index >= count - 1)
        return 0.0f;
    // The three candidates are three times each segment slope and the chord slope across both
    // segments. If they do not all share a sign, the key is an extreme and the slope is 0.
    // Otherwise the candidate with the smallest magnitude wins. For example, values 0, 1, 3 at 0,
    // 1, 2 s give 3, 6 and 1.5, so the result is 1.5.
    const float next = 3.0f * (Value(index + 1) - Value(index)) /
                       float(SecondsBetween(Ticks(index + 1), Ticks(index)));
    const float previous = 3.0f * (Value(index) - Value(index - 1)) /
                           float(SecondsBetween(Ticks(index), Ticks(index - 1)));
    const float chord = (Value(index + 1) - Value(index - 1)) /
                        float(SecondsBetween(Ticks(index + 1), Ticks(index - 1)));
    // Zero counts as positive.
    const bool rising = next >= 0.0f;
    if ((previous >= 0.0f) != rising || (chord >= 0.0f) != rising)
        return 0.0f;
    return rising ? std::min({chord, next, previous}) : std::max({chord, next, previous});
}

AnimKeyCurve::FlatSides AnimKeyCurve::Neighbourhood::ClampTest(int index) const
{
    FlatSides flat;
    const KeyAttr& attr = Attr(index);
    // Only keys with both kClamp and kAuto are ever flattened.
    if ((attr.flags & (kClamp | kAuto)) != (kClamp | kAuto))
        return flat;
    const bool broken = attr.Has(kBreak);
    bool previousCubic = false;
    if (index > 0 && Attr(index - 1).IsCubic())
    {
        previousCubic = true;
        // Equal to a cubic previous key within 1e-4: the left side is flat, and the right side too
        // unless broken. This case takes precedence over the next key.
        if (std::fabs(Value(index) - Value(index - 1)) <= 1e-4f)
        {
            flat.left = true;
            flat.right = !broken;
            return flat;
        }
    }
    // Equal to the next key: the right side is flat, and the left side too when unbroken after a
    // cubic key. For example, values 5, 5, 7 would already have been caught above.
    if (index < count - 1 && std::fabs(Value(index) - Value(index + 1)) <= 1e-4f)
    {
        flat.right = true;
        if (!broken && previousCubic)
            flat.left = true;
    }
    return flat;
}

float AnimKeyCurve::Neighbourhood::AutoSlope(int index, float bias, uint32_t flags,
                                             bool left) const
{
    // All the bits of kClampProgressive must be set for the progressive slope to override the
    // bias.
    if ((flags & kClampProgressive) == kClampProgressive)
        return ProgressiveClampSlope(index);
    // A time-independent key with a bias near zero takes the chord slope instead of the blend.
    if ((flags & kTimeIndependent) && std::fabs(bias) < 0.01f)
        return ChordSlope(index, left);
    const NeighbourSlopePair slopes = NeighbourSlopes(index);
    return float(left ? BlendSlopes(bias, slopes.previous, slopes.next)
                      : BlendSlopesRight(bias, slopes.previous, slopes.next));
}

// Follows the Kochanek–Bartels tangent formula, with words 0..2 as tension, continuity and bias,
// and missing segments taken as 0. End keys use their single segment without halving. For example,
// all parameters 0 and segment slopes 1 and 3 give 2.
float AnimKeyCurve::Neighbourhood::TcbSlope(int index, const KeyAttr& tcb, bool left) const
{
    const int n = count;
    const double tension = tcb.Word(0);
    const double continuity = tcb.Word(1);
    const double bias = tcb.Word(2);
    const double previous = index > 0 ? SegmentSlope(index - 1) : 0.0;
    const double next = index < n - 1 ? SegmentSlope(index) : 0.0;
    if (left && index == n - 1)
        return float((1 - tension) * (1 - continuity) * (1 + bias) * previous);
    if (!left && index == 0)
        return float((1 - tension) * (1 - bias) * (1 - continuity) * next);
    const float incoming = float(left ? (1 - continuity) * (1 + bias) * previous
                                      : (1 + bias) * (1 + continuity) * previous);
    const float outgoing = float(left ? (1 - bias) * (1 + continuity) * next
                                      : (1 - bias) * (1 - continuity) * next);
    return float((1 - tension) * 0.5 * (incoming + outgoing));
}

float AnimKeyCurve::Neighbourhood::LeftSlope(int index) const
{
    const int n = count;
    // The first key has no incoming segment, so it mirrors its right slope.
    if (index == 0)
        return n > 1 ? RightSlope(0) : 0.0f;
    const KeyAttr& previous = Attr(index - 1);
    // The previous key's interpolation shapes the incoming segment, so it decides first. A linear
    // segment gives its own slope, and any non-cubic, non-linear segment gives 0.
    switch (previous.Interpolation())
    {
    case kLinear:
        return float(SegmentSlope(index - 1));
    case kCubic:
        break;
    default:
        return 0.0f;
    }
    const KeyAttr& key = Attr(index);
    const uint32_t previousMode = previous.Mode();
    const bool last = index == n - 1;
    switch (key.Interpolation())
    {
    case kCubic:
    {
        const uint32_t mode = key.Mode();
        if (IsAutoMode(mode))
        {
            if (ClampTest(index).left)
                return 0.0f;
            float bias = previous.Word(1);
            if (previousMode == kTcb)
                bias = key.Has(kBreak) ? 100.0f : (last ? 0.0f : -key.Word(0));
            return AutoSlope(index, bias, key.flags, true);
        }
        if (mode == kTcb)
            return TcbSlope(index, key, true);
        if (mode == kUser)
            return previousMode == kTcb ? (last ? 0.0f : key.Word(0)) : previous.Word(1);
        if (mode == kUserBreak)
            return previousMode == kTcb ? TcbSlope(index, previous, true) : previous.Word(1);
        return 0.0f;
    }
    case kLinear:
    case kConstant:
        // A non-cubic key after a cubic one takes its left slope from the previous key's word 1
        // and flags. After a TCB key, a linear key that is not the last uses its right slope.
        if (IsAutoMode(previousMode))
            return AutoSlope(index, previous.Word(1), previous.flags, true);
        if (previousMode == kTcb)
            return key.Interpolation() == kLinear && !last ? RightSlope(index) : 0.0f;
        return IsUserMode(previousMode) ? previous.Word(1) : 0.0f;
    default:
        return 0.0f;
    }
}

float AnimKeyCurve::Neighbourhood::RightSlope(int index) const
{
    const int n = count;
    // The last key has no outgoing segment, so it mirrors its left slope.
    if (index == n - 1)
        return n > 1 ? LeftSlope(index) : 0.0f;
    const KeyAttr& key = Attr(index);
    switch (key.Interpolation())
    {
    case kLinear:
        return float(SegmentSlope(index));
    case kCubic:
        break;
    default:
        return 0.0f;
    }
    const uint32_t mode = key.Mode();
    if (IsAutoMode(mode))
        return ClampTest(index).right ? 0.0f : AutoSlope(index, key.Word(0), key.flags, false);
    if (mode == kTcb)
        return TcbSlope(index, key, false);
    return IsUserMode(mode) ? key.Word(0) : 0.0f;
}

float AnimKeyCurve::LeftAutoBias(int index, bool applyClamp) const
{
    if (!ValidIndex(index))
        return 0.0f;
    const KeyAttr& key = Attr(index);
    if (index == 0)
        return IsAutoKey(key) ? key.Word(0) : 0.0f;
    const KeyAttr& previous = Attr(index - 1);
    if (previous.Interpolation() == kConstant)
        return 0.0f;
    // A bias of 100 on a linear segment makes BlendSlopes return the previous segment slope, which
    // is the slope that segment has.
    if (previous.Interpolation() == kLinear)
        return 100.0f;
    if (IsAutoKey(key) && !(applyClamp && ClampTest(index).left))
    {
        if (IsTcbKey(previous))
            return key.Has(kBreak) ? 100.0f : -key.Word(0);
        return previous.Word(1);
    }
    float slope = LeftSlopeOfKey(index);
    const NeighbourSlopePair slopes = NeighbourSlopes(index);
    return float(BiasForSlope(slope, slopes.previous, slopes.next));
}

float AnimKeyCurve::RightAutoBias(int index, bool applyClamp) const
{
    if (!ValidIndex(index))
        return 0.0f;
    const KeyAttr& key = Attr(index);
    if (IsAutoKey(key) && !(applyClamp && ClampTest(index).right))
        return key.Word(0);
    // Outside the auto case, the last key has no right segment and reports 0.
    if (index == count_ - 1)
        return 0.0f;
    float slope = RightSlopeOfKey(index);
    const NeighbourSlopePair slopes = NeighbourSlopes(index);
    return float(BiasForSlopeRight(slope, slopes.previous, slopes.next));
}

// --- Weights and velocities ---

bool AnimKeyCurve::LeftWeighted(int index) const
{
    return ValidIndex(index) && index > 0 && Attr(index - 1).Has(kWeightedNextLeft);
}

bool AnimKeyCurve::LeftHasVelocity(int index) const
{
    return ValidIndex(index) && index > 0 && Attr(index - 1).Has(kVelocityNextLeft);
}

bool AnimKeyCurve::RightSideHas(int index, uint32_t bit) const
{
    if (index < 0 || index >= count_ - 1)
        return false;
    const KeyAttr& key = Attr(index);
    // The right side is only on keys before the last. It needs a cubic key whose mode shares a bit
    // with kAuto, kUser or kBreak, as well as the bit itself.
    return key.IsCubic() && (key.Mode() & (kAuto | kUser | kBreak)) && key.Has(bit);
}

bool AnimKeyCurve::RightWeighted(int index) const
{
    return RightSideHas(index, kWeightedRight);
}

bool AnimKeyCurve::RightHasVelocity(int index) const
{
    return RightSideHas(index, kVelocityRight);
}

float AnimKeyCurve::LeftWeightOfKey(int index) const
{
    // An unweighted side reports kDefaultWeight; the stored short is decoded with DecodeKeyScaled.
    return LeftWeighted(index) ? DecodeKeyScaled(Attr(index - 1).data.ShortAt(3))
                               : kDefaultWeight;
}

float AnimKeyCurve::RightWeightOfKey(int index) const
{
    return RightWeighted(index) ? DecodeKeyScaled(Attr(index).data.ShortAt(2)) : kDefaultWeight;
}

float AnimKeyCurve::LeftVelocityOfKey(int index) const
{
    return LeftHasVelocity(index) ? DecodeKeyScaled(Attr(index - 1).data.ShortAt(5)) : 0.0f;
}

float AnimKeyCurve::RightVelocityOfKey(int index) const
{
    return RightHasVelocity(index) ? DecodeKeyScaled(Attr(index).data.ShortAt(4)) : 0.0f;
}

KeyTangentInfo AnimKeyCurve::LeftTangentOfKey(int index) const
{
    KeyTangentInfo info;
    info.slope = LeftSlopeOfKey(index);
    info.weight = LeftWeightOfKey(index);
    info.velocity = LeftVelocityOfKey(index);
    // The bias is read without the clamp, so the stored bias is reported even where the clamp
    // flattens the slope. The slope itself does reflect the clamp.
    info.bias = LeftAutoBias(index, false);
    info.weighted = LeftWeighted(index);
    info.hasVelocity = LeftHasVelocity(index);
    return info;
}

KeyTangentInfo AnimKeyCurve::RightTangentOfKey(int index) const
{
    KeyTangentInfo info;
    info.slope = RightSlopeOfKey(index);
    info.weight = RightWeightOfKey(index);
    info.velocity = RightVelocityOfKey(index);
    info.bias = RightAutoBias(index, false);
    info.weighted = RightWeighted(index);
    info.hasVelocity = RightHasVelocity(index);
    return info;
}

} // namespace kit
