// Key editing: single-key edits of time, value and the attribute record (words, flag fields,
// interpolation, tangent mode, whole keys, tangent scaling). A shared record is copied first; an
// edit that leaves the record as it was records nothing.
#include "animation/AnimKeyCurve.h"

#include <cstring>

namespace kit
{

using namespace KeyFlags;

// Compares the new flags and data byte for byte with the key's current record, so an edit that
// changes nothing returns true without copying the record or recording an event. Otherwise
// PrivateAttr supplies a writable record, and the method returns false if it cannot. The new
// record is written, the cache is dropped and the given events are recorded once for this index.
bool AnimKeyCurve::CommitKeyAttr(int index, uint32_t flags, const KeyAttrData& data,
                                 uint32_t events)
{
    const KeyAttr& current = Attr(index);
    if (flags == current.flags && std::memcmp(&data, &current.data, sizeof data) == 0)
        return true;
    KeyAttr* attr = PrivateAttr(index);
    if (!attr)
        return false;
    attr->flags = flags;
    attr->data = data;
    DropCache();
    RecordChange(events, index);
    return true;
}

// Columns 0 and 1 are floats. Columns 2 and 3 are shorts encoded with EncodeKeyWeight, and columns
// 4 and 5 are shorts encoded with EncodeKeyScaled. A column outside 0..5 returns false and edits
// nothing.
bool AnimKeyCurve::SetKeyAttrWord(int index, int column, float value)
{
    if (column < 0 || column > 5)
        return false;
    return EditKeyAttr(index, KeyEvents::kKeyAttr, [&](uint32_t&, KeyAttrData& data) {
        // Compared after decoding: +0 and -0 are one slope.
        if (column < 2)
        {
            // Writing -0 over +0 leaves the bytes untouched, so the byte-wise comparison in
            // CommitKeyAttr sees no change and nothing is recorded.
            if (data.FloatAt(column) != value)
                data.SetFloatAt(column, value);
        }
        else
            data.SetShortAt(column, column < 4 ? EncodeKeyWeight(value) : EncodeKeyScaled(value));
    });
}

// Reads and writes columns 0..3 as floats only; any other column returns false.
bool AnimKeyCurve::SetKeyAttrFloat(int index, int column, float value)
{
    if (column < 0 || column > 3)
        return false;
    return EditKeyAttr(index, KeyEvents::kKeyAttr, [&](uint32_t&, KeyAttrData& data) {
        if (data.FloatAt(column) != value)
            data.SetFloatAt(column, value);
    });
}

// Only the bits in mask change, and bits outside it are ignored. For example, flags 1010, mask
// 0110 and bits 0101 give (1010 & 1001) | (0101 & 0110) = 1100.
bool AnimKeyCurve::SetKeyFlags(int index, uint32_t mask, uint32_t bits, uint32_t events)
{
    return EditKeyAttr(index, events, [&](uint32_t& flags, KeyAttrData&) {
        flags = (flags & ~mask) | (bits & mask);
    });
}

bool AnimKeyCurve::SetWeightedMode(int index, uint32_t bits, uint32_t mask)
{
    // Cutting the mask down to kWeightedMask means a caller cannot touch any other flag through
    // this call.
    return SetKeyFlags(index, mask & kWeightedMask, bits, KeyEvents::kKeyAttr);
}

bool AnimKeyCurve::SetVelocityMode(int index, uint32_t bits, uint32_t mask)
{
    return SetKeyFlags(index, mask & kVelocityMask, bits, KeyEvents::kKeyAttr);
}

bool AnimKeyCurve::SetTangentVisibility(int index, uint32_t bits)
{
    // Tangent visibility is reported as a selection event, not as a key attribute change.
    return SetKeyFlags(index, kShowMask, bits, KeyEvents::kSelection);
}

bool AnimKeyCurve::SetBreak(int index, bool on)
{
    return SetKeyFlags(index, kBreak, on ? kBreak : 0, KeyEvents::kKeyAttr);
}

bool AnimKeyCurve::SetConstantNext(int index, uint32_t word)
{
    // Only the kConstantNext bit is taken from word; the rest of it is ignored.
    return SetKeyFlags(index, kConstantNext, word, KeyEvents::kKeyAttr);
}

bool AnimKeyCurve::ChangeTangentMode(int index, uint32_t mode, bool keepMode)
{
    return EditKeyAttr(index, KeyEvents::kKeyAttr, [&](uint32_t& flags, KeyAttrData&) {
        uint32_t tangent = mode & kTangentMask;
        // IsCubic tests the flags as they are before this edit. Switching a cubic key to an auto
        // mode adds kTimeIndependent unless keepMode is set.
        if (IsCubic(flags) && (tangent & kAuto) && !keepMode)
            tangent |= kTimeIndependent;
        flags = (flags & ~kTangentMask) | tangent;
    });
}

bool AnimKeyCurve::SetInterpolation(int index, uint32_t interpolation)
{
    return EditKeyAttr(index, KeyEvents::kKeyAttr, [&](uint32_t& flags, KeyAttrData& data) {
        SetKeyInterpolation(flags, data, interpolation);
    });
}

bool AnimKeyCurve::SetKeyTime(int index, TimeValue time)
{
    if (!ValidIndex(index))
        return false;
    // Writes the time straight into the slot; nothing here moves the key among its neighbours.
    Slot(index).time = time;
    DropCache();
    RecordChange(KeyEvents::kKeyTime, index);
    return true;
}

bool AnimKeyCurve::SetKeyValue(int index, float value)
{
    if (!ValidIndex(index))
        return false;
    Slot(index).value = value;
    DropCache();
    RecordChange(KeyEvents::kKeyValue, index);
    return true;
}

bool AnimKeyCurve::SetWholeKeyAttr(int index, TimeValue time, float value, uint32_t flags,
                                   const KeyAttrData& data)
{
    if (!ValidIndex(index))
        return false;
    KeySlot& slot = Slot(index);
    // The attribute record is assigned first, so if that fails the time and value stay as they
    // were.
    if (!AssignAttr(slot, flags, data))
        return false;
    slot.time = time;
    slot.value = value;
    DropCache();
    RecordChange(KeyEvents::kWholeKey, index);
    return true;
}

bool AnimKeyCurve::SetKeyTCB(int index, TimeValue time, float value, float tension,
                             float continuity, float bias)
{
    // Words 0..2 hold tension, continuity and bias. The flags become exactly kCubic | kTcb, which
    // drops any other flags the key had.
    KeyAttrData data;
    data.SetFloatAt(0, tension);
    data.SetFloatAt(1, continuity);
    data.SetFloatAt(2, bias);
    return SetWholeKeyAttr(index, time, value, kCubic | kTcb, data);
}

bool AnimKeyCurve::SetWholeKey(int index, TimeValue time, float value,
                               const KeyAttrSettings& settings)
{
    if (!ValidIndex(index))
        return false;
    // Starts from the key's current flags and data, so any field the settings do not assign keeps
    // its present value.
    uint32_t flags = Attr(index).flags;
    KeyAttrData data = Attr(index).data;
    AssignKeyAttr(flags, data, settings);
    return SetWholeKeyAttr(index, time, value, flags, data);
}

bool AnimKeyCurve::ScaleKeyTangents(int index, float factor)
{
    // A factor of 1, an invalid index or a non-cubic key returns true with nothing changed. So
    // does a mode that is neither auto nor user.
    if (factor == 1.0f || !ValidIndex(index) || !Attr(index).IsCubic())
        return true;
    const uint32_t mode = Attr(index).Mode();
    if (!IsAutoMode(mode) && !IsUserMode(mode))
        return true;
    // Auto keys keep their right bias; the next-left word is a slope when either key is user.
    const bool nextUser = index + 1 < count_ && IsUserMode(Attr(index + 1).Mode());
    return EditKeyAttr(index, KeyEvents::kKeyAttr, [&](uint32_t&, KeyAttrData& data) {
        // Word 0 is a slope only for user keys; for auto keys it is a bias and stays unscaled. For
        // example, factor 2 turns a right slope of 0.5 into 1.0.
        if (IsUserMode(mode))
            data.SetFloatAt(0, data.FloatAt(0) * factor);
        // Word 1 is scaled when either this key or the next one is a user key, because then it
        // holds a slope.
        if (IsUserMode(mode) || nextUser)
            data.SetFloatAt(1, data.FloatAt(1) * factor);
    });
}

} // namespace kit
