/*
 * Records are built by placement new in KitMalloc memory, so a failed allocation gives null
 * instead of throwing; DestroyRecord is the matching release. Weights and velocities sit as 16-bit
 * shorts in the data words, and TCB keys keep their parameters there as floats. Each setter that
 * makes a key cubic resets weights and velocities only when the key was not cubic before, so a key
 * that stays cubic keeps them.
 */
#include "objects/AnimKeyRecord.h"

#include "foundation/KitMemory.h"

#include <new>

namespace kit
{

AnimKeyRecord::AnimKeyRecord()
{
    // A new key starts with the same default weights in shorts 2 and 3 that
    // ResetWeightsAndVelocities restores.
    data_.SetShortAt(2, KeyAttrData::kDefaultWeight);
    data_.SetShortAt(3, KeyAttrData::kDefaultWeight);
}

AnimKeyRecord::AnimKeyRecord(const AnimKeyRecord& other)
    : time_(other.time_), value_(other.value_), flags_(other.flags_), data_(other.data_)
{
}

AnimKeyRecord* AnimKeyRecord::MakeDefault()
{
    void* block = KitMalloc(sizeof(AnimKeyRecord));
    return block ? ::new (block) AnimKeyRecord() : nullptr;
}

AnimKeyRecord* AnimKeyRecord::MakeCopy(const AnimKeyRecord* record)
{
    if (!record)
        return nullptr;
    void* block = KitMalloc(sizeof(AnimKeyRecord));
    return block ? ::new (block) AnimKeyRecord(*record) : nullptr;
}

void AnimKeyRecord::DestroyRecord(AnimKeyRecord* record)
{
    KitDelete(record);
}

void AnimKeyRecord::AssignContents(TimeValue time, float value, uint32_t flags,
                                   const KeyAttrData& data)
{
    time_ = time;
    value_ = value;
    flags_ = flags;
    data_ = data;
}

AnimKeyRecord& AnimKeyRecord::Assign(const AnimKeyRecord& other)
{
    // The time goes through the virtual SetTime, so a subclass that overrides it sees the change;
    // the other members are copied directly.
    SetTime(other.Time());
    value_ = other.value_;
    flags_ = other.flags_;
    data_ = other.data_;
    return *this;
}

void AnimKeyRecord::ResetWeightsAndVelocities()
{
    flags_ &= ~(kWeightMask | kVelocityMask);
    data_.SetShortAt(2, KeyAttrData::kDefaultWeight);
    data_.SetShortAt(3, KeyAttrData::kDefaultWeight);
    data_.SetShortAt(4, 0);
    data_.SetShortAt(5, 0);
}

void AnimKeyRecord::SetTimeAndValue(TimeValue time, float value)
{
    time_ = time;
    value_ = value;
    if (InterpolationBits() != kInterpolationCubic)
        ResetWeightsAndVelocities();
    SetBits(kInterpolationMask, kInterpolationCubic);
    SetBits(kTangentMask, kTangentDefault);
    data_.SetFloatAt(0, 0.0f);
    data_.SetFloatAt(1, 0.0f);
    // The weights go back to their defaults even on a key that was cubic already; the velocity
    // switches stay as they were.
    flags_ &= ~kWeightMask;
    data_.SetShortAt(2, KeyAttrData::kDefaultWeight);
    data_.SetShortAt(3, KeyAttrData::kDefaultWeight);
    data_.SetShortAt(4, 0);
    data_.SetShortAt(5, 0);
    flags_ &= ~kVisibilityMask;
}

void AnimKeyRecord::SetTimeValueTcb(TimeValue time, float value, float tension, float continuity,
                                    float bias)
{
    time_ = time;
    value_ = value;
    if (InterpolationBits() != kInterpolationCubic)
        ResetWeightsAndVelocities();
    // The cleared bits cover every bit of the interpolation and tangent fields, break bit
    // included, except the ones the next line sets, so the OR leaves exactly cubic interpolation
    // with the TCB tangent mode.
    flags_ &= ~(0x6u | 0x100u | 0x400u | kBreakBit | 0x1000u | 0x2000u | 0x4000u);
    flags_ |= kInterpolationCubic | kTangentTcb;
    data_.SetFloatAt(0, tension);
    data_.SetFloatAt(1, continuity);
    data_.SetFloatAt(2, bias);
    flags_ &= ~kVisibilityMask;
}

void AnimKeyRecord::SetInterpolationBits(uint32_t interpolation)
{
    // The reset runs only on a move into cubic from another mode; setting cubic again on a cubic
    // key keeps its weights and velocities.
    if (InterpolationBits() != kInterpolationCubic &&
        (interpolation & kInterpolationMask) == kInterpolationCubic)
        ResetWeightsAndVelocities();
    SetBits(kInterpolationMask, interpolation);
}

uint32_t AnimKeyRecord::TangentBits(bool withGenericBits) const
{
    // IsTcb uses only the mode bits, so other bits of the field, such as the 0x2000 in
    // kTangentDefault, do not hide a TCB key.
    return flags_ & (withGenericBits ? kTangentMask : 0xf00u);
}

void AnimKeyRecord::SetWeightAdjusting(int index, double weight)
{
    // The weight is narrowed to float before KeyAttrData::SetWeight stores it.
    data_.SetWeight(index, float(weight));
}

// TCB keys keep floats in words 0 to 3 only; indexes 4 and 5 always name the 16-bit velocities
// of word 3, so no index reaches past the four words.
float AnimKeyRecord::DataWord(int index) const
{
    // Words 0 and 1 are always floats, 2 and 3 only on TCB keys; any other index reads a short
    // divided by 9999, so a stored 5000 reads as about 0.50005.
    if (index < 2 || (index < 4 && IsTcb()))
        return data_.FloatAt(index);
    return float(data_.ShortAt(index)) / 9999.0f;
}

void AnimKeyRecord::SetDataWord(int index, float value)
{
    if (index < 2 || (index < 4 && IsTcb()))
    {
        data_.SetFloatAt(index, value);
        return;
    }
    // The index test is the same as DataWord's, so reads and writes agree on one layout: shorts 2
    // and 3 take EncodeKeyWeight, 4 and 5 take EncodeKeyScaled.
    data_.SetShortAt(index, index < 4 ? EncodeKeyWeight(value) : EncodeKeyScaled(value));
}

} // namespace kit
