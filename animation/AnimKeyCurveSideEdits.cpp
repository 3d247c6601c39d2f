// Key editing: the attribute words of one key and the sides of a key (slopes, auto biases,
// weights, velocities). The left side of key a lives in key a-1's record; every edit copies a
// shared record first.
#include "animation/AnimKeyCurve.h"

namespace kit
{

using namespace KeyFlags;

bool AnimKeyCurve::SetKeyAttrWord(int index, int column, float value)
{
    if (!ValidIndex(index) || column < 0 || column > 5)
        return false;
    KeyAttrData data = Attr(index).data;
    if (column < 2)
    {
        if (data.FloatAt(column) == value)
            return true;
        data.SetFloatAt(column, value);
    }
    else
    {
        const int16_t stored = column < 4 ? EncodeKeyWeight(value) : EncodeKeyScaled(value);
        if (data.ShortAt(column) == stored)
            return true;
        data.SetShortAt(column, stored);
    }
    KeyAttr* attr = PrivateAttr(index);
    if (!attr)
        return false;
    attr->data = data;
    DropCache();
    RecordChange(KeyEvents::kKeyAttr, index);
    return true;
}

bool AnimKeyCurve::SetWeightedMode(int index, uint32_t bits, uint32_t mask)
{
    return SetKeyFlags(index, mask & kWeightedMask, bits, KeyEvents::kKeyAttr);
}

bool AnimKeyCurve::SetVelocityMode(int index, uint32_t bits, uint32_t mask)
{
    return SetKeyFlags(index, mask & kVelocityMask, bits, KeyEvents::kKeyAttr);
}

bool AnimKeyCurve::HasLeftSide(int index) const
{
    return index >= 1 && index < count_;
}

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
    if (index < 0 || index >= count_ - 1 || !Attr(index).IsCubic())
        return;
    DropCache();
    const uint32_t mode = Attr(index).Mode();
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
    if (!HasLeftSide(index) || Attr(index).Has(kTcb))
        return;
    BeginChanges();
    SetLeftWeight(index, info.weight, false);
    SetLeftWeighted(index, info.weighted);
    SetLeftVelocity(index, info.velocity);
    SetLeftHasVelocity(index, info.hasVelocity);
    const KeyAttr& key = Attr(index);
    const bool autoSide = key.IsCubic() ? key.Has(kAuto)
                                        : Attr(index - 1).IsCubic() && Attr(index - 1).Has(kAuto);
    if (!useSlope && autoSide)
        SetLeftAutoBias(index, info.bias);
    else
        SetLeftSlope(index, info.slope);
    EndChanges();
}

bool AnimKeyCurve::LeftSideEditable(int index) const
{
    if (!HasLeftSide(index))
        return false;
    const KeyAttr& previous = Attr(index - 1);
    return previous.IsCubic() && !previous.Has(kTcb);
}

void AnimKeyCurve::SetLeftWeight(int index, float weight, bool keepShape)
{
    if (!LeftSideEditable(index))
        return;
    BeginChanges();
    SetWeightedMode(index - 1, kWeightedNextLeft, kWeightedNextLeft);
    if (!keepShape)
        SetKeyAttrWord(index - 1, 3, weight);
    else
    {
        KeyAttrData data = Attr(index - 1).data;
        data.SetWeight(3, weight);
        if (!Attr(index - 1).SameContents(Attr(index - 1).flags, data))
        {
            if (KeyAttr* attr = PrivateAttr(index - 1))
            {
                attr->data = data;
                DropCache();
                RecordChange(KeyEvents::kKeyAttr, index - 1);
            }
        }
    }
    EndChanges();
}

void AnimKeyCurve::SetLeftWeighted(int index, bool on)
{
    if (HasLeftSide(index) && Attr(index - 1).IsCubic())
        SetWeightedMode(index - 1, on ? kWeightedNextLeft : 0, kWeightedNextLeft);
}

void AnimKeyCurve::SetLeftVelocity(int index, float velocity)
{
    if (!LeftSideEditable(index))
        return;
    BeginChanges();
    SetVelocityMode(index - 1, kVelocityNextLeft, kVelocityNextLeft);
    SetKeyAttrWord(index - 1, 5, velocity);
    EndChanges();
}

void AnimKeyCurve::SetLeftHasVelocity(int index, bool on)
{
    if (HasLeftSide(index) && Attr(index - 1).IsCubic())
        SetVelocityMode(index - 1, on ? kVelocityNextLeft : 0, kVelocityNextLeft);
}

} // namespace kit
