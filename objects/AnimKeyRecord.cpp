#include "objects/AnimKeyRecord.h"

#include "foundation/KitMemory.h"

#include <cmath>
#include <new>

namespace kit
{

namespace
{
// The low 16 bits of value x 9999 truncated toward zero; products beyond any integer range (and
// NaN) give 0 rather than an undefined conversion.
int16_t ScaledLowBits(float value)
{
    const float product = value * 9999.0f;
    if (!(std::fabs(product) < 9.0e18f))
        return 0;
    return int16_t(uint16_t(uint64_t(int64_t(product))));
}
} // namespace

AnimKeyRecord::AnimKeyRecord()
{
    mData.SetShortAt(2, KeyAttrData::kDefaultWeight);
    mData.SetShortAt(3, KeyAttrData::kDefaultWeight);
}

AnimKeyRecord::AnimKeyRecord(const AnimKeyRecord& other)
    : mTime(other.mTime), mValue(other.mValue), mFlags(other.mFlags), mData(other.mData)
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

AnimKeyRecord& AnimKeyRecord::Assign(const AnimKeyRecord& other)
{
    SetTime(other.Time());
    mValue = other.mValue;
    mFlags = other.mFlags;
    mData = other.mData;
    return *this;
}

void AnimKeyRecord::ResetWeightsAndVelocities()
{
    mFlags &= ~(kWeightMask | kVelocityMask);
    mData.SetShortAt(2, KeyAttrData::kDefaultWeight);
    mData.SetShortAt(3, KeyAttrData::kDefaultWeight);
    mData.SetShortAt(4, 0);
    mData.SetShortAt(5, 0);
}

void AnimKeyRecord::SetTimeAndValue(TimeValue time, float value)
{
    mTime = time;
    mValue = value;
    if (InterpolationBits() != kInterpolationCubic)
        ResetWeightsAndVelocities();
    SetBits(kInterpolationMask, kInterpolationCubic);
    SetBits(kTangentMask, kTangentDefault);
    mData.SetFloatAt(0, 0.0f);
    mData.SetFloatAt(1, 0.0f);
    // The weights go back to their defaults even on a key that was cubic already; the velocity
    // switches stay as they were.
    mFlags &= ~kWeightMask;
    mData.SetShortAt(2, KeyAttrData::kDefaultWeight);
    mData.SetShortAt(3, KeyAttrData::kDefaultWeight);
    mData.SetShortAt(4, 0);
    mData.SetShortAt(5, 0);
    mFlags &= ~kVisibilityMask;
}

void AnimKeyRecord::SetTimeValueTcb(TimeValue time, float value, float tension, float continuity,
                                    float bias)
{
    mTime = time;
    mValue = value;
    if (InterpolationBits() != kInterpolationCubic)
        ResetWeightsAndVelocities();
    mFlags &= ~(0x6u | 0x100u | 0x400u | kBreakBit | 0x1000u | 0x2000u | 0x4000u);
    mFlags |= kInterpolationCubic | kTangentTcb;
    mData.SetFloatAt(0, tension);
    mData.SetFloatAt(1, continuity);
    mData.SetFloatAt(2, bias);
    mFlags &= ~kVisibilityMask;
}

void AnimKeyRecord::SetInterpolationBits(uint32_t interpolation)
{
    if (InterpolationBits() != kInterpolationCubic &&
        (interpolation & kInterpolationMask) == kInterpolationCubic)
        ResetWeightsAndVelocities();
    SetBits(kInterpolationMask, interpolation);
}

uint32_t AnimKeyRecord::TangentBits(bool withGenericBits) const
{
    return mFlags & (withGenericBits ? kTangentMask : 0xf00u);
}

void AnimKeyRecord::SetWeightAdjusting(int index, double weight)
{
    mData.SetWeight(index, float(weight));
}

// TCB keys keep floats in words 0 to 3 only; indexes 4 and 5 always name the 16-bit velocities
// of word 3, so no index reaches past the four words.
float AnimKeyRecord::DataWord(int index) const
{
    if (index < 2 || (index < 4 && IsTcb()))
        return mData.FloatAt(index);
    return float(mData.ShortAt(index)) / 9999.0f;
}

void AnimKeyRecord::SetDataWord(int index, float value)
{
    if (index < 2 || (index < 4 && IsTcb()))
    {
        mData.SetFloatAt(index, value);
        return;
    }
    if (index < 4)
    {
        if (value > 0.99f)
            value = 0.99f;
        if (value < 0.00010001f)
            value = 0.00010001f;
    }
    mData.SetShortAt(index, ScaledLowBits(value));
}

} // namespace kit
