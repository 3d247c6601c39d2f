// A minimum and maximum on the three axes of a translation, rotation or scaling, each bound
// enabled on its own, with an active switch that the evaluator reads (Clamp itself ignores
// it). A cleared limit has no bit set and all bounds 0.
#pragma once

#include "foundation/Vec4d.h"

#include <cstdint>

namespace kit
{

class TransformLimit
{
public:
    void Clear() { *this = TransformLimit(); }

    bool IsActive() const { return (flags_ & kActive) != 0; }
    void WriteActive(bool active) { SetBit(kActive, active); }

    // Axis 0 x, 1 y, 2 z.
    bool MinEnabled(int axis) const { return (flags_ & MinBit(axis)) != 0; }
    bool MaxEnabled(int axis) const { return (flags_ & MaxBit(axis)) != 0; }
    void WriteMinEnabledAxis(int axis, bool enabled) { SetBit(MinBit(axis), enabled); }
    void WriteMaxEnabledAxis(int axis, bool enabled) { SetBit(MaxBit(axis), enabled); }
    void WriteMinEnabled(bool x, bool y, bool z);
    void WriteMaxEnabled(bool x, bool y, bool z);
    bool AnyMinMaxEnabled() const { return (flags_ & kAnyBound) != 0; }

    // The bounds as x, y, z (w 0); writes take x, y, z only.
    Vec4d MinOf() const { return {min_[0], min_[1], min_[2], 0.0}; }
    Vec4d MaxOf() const { return {max_[0], max_[1], max_[2], 0.0}; }
    void WriteMin(const Vec4d& bound);
    void WriteMax(const Vec4d& bound);

    // The vector with each enabled bound applied, minimum first, so that a minimum above its
    // maximum gives the maximum; a NaN component stays NaN. w is kept.
    Vec4d Clamp(const Vec4d& value) const;

private:
    static constexpr uint8_t kActive = 0x01;
    static constexpr uint8_t kAnyBound = 0x7E;
    static constexpr uint8_t MinBit(int axis) { return uint8_t(0x02 << axis); }
    static constexpr uint8_t MaxBit(int axis) { return uint8_t(0x10 << axis); }
    void SetBit(uint8_t bit, bool on)
    {
        flags_ = on ? uint8_t(flags_ | bit) : uint8_t(flags_ & ~bit);
    }

    uint8_t flags_ = 0;
    double min_[3] = {};
    double max_[3] = {};
};

} // namespace kit
