// Key editing: the sides of a key (slopes, auto biases, weights, velocities, control values).
// The left side of key a lives in key a-1's record; every edit copies a shared record first.
#include "animation/AnimKeyCurve.h"

#include "animation/KeyTimeMath.h"

namespace kit
{

using namespace KeyFlags;

bool AnimKeyCurve::HasLeftSide(int index) const
{
    // Only keys 1..count_-1 have a left side, because it is stored in the previous key's record.
    return index >= 1 && index < count_;
}

// Writes word 1 of the previous key's record. Whether the value is stored as given or converted
// depends on how that word will be read.
void AnimKeyCurve::SetLeftSide(int index, float value, bool isSlope)
{
    if (!HasLeftSide(index))
        return;
    BeginChanges();
    DropCache();
    const uint32_t previous = Attr(index - 1).flags;
    const uint32_t key = Attr(index).flags;
    const uint32_t interpolation = InterpolationOf(previous);
    const uint32_t mode = ModeOf(previous);
    const bool keyCubic = IsCubic(key);
    // The word is stored in the form the key reads it in: raw, or converted between a slope and
    // an auto bias.
    bool store = true;
    bool raw = true;
    // After a cubic auto key: a slope is stored raw only when this key is cubic with kUser, and
    // otherwise it is converted to a bias. A bias is stored raw when this key is not cubic or has
    // kAuto, and otherwise it is converted to a slope. After a cubic user key the test is
    // mirrored. After a constant or linear key the value is stored raw; after any other
    // interpolation nothing is stored.
    if (interpolation == kCubic && IsAutoMode(mode))
        raw = isSlope ? keyCubic && (key & kUser) : !keyCubic || (key & kAuto);
    else if (interpolation == kCubic && IsUserMode(mode))
        raw = isSlope ? !keyCubic || (key & kUser) : keyCubic && (key & kAuto);
    else
        store = interpolation == kConstant || interpolation == kLinear;
    if (store)
    {
        float word = value;
        if (!raw)
        {
            const NeighbourSlopePair slopes = NeighbourSlopes(index);
            // The conversions use this key's neighbour slopes. BiasForSlope may snap a slope below
            // 1e-5 to zero in value itself, so the mirrored right side below gets the snapped
            // value.
            word = float(isSlope ? BiasForSlope(value, slopes.previous, slopes.next)
                                 : BlendSlopes(value, slopes.previous, slopes.next));
        }
        SetKeyAttrWord(index - 1, 1, word);
    }
    // A user key without break keeps both sides equal.
    if (keyCubic && ModeOf(key) == kUser)
    {
        if (isSlope)
            SetRightSlope(index, value);
        else
            SetRightAutoBias(index, value);
    }
    EndChanges();
}

void AnimKeyCurve::SetLeftSlope(int index, float slope)
{
    SetLeftSide(index, slope, true);
}

void AnimKeyCurve::SetRightSlope(int index, float slope)
{
    // The last key and non-cubic keys have no right slope to set. This call opens no change batch
    // of its own.
    if (index < 0 || index >= count_ - 1 || !Attr(index).IsCubic())
        return;
    DropCache();
    const uint32_t mode = Attr(index).Mode();
    // Auto keys store the bias that yields this slope; user keys store the slope itself. Other
    // modes, such as TCB, are left unchanged.
    if (IsAutoMode(mode))
    {
        const NeighbourSlopePair slopes = NeighbourSlopes(index);
        SetKeyAttrWord(index, 0, float(BiasForSlopeRight(slope, slopes.previous, slopes.next)));
    }
    else if (IsUserMode(mode))
        SetKeyAttrWord(index, 0, slope);
}

void AnimKeyCurve::SetLeftAutoBias(int index, float bias)
{
    SetLeftSide(index, bias, false);
}

void AnimKeyCurve::SetRightAutoBias(int index, float bias)
{
    if (!ValidIndex(index) || !Attr(index).IsCubic())
        return;
    BeginChanges();
    DropCache();
    const uint32_t mode = Attr(index).Mode();
    // Auto keys store the bias raw. User keys other than the last turn it into a right slope
    // through BlendSlopesRight.
    if (IsAutoMode(mode))
        SetKeyAttrWord(index, 0, bias);
    else if (IsUserMode(mode) && index < count_ - 1)
    {
        const NeighbourSlopePair slopes = NeighbourSlopes(index);
        SetKeyAttrWord(index, 0, float(BlendSlopesRight(bias, slopes.previous, slopes.next)));
    }
    EndChanges();
}

void AnimKeyCurve::SetLeftTangent(int index, const KeyTangentInfo& info, bool useSlope)
{
    // TCB keys have no editable left tangent here.
    if (!HasLeftSide(index) || Attr(index).Has(kTcb))
        return;
    BeginChanges();
    // Weight and velocity go first and the slope or bias goes last, all in one change batch.
    SetLeftWeight(index, info.weight, false);
    SetLeftWeighted(index, info.weighted);
    SetLeftVelocity(index, info.velocity);
    SetLeftHasVelocity(index, info.hasVelocity);
    const KeyAttr& key = Attr(index);
    // On a cubic key the key's own kAuto flag decides whether the bias is used. On a non-cubic
    // key, the previous cubic key's kAuto flag decides.
    const bool autoSide = key.IsCubic() ? key.Has(kAuto)
                                        : Attr(index - 1).IsCubic() && Attr(index - 1).Has(kAuto);
    if (!useSlope && autoSide)
        SetLeftAutoBias(index, info.bias);
    else
        SetLeftSlope(index, info.slope);
    EndChanges();
}

void AnimKeyCurve::SetRightTangent(int index, const KeyTangentInfo& info, bool useSlope)
{
    if (!ValidIndex(index) || Attr(index).Has(kTcb))
        return;
    BeginChanges();
    DropCache();
    if (index < count_ - 1)
    {
        if (Attr(index).IsCubic())
        {
            // The weighted bit is set so that the weight word can be written. SetRightWeighted
            // then sets or clears that bit to match info.weighted, so the weight is stored even
            // when the side ends up unweighted.
            SetWeightedMode(index, kWeightedRight, kWeightedRight);
            SetKeyAttrWord(index, 2, info.weight);
        }
        SetRightWeighted(index, info.weighted);
        SetRightVelocity(index, info.velocity);
        SetRightHasVelocity(index, info.hasVelocity);
        const KeyAttr& key = Attr(index);
        if (useSlope || !key.IsCubic() || !key.Has(kAuto))
            SetRightSlope(index, info.slope);
        else
            SetRightAutoBias(index, info.bias);
    }
    else if (Attr(index).IsCubic() && IsAutoMode(Attr(index).Mode()))
        SetKeyAttrWord(index, 0, info.bias);
    EndChanges();
}

// The sides that take weights and velocities: those of cubic keys other than TCB.
bool AnimKeyCurve::LeftSideEditable(int index) const
{
    if (!HasLeftSide(index))
        return false;
    const KeyAttr& previous = Attr(index - 1);
    return previous.IsCubic() && !previous.Has(kTcb);
}

bool AnimKeyCurve::RightSideEditable(int index) const
{
    if (index < 0 || index >= count_ - 1)
        return false;
    const KeyAttr& key = Attr(index);
    return key.IsCubic() && !key.Has(kTcb);
}

// keepShape writes the weight through data.SetWeight; otherwise SetKeyAttrWord encodes it with
// EncodeKeyWeight.
void AnimKeyCurve::SetSideWeight(int owner, int column, uint32_t bit, float weight, bool keepShape)
{
    BeginChanges();
    SetWeightedMode(owner, bit, bit);
    if (keepShape)
        EditKeyAttr(owner, KeyEvents::kKeyAttr,
                    [&](uint32_t&, KeyAttrData& data) { data.SetWeight(column, weight); });
    else
        SetKeyAttrWord(owner, column, weight);
    EndChanges();
}

void AnimKeyCurve::SetSideVelocity(int owner, int column, uint32_t bit, float velocity)
{
    BeginChanges();
    SetVelocityMode(owner, bit, bit);
    // Columns 4 and 5 go through SetKeyAttrWord, which encodes them with EncodeKeyScaled.
    SetKeyAttrWord(owner, column, velocity);
    EndChanges();
}

void AnimKeyCurve::SetLeftWeight(int index, float weight, bool keepShape)
{
    if (LeftSideEditable(index))
        SetSideWeight(index - 1, 3, kWeightedNextLeft, weight, keepShape);
}

void AnimKeyCurve::SetRightWeight(int index, float weight, bool keepShape)
{
    if (RightSideEditable(index))
        SetSideWeight(index, 2, kWeightedRight, weight, keepShape);
}

void AnimKeyCurve::SetLeftVelocity(int index, float velocity)
{
    if (LeftSideEditable(index))
        SetSideVelocity(index - 1, 5, kVelocityNextLeft, velocity);
}

void AnimKeyCurve::SetRightVelocity(int index, float velocity)
{
    if (RightSideEditable(index))
        SetSideVelocity(index, 4, kVelocityRight, velocity);
}

void AnimKeyCurve::SetLeftWeighted(int index, bool on)
{
    // Unlike LeftSideEditable, this only checks that the previous key is cubic, so the bit is also
    // set after a TCB key.
    if (HasLeftSide(index) && Attr(index - 1).IsCubic())
        SetWeightedMode(index - 1, on ? kWeightedNextLeft : 0, kWeightedNextLeft);
}

void AnimKeyCurve::SetRightWeighted(int index, bool on)
{
    if (index < count_ - 1 && ValidIndex(index) && Attr(index).IsCubic())
        SetWeightedMode(index, on ? kWeightedRight : 0, kWeightedRight);
}

void AnimKeyCurve::SetLeftHasVelocity(int index, bool on)
{
    if (HasLeftSide(index) && Attr(index - 1).IsCubic())
        SetVelocityMode(index - 1, on ? kVelocityNextLeft : 0, kVelocityNextLeft);
}

void AnimKeyCurve::SetRightHasVelocity(int index, bool on)
{
    if (index < count_ - 1 && ValidIndex(index) && Attr(index).IsCubic())
        SetVelocityMode(index, on ? kVelocityRight : 0, kVelocityRight);
}

void AnimKeyCurve::AddToLeftSlope(int index, float delta)
{
    if (HasLeftSide(index) && Attr(index - 1).IsCubic() && IsUserMode(Attr(index - 1).Mode()))
        SetKeyAttrWord(index - 1, 1, Attr(index - 1).Word(1) + delta);
}

void AnimKeyCurve::AddToRightSlope(int index, float delta)
{
    if (index < count_ - 1 && ValidIndex(index) && Attr(index).IsCubic() &&
        IsUserMode(Attr(index).Mode()))
        SetKeyAttrWord(index, 0, Attr(index).Word(0) + delta);
}

// Gives the Bezier control point one third of the way along the right segment: value + slope *
// seconds / 3. For example, value 2, slope 3 and a 1-second segment give 3. The last key and
// constant segments return the key's own value.
float AnimKeyCurve::RightControlValue(int index) const
{
    const int n = count_;
    if (!ValidIndex(index))
        return 0.0f;
    if (index == n - 1)
        return Value(index);
    switch (Attr(index).Interpolation())
    {
    case kConstant:
        return Value(index);
    case kLinear:
    case kCubic:
        return float(Value(index) + double(RightSlopeOfKey(index)) *
                                        SecondsBetween(Ticks(index + 1), Ticks(index)) / 3.0);
    default:
        return 0.0f;
    }
}

float AnimKeyCurve::LeftControlValue(int index) const
{
    if (!ValidIndex(index))
        return 0.0f;
    // The first key has no left segment, so its own value is returned.
    if (index == 0)
        return Value(0);
    switch (Attr(index - 1).Interpolation())
    {
    case kConstant:
        return Value(index);
    case kLinear:
    case kCubic:
        // The control point lies before the key, so the slope term is subtracted.
        return float(Value(index) - double(LeftSlopeOfKey(index)) *
                                        SecondsBetween(Ticks(index), Ticks(index - 1)) / 3.0);
    default:
        return 0.0f;
    }
}

void AnimKeyCurve::SetRightControlValue(int index, float control)
{
    // Inverts RightControlValue: slope = 3 (control - value) / seconds. For example, control 3,
    // value 2 and 1 second give a slope of 3.
    if (index >= 0 && index < count_ - 1)
        SetRightSlope(index, float(3.0 * (double(control) - Value(index)) /
                                   SecondsBetween(Ticks(index + 1), Ticks(index))));
}

void AnimKeyCurve::SetLeftControlValue(int index, float control)
{
    // The sign is flipped because the left control point lies before the key.
    if (HasLeftSide(index))
        SetLeftSlope(index, float(-3.0 * (double(control) - Value(index)) /
                                  SecondsBetween(Ticks(index), Ticks(index - 1))));
}

void AnimKeyCurve::ScaleUserTangents(int index, float factor)
{
    if (!ValidIndex(index) || !IsUserMode(Attr(index).Mode()))
        return;
    BeginChanges();
    // Both slopes are read before either is written. SetLeftSlope on a kUser key rewrites the
    // right side too, so reading after the first write would change the result.
    const float right = RightSlopeOfKey(index);
    const float left = LeftSlopeOfKey(index);
    SetRightSlope(index, right * factor);
    SetLeftSlope(index, left * factor);
    EndChanges();
}

bool AnimKeyCurve::IsFlatAutoKey(int index) const
{
    // Both biases are read with the clamp rules applied and must be exactly zero.
    return ValidIndex(index) && Attr(index).IsCubic() && Attr(index).Has(kAuto) &&
           LeftAutoBias(index, true) == 0.0f && RightAutoBias(index, true) == 0.0f;
}

} // namespace kit
