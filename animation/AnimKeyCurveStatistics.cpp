// Curve-level key operations that read the keys as a whole: comparison, counts by kind,
// interpolation and tangent-mode unions, key intervals, regularity, value ranges, and the
// consistency of the storage itself; and the raw replacement of all keys.
#include "animation/AnimKeyCurve.h"

#include "foundation/KitStatus.h"

#include <algorithm>
#include <cmath>

namespace kit
{

using namespace KeyFlags;

namespace
{

// An absolute margin, not a relative one, so for values well away from zero, Near only accepts an
// exact match.
constexpr double kEqualMargin = 2.220446049250313e-16;

bool Near(double a, double b)
{
    return std::fabs(a - b) <= kEqualMargin;
}

// Computes later - earlier in 128 bits and clamps the result into the int64_t range instead of
// wrapping.
int64_t SaturatedDifference(int64_t later, int64_t earlier)
{
    return int64_t(std::clamp<__int128>(__int128(later) - earlier, INT64_MIN, INT64_MAX));
}

} // namespace

// Curves are equal when the key count, default value, and each key's ticks, value and
// interpolation match. Cubic keys must also share their tangent mode and the data words that mode
// uses: three for TCB, two for user modes, none otherwise. Words beyond those are not compared.
bool AnimKeyCurve::CurvesEqual(const AnimKeyCurve& other) const
{
    if (count_ != other.count_ || !Near(defaultValue_, other.defaultValue_))
        return false;
    for (int k = 0; k < count_; ++k)
    {
        const KeyAttr& a = Attr(k);
        const KeyAttr& b = other.Attr(k);
        if (Ticks(k) != other.Ticks(k) || !Near(Value(k), other.Value(k)) ||
            a.Interpolation() != b.Interpolation())
            return false;
        if (!a.IsCubic())
            continue;
        if (a.Mode() != b.Mode())
            return false;
        const int words = a.Mode() == kTcb ? 3 : IsUserMode(a.Mode()) ? 2 : 0;
        for (int w = 0; w < words; ++w)
            if (!Near(a.Word(w), b.Word(w)))
                return false;
    }
    return true;
}

// Each key is counted at most once. Cubic keys are tallied by tangent mode, and a cubic mode
// outside the five listed is counted nowhere.
AnimKeyCurve::KeyKindTally AnimKeyCurve::KeyKindCounts() const
{
    KeyKindTally tally;
    for (int k = 0; k < count_; ++k)
    {
        const KeyAttr& attr = Attr(k);
        if (attr.Interpolation() == kConstant)
            ++tally.constant;
        else if (attr.Interpolation() == kLinear)
            ++tally.linear;
        else if (attr.IsCubic())
        {
            switch (attr.Mode())
            {
            case kAuto: ++tally.cubicAuto; break;
            case kAutoBreak: ++tally.cubicAutoBreak; break;
            case kUser: ++tally.cubicUser; break;
            case kUserBreak: ++tally.cubicBreak; break;
            case kTcb: ++tally.cubicTcb; break;
            default: break;
            }
        }
    }
    return tally;
}

// ORs each key's masked flags into bits. mixed ends true exactly when the keys' masked bits are
// not all equal: the first key that differs from the common value so far also differs from the
// union. With no keys, it returns false with bits 0.
bool AnimKeyCurve::FlagUnion(uint32_t mask, uint32_t& bits, bool* mixed, KitStatus* status) const
{
    bits = 0;
    if (mixed)
        *mixed = false;
    if (count_ == 0)
    {
        if (status)
            status->SetFormatted(KitStatus::UnknownError, "No keys");
        return false;
    }
    for (int k = 0; k < count_; ++k)
    {
        const uint32_t keyBits = Attr(k).flags & mask;
        if (mixed && k > 0 && keyBits != bits)
            *mixed = true;
        bits |= keyBits;
    }
    return true;
}

bool AnimKeyCurve::InterpolationUnion(uint32_t& bits, bool* mixed, KitStatus* status) const
{
    return FlagUnion(kInterpolationMask, bits, mixed, status);
}

bool AnimKeyCurve::TangentModeUnion(uint32_t& bits, bool* mixed, KitStatus* status) const
{
    return FlagUnion(kTangentMask, bits, mixed, status);
}

// Fewer than two keys leave intervals at its defaults. Example: ticks 0, 10, 25 give minimum 10,
// maximum 15, and average 25 / 2 = 12, truncated.
AnimKeyCurve::KeyIntervals AnimKeyCurve::KeyIntervalStats() const
{
    KeyIntervals intervals;
    if (count_ < 2)
        return intervals;
    int64_t shortest = INT64_MAX;
    int64_t longest = INT64_MIN;
    for (int k = 1; k < count_; ++k)
    {
        // Each gap saturates, so the extremes of a very wide curve do not wrap.
        const int64_t interval = SaturatedDifference(Ticks(k), Ticks(k - 1));
        shortest = std::min(shortest, interval);
        longest = std::max(longest, interval);
    }
    intervals.average =
        TimeValue(int64_t((__int128(Ticks(count_ - 1)) - Ticks(0)) / (count_ - 1)));
    intervals.minimum = TimeValue(shortest);
    intervals.maximum = TimeValue(longest);
    return intervals;
}

// The loop starts at index 1, so the first key is never considered. A match needs a cubic auto key
// whose first two data words are both zero.
bool AnimKeyCurve::HasFlatAutoKey() const
{
    for (int k = 1; k < count_; ++k)
    {
        const KeyAttr& attr = Attr(k);
        if (attr.IsCubic() && attr.Mode() == kAuto && attr.data.words[0] == 0 &&
            attr.data.words[1] == 0)
            return true;
    }
    return false;
}

// Returns 0 when there are no keys, when the interpolations are mixed, or when any cubic key is
// not in an auto mode. It returns 1 when some later interval differs from the first interval by
// more than one tick, and 2 otherwise, including for a single key. Both output pointers must be
// valid. Example: ticks 0, 10, 21 give 2; ticks 0, 10, 22 give 1.
int AnimKeyCurve::StepRegularity(TimeValue* firstTime, TimeValue* firstInterval) const
{
    *firstTime = TimeValue(0);
    *firstInterval = TimeValue(0);
    if (count_ == 0)
        return 0;
    const uint32_t interpolation = Attr(0).Interpolation();
    for (int k = 0; k < count_; ++k)
    {
        const KeyAttr& attr = Attr(k);
        if (attr.Interpolation() != interpolation || (attr.IsCubic() && !IsAutoMode(attr.Mode())))
            return 0;
    }
    *firstTime = Slot(0).time;
    if (count_ < 2)
        return 2;
    const int64_t step = SaturatedDifference(Ticks(1), Ticks(0));
    *firstInterval = TimeValue(step);
    for (int k = 2; k < count_; ++k)
    {
        const __int128 interval = __int128(Ticks(k)) - Ticks(k - 1);
        if (interval - step > 1 || step - interval > 1)
            return 1;
    }
    return 2;
}

// first and last are clamped to the valid indices. A NaN value never matches. On a failed Append,
// the indices already added remain.
bool AnimKeyCurve::CollectKeysInValueRange(KitArray<int>& indices, int first, int last, float low,
                                           float high) const
{
    for (int k = std::max(first, 0); k <= std::min(last, count_ - 1); ++k)
        if (Value(k) >= low && Value(k) <= high && indices.Append(k) < 0)
            return false;
    return true;
}

// Checks the block table invariants. Capacity is a whole number of blocks, and the table is null
// exactly when capacity is zero. Entries up to lastBlock_ are set and the rest are null, and
// count_ fits in the blocks in use. firstBlockKeys_ is 0 with no blocks, 1 to kKeysPerBlock with
// one block, and full otherwise.
bool AnimKeyCurve::StorageConsistent() const
{
    if (capacity_ < 0 || capacity_ % kKeysPerBlock != 0 || (table_ == nullptr) != (capacity_ == 0))
        return false;
    const int entries = capacity_ / kKeysPerBlock;
    if (lastBlock_ < -1 || lastBlock_ >= std::max(entries, 1) || count_ < 0 ||
        count_ > KeysInBlocks())
        return false;
    for (int b = 0; b < entries; ++b)
        if ((table_[b] != nullptr) != (b <= lastBlock_))
            return false;
    // One entry is the inline one; only a lone first block is short.
    if ((entries == 1) != (table_ == &firstEntry_))
        return false;
    if (lastBlock_ < 0)
        return firstBlockKeys_ == 0;
    return lastBlock_ == 0 ? firstBlockKeys_ > 0 && firstBlockKeys_ <= kKeysPerBlock
                           : firstBlockKeys_ == kKeysPerBlock;
}

// A null keys pointer is accepted only with count 0. The loop stops at the first key whose record
// cannot be taken and then returns false. CoalesceKeyAttrs still runs over all keys either way.
bool AnimKeyCurve::SetKeysRaw(const AnimKeyData* keys, int count)
{
    if (count < 0 || (count > 0 && !keys))
        return false;
    BeginChanges();
    bool done = ReserveKeys(count, true);
    // Raw keys are taken as they come, in whatever time order.
    for (int k = 0; k < count && done; ++k)
    {
        const AnimKeyData& key = keys[k];
        // Only the record of the key just appended is compared, so equal records that are not
        // adjacent get separate records until CoalesceKeyAttrs runs.
        KeyAttr* attr = count_ > 0 ? Slot(count_ - 1).attr : nullptr;
        if (attr && attr->SameContents(key.flags, key.data))
            ++attr->shareCount;
        else if (!(attr = KeyStorageGlobals::TakeAttr(key.flags, key.data)))
            done = false;
        if (done)
            AppendWithAttr(key.time, key.value, attr);
    }
    CoalesceKeyAttrs(0, count_);
    EndChanges();
    return done;
}

} // namespace kit
