// Key editing over the whole curve (or its selected keys): interpolation and tangent mode with
// the slopes kept, values, scaling, and moving keys in time with their tangents.
#include "animation/AnimKeyCurve.h"

#include "animation/KeyTimeMath.h"

namespace kit
{

using namespace KeyFlags;

bool AnimKeyCurve::Chosen(int index, bool selectedOnly) const
{
    // With selectedOnly false, every key is chosen.
    return !selectedOnly || Attr(index).Has(kSelected);
}

// Works in three passes. First every key's slopes are read; then each chosen key that change
// reports as changed gets new contents, with floats 0 and 1 zeroed and the show bits cleared; last
// the saved slopes are set again. Stops at the first failed commit and returns false.
template <class Change> bool AnimKeyCurve::ChangeKeepingSlopes(bool selectedOnly, Change change)
{
    // The slopes are read before anything changes: a key's sides are read in forms that depend
    // on the modes of its neighbours, which may change too.
    KitArray<float> left;
    KitArray<float> right;
    KitArray<uint8_t> changed;
    // The arrays are sized only when the curve has keys.
    if (count_ > 0 && (!left.SetSize(count_) || !right.SetSize(count_) || !changed.SetSize(count_)))
        return false;
    for (int k = 0; k < count_; ++k)
    {
        left[k] = LeftSlopeOfKey(k);
        right[k] = RightSlopeOfKey(k);
    }
    BeginChanges();
    DropCache();
    bool done = true;
    for (int k = 0; k < count_ && done; ++k)
    {
        uint32_t flags = Attr(k).flags;
        KeyAttrData data = Attr(k).data;
        changed[k] = Chosen(k, selectedOnly) && change(flags, data);
        if (!changed[k])
            continue;
        data.SetFloatAt(0, 0.0f);
        data.SetFloatAt(1, 0.0f);
        done = CommitKeyAttr(k, flags & ~kShowMask, data, KeyEvents::kKeyAttr);
    }
    for (int k = 0; k < count_ && done; ++k)
    {
        if (!changed[k])
            continue;
        SetRightSlope(k, right[k]);
        SetLeftSlope(k, left[k]);
        // The next key's left side depends on this key's mode, so it is hidden and given back its
        // saved left slope.
        if (k + 1 < count_)
        {
            SetTangentVisibility(k + 1, 0);
            SetLeftSlope(k + 1, left[k + 1]);
        }
    }
    EndChanges();
    return done;
}

bool AnimKeyCurve::SetInterpolationAll(bool selectedOnly, uint32_t interpolation)
{
    return ChangeKeepingSlopes(selectedOnly, [&](uint32_t& flags, KeyAttrData& data) {
        // A key already using this interpolation is left unchanged.
        if (InterpolationOf(flags) == InterpolationOf(interpolation))
            return false;
        SetKeyInterpolation(flags, data, interpolation);
        return true;
    });
}

bool AnimKeyCurve::SetTangentModeAll(bool selectedOnly, uint32_t mode)
{
    return ChangeKeepingSlopes(selectedOnly, [&](uint32_t& flags, KeyAttrData&) {
        uint32_t tangent = mode & kTangentMask;
        // A cubic key given an automatic tangent also gets kTimeIndependent.
        if (IsCubic(flags) && (tangent & kAuto))
            tangent |= kTimeIndependent;
        if ((flags & kTangentMask) == tangent)
            return false;
        flags = (flags & ~kTangentMask) | tangent;
        return true;
    });
}

void AnimKeyCurve::SetAllValues(bool selectedOnly, float value)
{
    // An empty curve edited as a whole takes the value as its default instead.
    if (count_ == 0 && !selectedOnly)
    {
        SetDefaultValue(value);
        return;
    }
    BeginChanges();
    for (int k = 0; k < count_; ++k)
        if (Chosen(k, selectedOnly))
            SetKeyValue(k, value);
    EndChanges();
}

void AnimKeyCurve::ScaleValues(bool selectedOnly, float factor)
{
    BeginChanges();
    // The default value is scaled only when all keys are edited.
    if (!selectedOnly)
        SetDefaultValue(defaultValue_ * factor);
    for (int k = 0; k < count_; ++k)
        if (Chosen(k, selectedOnly))
            SetKeyValue(k, Value(k) * factor);
    EndChanges();
}

bool AnimKeyCurve::ScaleChosenTangents(bool selectedOnly, float factor)
{
    bool done = true;
    for (int k = 0; k < count_ && done; ++k)
        if (Chosen(k, selectedOnly))
            done = ScaleKeyTangents(k, factor);
    return done;
}

bool AnimKeyCurve::ScaleSlopes(bool selectedOnly, float factor)
{
    // An empty curve returns true with nothing changed.
    if (count_ == 0)
        return true;
    BeginChanges();
    if (!selectedOnly)
        SetDefaultValue(defaultValue_ * factor);
    const bool done = ScaleChosenTangents(selectedOnly, factor);
    EndChanges();
    return done;
}

bool AnimKeyCurve::ScaleValuesAndSlopes(bool selectedOnly, float factor)
{
    // The outer bracket keeps ScaleValues' own EndChanges from delivering, so listeners hear of
    // both steps once.
    BeginChanges();
    ScaleValues(selectedOnly, factor);
    const bool done = ScaleChosenTangents(selectedOnly, factor);
    EndChanges();
    return done;
}

bool AnimKeyCurve::KeepsSeparation(int index, TimeValue time) const
{
    const int64_t separation = KeySeparation().Ticks();
    // The subtraction is done in __int128 so extreme tick values cannot overflow. Example:
    // separation 10, previous key at 100 and a time of 105 fails the check.
    if (index > 0 && !(__int128(time.Ticks()) - Ticks(index - 1) >= separation))
        return false;
    return index >= count_ - 1 || __int128(Ticks(index + 1)) - time.Ticks() >= separation;
}

int AnimKeyCurve::ReAddKey(const MovedKey& moved)
{
    // The tangents are set after AddKey and only when it succeeds. The result is AddKey's index.
    const int index = AddKey(moved.key.time, moved.key, nullptr);
    if (index >= 0)
    {
        SetLeftTangent(index, moved.left, false);
        SetRightTangent(index, moved.right, false);
    }
    return index;
}

AnimKeyCurve::MovedKey AnimKeyCurve::TakeForMove(int index, TimeValue time, float value) const
{
    MovedKey moved{KeyDataAt(index), LeftTangentOfKey(index), RightTangentOfKey(index)};
    moved.key.time = time;
    moved.key.value = value;
    return moved;
}

// A move that keeps the separation happens in place. Otherwise the key is dropped and re-added so
// it lands in its sorted place. Returns the key's new index, or -1 for an invalid index.
int AnimKeyCurve::SetKeyTimeKeepingShape(int index, TimeValue time)
{
    if (!ValidIndex(index))
        return -1;
    if (KeepsSeparation(index, time))
    {
        SetKeyTime(index, time);
        return index;
    }
    BeginChanges();
    const MovedKey moved = TakeForMove(index, time, Value(index));
    DropKey(index);
    const int movedTo = ReAddKey(moved);
    EndChanges();
    return movedTo;
}

bool AnimKeyCurve::OffsetKeys(bool selectedOnly, TimeValue timeOffset, float valueOffset)
{
    if (count_ == 0)
    {
        if (!selectedOnly)
            SetDefaultValue(defaultValue_ + valueOffset);
        return true;
    }
    BeginChanges();
    DropCache();
    // Moved in place unless a moved key would pass or come too near a key that stays.
    bool inPlace = true;
    // Only neighbours that stay are checked; two adjacent keys that both move keep their spacing.
    for (int k = 0; k < count_ && inPlace; ++k)
    {
        if (!Chosen(k, selectedOnly))
            continue;
        const TimeValue time = AddTicksSaturating(Slot(k).time, timeOffset.Ticks());
        const bool previousMoves = k > 0 && Chosen(k - 1, selectedOnly);
        const bool nextMoves = k + 1 < count_ && Chosen(k + 1, selectedOnly);
        const int64_t separation = KeySeparation().Ticks();
        if (k > 0 && !previousMoves && __int128(time.Ticks()) - Ticks(k - 1) < separation)
            inPlace = false;
        if (k + 1 < count_ && !nextMoves && __int128(Ticks(k + 1)) - time.Ticks() < separation)
            inPlace = false;
    }
    bool done = true;
    if (inPlace)
    {
        for (int k = 0; k < count_; ++k)
        {
            if (!Chosen(k, selectedOnly))
                continue;
            KeySlot& slot = Slot(k);
            slot.time = AddTicksSaturating(slot.time, timeOffset.Ticks());
            slot.value += valueOffset;
            RecordChange(KeyEvents::kKeyTime | KeyEvents::kKeyValue, k);
        }
    }
    else
    {
        KitArray<MovedKey> moved;
        // Going from last to first keeps the lower indices valid while keys are dropped.
        for (int k = count_ - 1; k >= 0 && done; --k)
        {
            if (!Chosen(k, selectedOnly))
                continue;
            done = moved.Append(TakeForMove(k, AddTicksSaturating(Slot(k).time, timeOffset.Ticks()),
                                            Value(k) + valueOffset)) >= 0 &&
                   DropKey(k);
        }
        for (const MovedKey& key : moved)
            done = ReAddKey(key) >= 0 && done;
    }
    EndChanges();
    return done;
}

} // namespace kit
