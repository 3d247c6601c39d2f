// Files of key versions before 4000 meant other tangents than their letters say today: the
// last key is auto, an auto key takes its tangent from the key before it, TCB keys next to user
// keys break. Each step reads slopes through the key storage and writes one key's attribute,
// copying a record that other keys share.
#include "fileio/KeyListReading.h"

#include "animation/AnimKeyCurve.h"

namespace kit
{

namespace
{

using namespace KeyFlags;

// count_ is taken once, at construction; conversion only rewrites key attributes, so the key count
// stays the same throughout.
class LegacyKeys
{
public:
    explicit LegacyKeys(AnimKeyCurve& curve) : curve_(curve), count_(curve.KeyCount()) {}

    void Convert();

private:
    // Returns a copy; a change reaches the curve only through Store.
    AnimKeyData Key(int k) const { return curve_.KeyDataAt(k); }
    void Store(int k, const AnimKeyData& key) { curve_.SetKeyAttr(k, key.flags, key.data); }
    static uint32_t Mode(const AnimKeyData& key) { return ModeOf(key.flags); }
    static bool IsCubicMode(const AnimKeyData& key, uint32_t mode)
    {
        return IsCubic(key.flags) && Mode(key) == mode;
    }
    static bool IsCubicUserOrBreak(const AnimKeyData& key)
    {
        return IsCubic(key.flags) && IsUserMode(Mode(key));
    }
    // A cubic key of the tangent mode, its slopes given.
    static void MakeCubicWith(AnimKeyData& key, uint32_t mode, float right, float nextLeft)
    {
        // The interpolation is set before the mode bits are replaced; slot 0 then holds the key's
        // right slope and slot 1 the next key's left slope.
        SetKeyInterpolation(key.flags, key.data, kCubic);
        key.flags = (key.flags & ~kModeMask) | mode;
        key.data.SetFloatAt(0, right);
        key.data.SetFloatAt(1, nextLeft);
    }
    double Seconds(int from, int to) const
    {
        return (Key(to).time - Key(from).time).ToSeconds();
    }
    // The slope of the segment from key k to key k+1.
    float SegmentSlope(int k) const
    {
        // For example, values 0 and 2, half a second apart, give 4; the two keys must have
        // distinct times.
        return float((Key(k + 1).value - Key(k).value) / Seconds(k, k + 1));
    }
    // The left derivative that a TCB key with these tension, continuity and bias would have at
    // key a.
    float TcbLeftSlope(int a, const AnimKeyData& tcb) const;

    void AutoTakesTangentOfPrevious(int k);
    void BreakTcbAfterUser(int k);

