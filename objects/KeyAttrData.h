// The four 32-bit tangent data words of an animation key: word 0 the right slope, word 1 the next
// key's left slope (floats); word 2 the right and next-left weights, word 3 the right and
// next-left velocities, each a signed 16-bit value times 9999 (low half first). Index 2 to 5
// name those four 16-bit values. TCB keys keep three floats in words 0 to 2 instead.
#pragma once

#include <cstdint>

namespace kit
{

struct KeyAttrData
{
    static constexpr int16_t kDefaultWeight = 3333; // one third

    uint32_t words[4] = {};

    float FloatAt(int word) const;
    void SetFloatAt(int word, float value);
    // index 2 right weight, 3 next-left weight, 4 right velocity, 5 next-left velocity
    int16_t ShortAt(int index) const;
    void SetShortAt(int index, int16_t value);

    // Stores a weight (index 2 or 3) so that the curve keeps its shape: capped at 0.99, stored as
    // at least 1; below about 0.01 the matching slope is scaled by the rounding of the weight.
    void SetWeight(int index, float weight);
};

// Stored weights and velocities are int16 = value x 9999; a weight whose switch is off reads 1/3.
constexpr float kKeyScale = 9999.0f;
constexpr float kDefaultWeight = 0.33333334f;
constexpr float kMinWeight = 0.00010001f;
constexpr float kMaxWeight = 0.99f;

// Encodes a weight or velocity as its stored 16-bit integer: value x 9999 in single precision,
// truncated toward zero and saturated to the 16-bit range (NaN gives 0).
int16_t EncodeKeyScaled(float value);
// A weight clamped to [0.00010001, 0.99] before the encoding.
int16_t EncodeKeyWeight(float weight);
inline float DecodeKeyScaled(int16_t stored) { return float(stored) / kKeyScale; }

} // namespace kit
