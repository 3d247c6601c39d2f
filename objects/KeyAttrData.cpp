/*
 * Reads and writes the packed tangent words of an animation key, and converts weights and
 * velocities to and from their stored 16-bit form. Floats are kept as their raw bit pattern in one
 * word, while the 16-bit values share words 2 and 3, two to a word. SetWeight is built on the
 * short and float accessors, and the free encoders clamp or saturate before they truncate.
 */
#include "objects/KeyAttrData.h"

#include <bit>
#include <cmath>

namespace kit
{

float KeyAttrData::FloatAt(int word) const
{
    return std::bit_cast<float>(words[word]);
}

void KeyAttrData::SetFloatAt(int word, float value)
{
    words[word] = std::bit_cast<uint32_t>(value);
}

int16_t KeyAttrData::ShortAt(int index) const
{
    // Index 2 and 3 map to word 2, and 4 and 5 to word 3; an odd index takes the high half, so
    // index 3 reads bits 16 to 31 of word 2.
    const uint32_t word = words[2 + (index - 2) / 2];
    return int16_t(uint16_t((index & 1) ? word >> 16 : word));
}

void KeyAttrData::SetShortAt(int index, int16_t value)
{
    uint32_t& word = words[2 + (index - 2) / 2];
    const unsigned shift = (index & 1) ? 16 : 0;
    // Clears only the chosen half before ORing in the value. Going through uint16_t keeps a
    // negative short from spreading sign bits into the other half.
    word = (word & ~(0xffffu << shift)) | (uint32_t(uint16_t(value)) << shift);
}

void KeyAttrData::SetWeight(int index, float weight)
{
    if (weight > 0.99f)
        weight = 0.99f;
    // For example, weight 0.5 gives 4999.5 and is stored as 4999; weight 0.00005 gives about 0.5
    // and is stored as the floor of 1.
    const float scaled = weight * 9999.0f;
    // NaN and large negative weights fall to the floor of 1 like any other tiny weight.
    const int16_t stored = scaled >= 1.0f ? int16_t(scaled) : int16_t(1);
    if (weight < 0.010001f)
    {
        const int slopeWord = index - 2;
        // Index 2 pairs with word 0 and index 3 with word 1. For weight 0.005, scaled is 49.995
        // and stored is 49, so the slope is multiplied by about 1.0203.
        SetFloatAt(slopeWord, FloatAt(slopeWord) * (scaled / float(stored)));
    }
    SetShortAt(index, stored);
}

int16_t EncodeKeyScaled(float value)
{
    // The value is truncated toward zero, so 0.5 becomes 4999 and -0.5 becomes -4999; 4.0 gives
    // 39996 and saturates to INT16_MAX.
    const float product = value * kKeyScale;
    if (std::isnan(product))
        return 0;
    if (product >= 32767.0f)
        return INT16_MAX;
    if (product <= -32768.0f)
        return INT16_MIN;
    return int16_t(product);
}

int16_t EncodeKeyWeight(float weight)
{
    if (weight > kMaxWeight)
        weight = kMaxWeight;
    if (!(weight >= kMinWeight)) // NaN too
        weight = kMinWeight;
    return EncodeKeyScaled(weight);
}

} // namespace kit