    AnimKeyCurve& curve_;
    int count_;
};

// Needs a ≥ 1. For the last key only the previous segment counts; otherwise the two terms are
// averaged and scaled by (1 - tension). With all three at 0, a previous slope of 2 and a next
// slope of 4 give 3, and the last key gives 2.
float LegacyKeys::TcbLeftSlope(int a, const AnimKeyData& tcb) const
{
    const double tension = tcb.data.FloatAt(0);
    const double continuity = tcb.data.FloatAt(1);
    const double bias = tcb.data.FloatAt(2);
    const double previous = (Key(a).value - Key(a - 1).value) / Seconds(a - 1, a);
    if (a == count_ - 1)
        return float((1.0 - tension) * (1.0 - continuity) * (1.0 + bias) * previous);
    const double next = (Key(a + 1).value - Key(a).value) / Seconds(a, a + 1);
    const float fromPrevious = float((1.0 - continuity) * (1.0 + bias) * previous);
    const float fromNext = float((1.0 - bias) * (1.0 + continuity) * next);
    return float((1.0 - tension) * 0.5 * double(fromPrevious + fromNext));
}

void LegacyKeys::AutoTakesTangentOfPrevious(int k)
{
    const AnimKeyData previous = Key(k - 1);
    AnimKeyData key = Key(k);
    float nextSlope = 0.0f;
    // The second-to-last key uses its own segment's slope and earlier keys take the next key's
    // right slope; the last key keeps 0.
    if (k == count_ - 2)
        nextSlope = SegmentSlope(k);
    else if (k < count_ - 2)
        nextSlope = curve_.RightSlopeOfKey(k + 1);
    if (IsCubicUserOrBreak(previous))
        MakeCubicWith(key, kUser, previous.data.FloatAt(1), nextSlope);
    else if (IsCubicMode(previous, kTcb))
    {
        for (int word = 0; word < 3; ++word)
            key.data.words[word] = previous.data.words[word];
        key.flags = (key.flags & ~kModeMask) | kTcb;
        if (k < count_ - 1)
        {
            // Stored as TCB first so that LeftSlopeOfKey(k) is computed from the copied
            // parameters; the last key keeps only that TCB copy.
            Store(k, key);
            MakeCubicWith(key, kUser, curve_.LeftSlopeOfKey(k), nextSlope);
        }
    }
    else if (InterpolationOf(previous.flags) == kConstant)
        MakeCubicWith(key, kUser, 0.0f, nextSlope);
    else
        return;
    Store(k, key);
}

void LegacyKeys::BreakTcbAfterUser(int k)
{
    const AnimKeyData key = Key(k);
    // A broken TCB key needs a following key and a previous user or break key.
    if (k + 1 >= count_ || !IsCubicMode(key, kTcb) || !IsCubicUserOrBreak(Key(k - 1)))
        return;
    const float right = curve_.RightSlopeOfKey(k);
    // A following TCB key gives its own left slope; otherwise it is computed from this key's
    // parameters at k + 1.
    const float nextLeft = IsCubicMode(Key(k + 1), kTcb) ? curve_.LeftSlopeOfKey(k + 1)
                                                         : TcbLeftSlope(k + 1, key);
    AnimKeyData broken = key;
    MakeCubicWith(broken, kUserBreak, right, nextLeft);
    Store(k, broken);
}

void LegacyKeys::Convert()
{
    if (count_ == 0)
        return;
    // The last key is forced to cubic auto before the other passes, so they see it as auto.
    AnimKeyData last = Key(count_ - 1);
    SetKeyInterpolation(last.flags, last.data, kCubic);
    last.flags = (last.flags & ~kModeMask) | kAuto;
    Store(count_ - 1, last);

    // Runs backwards, so each step reads key k - 1 before that key is itself converted.
    for (int k = count_ - 1; k >= 1; --k)
    {
        const AnimKeyData previous = Key(k - 1);
        AnimKeyData key = Key(k);
        const bool afterTcb = IsCubicMode(previous, kTcb);
        // A linear key after a TCB key becomes a broken cubic key, with its right slope on both
        // sides.
        if (afterTcb && InterpolationOf(key.flags) == kLinear)
        {
            const float slope = curve_.RightSlopeOfKey(k);
            MakeCubicWith(key, kUserBreak, slope, slope);
            Store(k, key);
        }
        else if (afterTcb && IsCubicMode(key, kUser))
        {
            key.flags = (key.flags & ~kModeMask) | kUserBreak;
            Store(k, key);
        }
        else if (IsCubicMode(key, kAuto))
            AutoTakesTangentOfPrevious(k);
    }

    // An auto key followed by a key that is not auto becomes a user key, taking its own right
    // slope and the next key's right slope.
    for (int k = 0; k + 1 < count_; ++k)
    {
        AnimKeyData key = Key(k);
        if (!IsCubicMode(key, kAuto) || IsCubicMode(Key(k + 1), kAuto))
            continue;
        const float right = curve_.RightSlopeOfKey(k);
        const float nextRight = curve_.RightSlopeOfKey(k + 1);
        MakeCubicWith(key, kUser, right, nextRight);
        Store(k, key);
    }

    // Runs last, once the auto keys have been resolved.
    for (int k = count_ - 1; k >= 1; --k)
        BreakTcbAfterUser(k);
}

} // namespace

void ConvertLegacyTangents(AnimKeyCurve& curve)
{
    // An empty curve is left unchanged.
    LegacyKeys(curve).Convert();
}

} // namespace kit
