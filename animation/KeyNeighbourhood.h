// The keys around one key or one segment, read once from the key blocks, and the slope rules
// over them. A key's slopes depend on its neighbours (auto, TCB and clamped keys look at the keys
// before and after it), so a segment's control values need keys i-1 to i+2: sampling reads them
// here once instead of each rule walking the block table again. Internal to the key storage.
#pragma once

#include "animation/AnimKeyCurve.h"
#include "animation/KeyTimeMath.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kit
{

struct AnimKeyCurve::Neighbourhood
{
    static constexpr int kMaxKeys = 4;

    int count = 0; // keys of the whole curve
    int first = 0; // index of keys[0]
    struct Key
    {
        int64_t ticks;
        float value;
        const KeyAttr* attr; // never null: the default attribute stands in
    };
    Key keys[kMaxKeys];

    // The index must be one of the keys held.
    int64_t Ticks(int index) const { return keys[index - first].ticks; }
    float Value(int index) const { return keys[index - first].value; }
    const KeyAttr& Attr(int index) const { return *keys[index - first].attr; }

    // The rules behind the curve's queries of the same names; each reads only the key and the
    // keys beside it.
    float LeftSlope(int index) const;
    float RightSlope(int index) const;
    NeighbourSlopePair NeighbourSlopes(int index) const;
    float ProgressiveClampSlope(int index) const;
    FlatSides ClampTest(int index) const;
    // The slope from key `from` to the next (0 between keys of one time).
    double SegmentSlope(int from) const;
    // The slopes that leave key i and arrive at key i + 1, the segment's two sides.
    struct SidePair
    {
        float right;
        float left;
    };
    SidePair SegmentSlopes(int i) const;

private:
    float AutoSlope(int index, float bias, uint32_t flags, bool left) const;
    // An auto key's slope from the keys beside it.
    float ChordSlope(int index, bool left) const;
    float TcbSlope(int index, const KeyAttr& tcb, bool left) const;
};

inline AnimKeyCurve::Neighbourhood AnimKeyCurve::KeysAround(int from, int to) const
{
    Neighbourhood around;
    around.count = count_;
    around.first = std::max(from, 0);
    const int held = std::min(to, count_ - 1) - around.first + 1;
    const int offset = around.first % kKeysPerBlock;
    const KeySlot* run = &table_[around.first / kKeysPerBlock][offset];
    for (int k = 0; k < held; ++k)
    {
        // The keys of a block lie side by side; a run may go on in the next block.
        const KeySlot& slot = offset + k < kKeysPerBlock ? run[k] : Slot(around.first + k);
        around.keys[k] = {slot.time.Ticks(), slot.value,
                          slot.attr ? slot.attr : KeyStorageGlobals::DefaultAttr()};
    }
    return around;
}

inline float AnimKeyCurve::Neighbourhood::ChordSlope(int index, bool left) const
{
    // Between the neighbours, the key itself standing in for a missing one.
    const int from = left ? index - 1 : index + 1;
    const int to = left ? std::min(index + 1, count - 1) : std::max(index - 1, 0);
    return float(SlopeBetween(Value(from) - Value(to), Ticks(from), Ticks(to)));
}

inline AnimKeyCurve::Neighbourhood::SidePair AnimKeyCurve::Neighbourhood::SegmentSlopes(int i) const
{
    // What the rules come to for two keys of the common kind: unclamped, time-independent auto
    // keys whose biases on the segment are flat (the default attribute is one).
    constexpr uint32_t kRuleBits = KeyFlags::kInterpolationMask | KeyFlags::kAuto | KeyFlags::kTcb |
                                   KeyFlags::kUser | KeyFlags::kClampProgressive | KeyFlags::kClamp;
    constexpr uint32_t kChordKey = KeyFlags::kCubic | KeyFlags::kAuto | KeyFlags::kTimeIndependent;
    const KeyAttr& from = Attr(i);
    const KeyAttr& to = Attr(i + 1);
    // The words read as Word() does, without a call per word.
    if ((from.flags & kRuleBits) == kChordKey && (to.flags & kRuleBits) == kChordKey &&
        std::fabs(std::bit_cast<float>(from.data.words[0])) < 0.01f &&
        std::fabs(std::bit_cast<float>(from.data.words[1])) < 0.01f)
        return {ChordSlope(i, false), ChordSlope(i + 1, true)};
    return {RightSlope(i), LeftSlope(i + 1)};
}

} // namespace kit
