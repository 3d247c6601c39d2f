// Curve-level key operations on spans: pasting another curve's keys over a time span (plainly,
// scaled, or offset and mirrored), merging two curves, appending one curve to another. Pasted
// keys share the source's records and go in as one run, so a paste costs one pass over the keys.
#include "animation/AnimKeyCurve.h"

#include "animation/KeyTimeMath.h"

#include <cmath>

namespace kit
{

using namespace KeyFlags;

namespace
{

// True only for a cubic key whose tangent mode is a user or an auto mode. PasteRun uses this to
// decide which end keys of a pasted run take back the slopes the target had at the span edges.
bool IsUserOrAutoKey(const KeyAttr& attr)
{
    return attr.IsCubic() && (IsUserMode(attr.Mode()) || IsAutoMode(attr.Mode()));
}

} // namespace

// Returns the number of keys strictly earlier than the time, which is also the index where a key
// at that time would go. It returns count_ when every key is earlier. Example: for key times 0,
// 10, 10, 20 and time 10, the search narrows to low 1, so the result is 1; for time 25 the result
// is 4.
int AnimKeyCurve::KeysBefore(TimeValue time) const
{
    // Keys are in time order, so a binary search finds the first key at or after the time.
    int low = 0;
    int high = count_;
    while (low < high)
    {
        // Taking half the gap instead of (low + high) / 2 keeps the sum from overflowing int.
        const int middle = low + (high - low) / 2;
        if (Slot(middle).time < time)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Inserts source keys first..last at index at, shifted by offset ticks. The records are not
// copied: each inserted slot shares the source's record and raises its shareCount. The caller must
// choose at so that the times stay in order. An empty run returns true and does nothing.
bool AnimKeyCurve::InsertSharedRun(int at, const AnimKeyCurve& source, int first, int last,
                                   int64_t offset)
{
    const int run = last - first + 1;
    if (run <= 0)
        return true;
    // The test is written as run > kMaxKeyCount - count_ so that count_ + run cannot overflow.
    // When it fails, the call returns false before any key moves.
    if (run > kMaxKeyCount - count_ || !ReserveRoom(count_ + run, false))
        return false;
    // Shifts the count_ - at keys from index at upward by run slots, which opens the gap the loop
    // fills.
    MoveKeysUp(at, at + run, count_ - at);
    for (int k = 0; k < run; ++k)
    {
        KeySlot key = source.Slot(first + k);
        // A slot with no record gets the default record, so every inserted slot holds a counted
        // reference.
        if (!key.attr)
            key.attr = KeyStorageGlobals::DefaultAttr();
        ++key.attr->shareCount;
        // The shift saturates instead of wrapping, so a large offset pins a key at the end of the
        // time range.
        key.time = AddTicksSaturating(key.time, offset);
        Slot(at + k) = key;
    }
    count_ += run;
    DropCache();
    // One kKeyAdded change covers the whole inserted index range, not one change per key.
    RecordChangeRange(KeyEvents::kKeyAdded, at, at + run - 1);
    return true;
}

// Negates the first two float data words, but only for a cubic key in a user tangent mode. The
// key's shape stays matched after its value has been mirrored about an offset. Other keys are left
// as they are.
void AnimKeyCurve::MirrorUserSlopes(int index)
{
    EditKeyAttr(index, KeyEvents::kKeyAttr, [](uint32_t& flags, KeyAttrData& data) {
        if (IsCubic(flags) && IsUserMode(ModeOf(flags)))
        {
            data.SetFloatAt(0, -data.FloatAt(0));
            data.SetFloatAt(1, -data.FloatAt(1));
        }
    });
}

// The range first..last is inclusive and does nothing when first > last. Example: with offset 5
// and value 2, a key becomes 7 plainly or 3 when mirrored.
void AnimKeyCurve::OffsetValues(int first, int last, float offset, bool mirror)
{
    for (int k = first; k <= last; ++k)
    {
        SetKeyValue(k, mirror ? offset - Value(k) : offset + Value(k));
        if (mirror)
            MirrorUserSlopes(k);
    }
}

// Common core of the three paste methods. It clears the target over the span shifted by offset,
// inserts the source keys found in the span as one shared run, and reports their target indices
// and shifted times in pasted.
bool AnimKeyCurve::PasteRun(const AnimKeyCurve& source, TimeValue start, TimeValue end,
                            bool exactBounds, bool fill, TimeValue offset, PastedRun& pasted)
{
    pasted = PastedRun{};
    // Pasting a curve into itself returns false. Two empty curves return true with nothing
    // changed.
    if (&source == this || (count_ == 0 && source.count_ == 0))
        return &source != this;
    // A bound equal to MinusInfinite or Infinite counts as open. Only given bounds later get their
    // edge slopes restored.
    const bool startGiven = start != TimeValue::MinusInfinite();
    const bool endGiven = end != TimeValue::Infinite();
    if (source.count_ == 0)
    {
        // An empty source can only fill, and only when fill is set and the span is bounded and not
        // empty. The fill uses the source's default value, shifted like the keys.
        if (fill && startGiven && endGiven && start < end)
            FillSpan(AddTicksSaturating(start, offset.Ticks()),
                     AddTicksSaturating(end, offset.Ticks()), source.defaultValue_);
        return true;
    }
    // Selects the source keys from the first one at or after start to the last one at or before
    // end. Example: with source times 0, 10, 20, 30, start 5 and end 20, first is 1 and
    // KeysBefore(21) - 1 gives last 2.
    const int first = source.KeysBefore(start);
    const int last =
        (endGiven ? source.KeysBefore(AddTicksSaturating(end, 1)) : source.count_) - 1;
    if (first > last)
        return true;
    // Without exact bounds, the span shrinks to the times of the first and last selected keys.
    // Example: start 5 and end 20 become 10 and 20, so target keys between 5 and 10 survive.
    if (!exactBounds)
    {
        start = source.Slot(first).time;
        end = source.Slot(last).time;
    }
    const TimeValue from = AddTicksSaturating(start, offset.Ticks());
    const TimeValue to = AddTicksSaturating(end, offset.Ticks());
    // The slopes are sampled before the target's keys in the span are dropped, so they are the
    // slopes the curve had entering and leaving the span.
    const float slopeIn = SlopeAtTime(from, nullptr);
    const float slopeOut = SlopeAtTimeRight(to, nullptr);
    DropKeysInTimeRange(from, to, true);
    const int at = KeysBefore(from);
    if (!InsertSharedRun(at, source, first, last, offset.Ticks()))
        return false;
    // The run occupies target indices at through at + last - first.
    pasted = PastedRun{at, at + last - first, from, to};
    if (startGiven && IsUserOrAutoKey(Attr(pasted.first)))
        SetLeftSlope(pasted.first, slopeIn);
    if (endGiven && IsUserOrAutoKey(Attr(pasted.last)))
        SetRightSlope(pasted.last, slopeOut);
    return true;
}

// Pins the curve with keys one tick outside the span, then replaces everything inside it with two
// cubic user keys at from and to. Both hold the value, and the outer keys' slopes facing the span
// are zeroed.
void AnimKeyCurve::FillSpan(TimeValue from, TimeValue to, float value)
{
    // Keys just outside keep the curve's shape there; the span holds the value, flat.
    InsertKeyAt(AddTicksSaturating(from, -1), nullptr);
    InsertKeyAt(AddTicksSaturating(to, 1), nullptr);
    DropKeysInTimeRange(from, to, true);
    AnimKeyData flat;
    flat.value = value;
    flat.flags = kCubic | kUser;
    flat.time = from;
    const int first = AddKey(from, flat, nullptr);
    flat.time = to;
    const int last = AddKey(to, flat, nullptr);
    // A negative index means an AddKey call failed; the slopes are then left as they are.
    if (first < 0 || last < 0)
        return;
    SetRightSlope(first - 1, 0.0f);
    SetLeftSlope(last + 1, 0.0f);
}

// BeginChanges and EndChanges bracket the paste so its changes are grouped. EndChanges runs even
// when the paste fails.
bool AnimKeyCurve::PasteSpan(const AnimKeyCurve& source, TimeValue start, TimeValue end,
                             bool exactBounds, bool fill, TimeValue offset)
{
    BeginChanges();
    PastedRun pasted;
    const bool done = PasteRun(source, start, end, exactBounds, fill, offset, pasted);
    EndChanges();
    return done;
}

// Pastes, then scales each pasted value by a factor that moves linearly in time from startScale at
// the span start to endScale at its end. Example: for a span of 0 to 2 seconds, scales 1 and 3,
// and a key at 1 second, the position is 0.5 and the factor is 2.
bool AnimKeyCurve::PasteSpanScaled(const AnimKeyCurve& source, TimeValue start, TimeValue end,
                                   bool exactBounds, bool fill, TimeValue offset,
                                   float startScale, float endScale)
{
    BeginChanges();
    PastedRun pasted;
    const bool done = PasteRun(source, start, end, exactBounds, fill, offset, pasted);
    const double length = SecondsBetween(pasted.to.Ticks(), pasted.from.Ticks());
    for (int k = pasted.first; done && k <= pasted.last; ++k)
    {
        // A span of zero length gives every key position 0, so startScale applies throughout.
        const double position =
            length > 0.0 ? SecondsBetween(Ticks(k), pasted.from.Ticks()) / length : 0.0;
        SetKeyValue(k, float(Value(k) * ((1.0 - position) * startScale + position * endScale)));
    }
    EndChanges();
    return done;
}

// Pastes, then offsets the pasted values, and separately every key after the run, optionally
// mirroring each group about its offset. An offset within 1e-6 of zero skips its group entirely,
// so mirroring is skipped with it.
bool AnimKeyCurve::PasteSpanOffset(const AnimKeyCurve& source, TimeValue start, TimeValue end,
                                   float pastedOffset, float followingOffset, bool mirrorPasted,
                                   bool mirrorFollowing, bool exactBounds, bool fill,
                                   TimeValue offset)
{
    BeginChanges();
    PastedRun pasted;
    const bool done = PasteRun(source, start, end, exactBounds, fill, offset, pasted);
    if (done && std::fabs(pastedOffset) > 1e-6f)
        OffsetValues(pasted.first, pasted.last, pastedOffset, mirrorPasted);
    if (done && pasted.last >= 0 && std::fabs(followingOffset) > 1e-6f)
        OffsetValues(pasted.last + 1, count_ - 1, followingOffset, mirrorFollowing);
    EndChanges();
    return done;
}

// Fills result with a copy of this curve in which source's keys replace this curve's keys over
// source's whole time span. It returns false when result is either input or the copy fails. An
// empty source leaves a plain copy.
bool AnimKeyCurve::MergeInto(const AnimKeyCurve& source, AnimKeyCurve& result) const
{
    if (&result == this || &result == &source || !result.CopyKeysFrom(*this, true))
        return false;
    if (source.count_ == 0)
        return true;
    const TimeValue first = source.Slot(0).time;
    const TimeValue last = source.Slot(source.count_ - 1).time;
    // The user and break keys at the junctions keep the slopes they have in this curve.
    const int before = KeysBefore(first) - 1;
    const int after = KeysBefore(AddTicksSaturating(last, 1));
    const bool keepBefore = ValidIndex(before) && Attr(before).IsCubic() &&
                            IsUserMode(Attr(before).Mode());
    const bool keepAfter =
        ValidIndex(after) && Attr(after).IsCubic() && IsUserMode(Attr(after).Mode());
    const float beforeRight = keepBefore ? RightSlopeOfKey(before) : 0.0f;
    const float afterLeft = keepAfter ? LeftSlopeOfKey(after) : 0.0f;
    const float afterRight = keepAfter ? RightSlopeOfKey(after) : 0.0f;

    result.BeginChanges();
    result.DropKeysInTimeRange(first, last, true);
    const int at = result.KeysBefore(first);
    const bool done = result.InsertSharedRun(at, source, 0, source.count_ - 1, 0);
    if (done && keepBefore)
        result.SetRightSlope(at - 1, beforeRight);
    // Once the span is cleared, the key that followed the span sits right after the inserted run.
    const int following = at + source.count_;
    if (done && keepAfter)
    {
        // Switching to user break mode lets that key keep separate left and right slopes, which
        // are then restored.
        result.ChangeTangentMode(following, kUserBreak, true);
        result.SetLeftSlope(following, afterLeft);
        result.SetRightSlope(following, afterRight);
    }
    result.EndChanges();
    return done;
}

// Appends source's keys, shifted by offset, after this curve's last key. It returns false with
// nothing changed when source is this curve or when the shifted first key would fall before the
// last key. An empty source returns true.
bool AnimKeyCurve::AppendCurve(const AnimKeyCurve& source, TimeValue offset)
{
    if (&source == this || source.count_ == 0)
        return &source != this;
    const TimeValue first = AddTicksSaturating(source.Slot(0).time, offset.Ticks());
    if (count_ > 0 && first < Slot(count_ - 1).time)
        return false;
    BeginChanges();
    int from = 0;
    if (count_ > 0 && first == Slot(count_ - 1).time)
    {
        // The junction key becomes the source's first key: its record carries the segment after
        // the join and the left side of the key that follows it.
        KeySlot& junction = Slot(count_ - 1);
        junction.value = source.Value(0);
        ShareAttr(junction, SharedAttrOf(source, 0));
        RecordChange(KeyEvents::kWholeKey, count_ - 1);
        from = 1;
    }
    // Inserting at count_ appends. When the junction was merged, source key 0 is skipped.
    const bool done = InsertSharedRun(count_, source, from, source.count_ - 1, offset.Ticks());
    EndChanges();
    return done;
}

// Counts the ticks from time forward to the first key, or 0 when the time is not earlier or there
// are no keys. The difference is taken in 128 bits and capped at INT64_MAX. Example: a first key
// at 100 and time 40 give 60.
TimeValue AnimKeyCurve::GapBeforeFirstKey(TimeValue time) const
{
    if (count_ == 0 || !(time < Slot(0).time))
        return TimeValue(0);
    return TimeValue(int64_t(std::min<__int128>(__int128(Ticks(0)) - time.Ticks(), INT64_MAX)));
}

// The mirror of GapBeforeFirstKey: it counts the ticks from the last key forward to time, with the
// same cap.
TimeValue AnimKeyCurve::GapAfterLastKey(TimeValue time) const
{
    if (count_ == 0 || !(Slot(count_ - 1).time < time))
        return TimeValue(0);
    return TimeValue(
        int64_t(std::min<__int128>(__int128(time.Ticks()) - Ticks(count_ - 1), INT64_MAX)));
}

} // namespace kit
