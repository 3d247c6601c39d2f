#pragma once

#include <cstdint>

namespace kit
{

// A 16-bit IEEE 754 binary16 number, the value of "HalfFloat" properties.
// Conversion from float truncates toward zero; equality compares the bits, so +0 and -0
// differ and a NaN equals itself.
class HalfFloat
{
public:
    HalfFloat() = default;

    static HalfFloat FromFloat(float value);
    static HalfFloat FromFloatBits(uint32_t floatBits);
    static HalfFloat FromBits(uint16_t bits)
    {
        HalfFloat h;
        h.bits_ = bits;
        return h;
    }
    // The exact float of a half given by its bits.
    static float DecodeBits(uint16_t bits);

    float ToFloat() const { return DecodeBits(bits_); }
    uint16_t Bits() const { return bits_; }
    void Zero() { bits_ = 0; }

    bool operator==(const HalfFloat& other) const { return bits_ == other.bits_; }
    bool operator!=(const HalfFloat& other) const { return bits_ != other.bits_; }

private:
    uint16_t bits_ = 0;
};

static_assert(sizeof(HalfFloat) == 2);

} // namespace kit
