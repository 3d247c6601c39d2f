// The keys around one key or one segment, read once from the key blocks, and the slope rules
// over them. A key's slopes depend on its neighbours (auto, TCB and clamped keys look at the keys
// before and after it), so a segment's control values need keys i-1 to i+2: sampling reads them
// here once (their slots found once) instead of each rule walking the block table again.
// Internal to the key storage.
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
    int first = 0; // index of slots[0], which may lie before the first key (then unused)
    const KeySlot* slots[kMaxKeys] = {};

    // The index must be one of the keys held.
    int64_t Ticks(int index) const { return slots[index - first]->time.Ticks(); }
    float Value(int index) const { return slots[index - first]->value; }
    const KeyAttr& Attr(int index) const
    {
        const KeyAttr* attr = slots[index - first]->attr;
        return attr ? *attr : *KeyStorageGlobals::DefaultAttr();
    }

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
    around.first = from;
    for (int k = std::max(from, 0); k <= std::min(to, count_ - 1); ++k)
        around.slots[k - from] = &Slot(k);
    return around;
}

inline AnimKeyCurve::Neighbourhood AnimKeyCurve::KeysAroundSegment(int i) const
{
    const unsigned offset = unsigned(i) % kKeysPerBlock;
    if (i == 0 || i + 2 >= count_ || offset == 0 || offset + 2 >= kKeysPerBlock)
        return KeysAround(i - 1, i + 2);
    // Mostly all four lie side by side in one block.
    const KeySlot* run = &table_[unsigned(i) / kKeysPerBlock][offset - 1];
    return {count_, i - 1, {run, run + 1, run + 2, run + 3}};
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
