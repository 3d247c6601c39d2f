// A stand-alone animation key: time, float value, the key-attribute flag word and the four
// tangent data words. Records are a copy of a key, never a view into a curve. They are made and
// destroyed only through MakeDefault / MakeCopy (null when memory runs out) and DestroyRecord.
// Data-word indexes are 0 and 1 for the slopes, 2 and 3 for the weights, 4 and 5 for the
// velocities; an index outside 0 to 5 is the caller's error.
#pragma once

#include "foundation/TimeValue.h"
#include "objects/KeyAttrData.h"

#include <cstdint>

namespace kit
{

class AnimKeyRecord
{
public:
    static constexpr uint32_t kInterpolationMask = 0xe;
    static constexpr uint32_t kInterpolationCubic = 0x8;
    static constexpr uint32_t kTangentMask = 0x7f00;
    static constexpr uint32_t kTangentTcb = 0x200;
    static constexpr uint32_t kTangentDefault = 0x2100;
    static constexpr uint32_t kConstantBit = 0x100;
    static constexpr uint32_t kBreakBit = 0x800;
    static constexpr uint32_t kVisibilityMask = 0x300000;
    static constexpr uint32_t kWeightMask = 0x3000000;
    static constexpr uint32_t kVelocityMask = 0x30000000;
    static constexpr uint32_t kDefaultFlags = kInterpolationCubic | kTangentDefault;

    static AnimKeyRecord* MakeDefault();
    // Null for a null record.
    static AnimKeyRecord* MakeCopy(const AnimKeyRecord* record);
    static void DestroyRecord(AnimKeyRecord* record);

    virtual ~AnimKeyRecord() = default;
    virtual AnimKeyRecord& Assign(const AnimKeyRecord& other);
    // Makes the key a cubic auto key with flat slopes and default weights.
    virtual void SetTimeAndValue(TimeValue time, float value);
    // Makes the key a cubic TCB key with the three parameters.
    virtual void SetTimeValueTcb(TimeValue time, float value, float tension, float continuity,
                                 float bias);
    virtual float Value() const { return value_; }
    virtual void SetValue(float value) { value_ = value; }
    virtual uint32_t InterpolationBits() const { return flags_ & kInterpolationMask; }
    // Switching to cubic from another interpolation resets weights and velocities.
    virtual void SetInterpolationBits(uint32_t interpolation);
    // The whole tangent field with `withGenericBits`, else only its mode bits 0xf00.
    virtual uint32_t TangentBits(bool withGenericBits) const;
    virtual void SetTangentBits(uint32_t mode) { SetBits(kTangentMask, mode); }
    virtual uint32_t WeightBits() const { return flags_ & kWeightMask; }
    virtual void SetWeightBits(uint32_t mode, uint32_t mask) { SetBits(mask & kWeightMask, mode); }
    // Index 2 right, 3 next left; keeps the curve's shape for tiny weights.
    virtual void SetWeightAdjusting(int index, double weight);
    virtual uint32_t VelocityBits() const { return flags_ & kVelocityMask; }
    virtual void SetVelocityBits(uint32_t mode, uint32_t mask)
    {
        SetBits(mask & kVelocityMask, mode);
    }
    virtual uint32_t ConstantBit() const { return flags_ & kConstantBit; }
    virtual void SetConstantBit(uint32_t mode) { SetBits(kConstantBit, mode); }
    virtual float DataWord(int index) const;
    // Weights are clamped to [0.00010001, 0.99]; 16-bit values take the truncated product,
    // saturated to their range, as the key storage stores them.
    virtual void SetDataWord(int index, float value);
    virtual void SetVisibilityBits(uint32_t mode) { SetBits(kVisibilityMask, mode); }
    virtual uint32_t VisibilityBits() const { return flags_ & kVisibilityMask; }
    virtual void SetBreak(bool broken) { SetBits(kBreakBit, broken ? kBreakBit : 0); }
    virtual bool IsBroken() const { return (flags_ & kBreakBit) != 0; }
    virtual TimeValue Time() const { return time_; }
    virtual void SetTime(TimeValue time) { time_ = time; }

    uint32_t Flags() const { return flags_; }
    const KeyAttrData& Data() const { return data_; }
    // The whole key as a curve's storage holds it.
    void AssignContents(TimeValue time, float value, uint32_t flags, const KeyAttrData& data);

protected:
    AnimKeyRecord();
    AnimKeyRecord(const AnimKeyRecord& other);
    AnimKeyRecord& operator=(const AnimKeyRecord&) = delete;

private:
    void SetBits(uint32_t mask, uint32_t bits) { flags_ = (flags_ & ~mask) | (bits & mask); }
    // Clears the weight and velocity switches and restores default weights and zero velocities.
    void ResetWeightsAndVelocities();
    bool IsTcb() const { return TangentBits(false) == kTangentTcb; }

    TimeValue time_;
    float value_ = 0.0f;
    uint32_t flags_ = kDefaultFlags;
    KeyAttrData data_;
};

} // namespace kit
