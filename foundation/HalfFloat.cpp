/*
 * Converts between float bits and binary16 bits field by field. FromFloatBits rebiases the
 * exponent and drops the low fraction bits, truncating. DecodeBits rebuilds the float exactly and
 * normalises half subnormals.
 */
#include "foundation/HalfFloat.h"

#include <cstring>

namespace kit
{

HalfFloat HalfFloat::FromFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return FromFloatBits(bits);
}

HalfFloat HalfFloat::FromFloatBits(uint32_t floatBits)
{
    const uint32_t sign = (floatBits >> 16) & 0x8000u;
    const uint32_t exponent = (floatBits >> 23) & 0xFFu;
    const uint32_t fraction = floatBits & 0x7FFFFFu;
    uint32_t half;
    // Float exponent 143 is 2^16; values from 65504 up to just under 65536 still truncate to 65504
    // below.
    if (exponent >= 143)
    {
        // 65536 and up overflow to infinity; a NaN keeps every fraction bit set.
        half = (exponent == 255 && fraction != 0) ? 0x7FFFu : 0x7C00u;
    }
    else if (exponent >= 113)
    {
        // 112 rebiases 127 to 15: 1.0f, exponent 127, gives 15 << 10 = 0x3C00.
        half = ((exponent - 112) << 10) | (fraction >> 13);
    }
    else
    {
        // Subnormal half: the significand with its leading one, shifted down; whatever
        // falls below 2^-24 truncates to zero.
        const uint32_t shift = 126 - exponent;
        // For example 2^-15, exponent 112, shifts by 14: 0x800000 >> 14 = 0x200, which is 512 ×
        // 2^-24.
        half = shift >= 24 ? 0 : ((fraction | 0x800000u) >> shift);
    }
    return FromBits(static_cast<uint16_t>(sign | half));
}

float HalfFloat::DecodeBits(uint16_t bits)
{
    const uint32_t sign = static_cast<uint32_t>(bits & 0x8000u) << 16;
    const uint32_t exponent = (bits >> 10) & 0x1Fu;
    uint32_t fraction = bits & 0x3FFu;
    uint32_t result;
    if (exponent == 31)
    {
        // Infinity keeps a zero fraction; every NaN becomes an all-ones NaN, so its payload is
        // lost.
        result = sign | (fraction == 0 ? 0x7F800000u : 0x7FFFFFFFu);
    }
    else if (exponent != 0)
    {
        result = sign | ((exponent + 112) << 23) | (fraction << 13);
    }
    else if (fraction == 0)
    {
        result = sign;
    }
    else
    {
        uint32_t floatExponent = 113;
        // The fraction shifts until its leading one reaches 0x400; fraction 1 (2^-24) takes ten
        // shifts, giving exponent 103.
        while ((fraction & 0x400u) == 0)
        {
            fraction <<= 1;
            --floatExponent;
        }
        result = sign | (floatExponent << 23) | ((fraction & 0x3FFu) << 13);
    }
    float value;
    std::memcpy(&value, &result, sizeof value);
    return value;
}

} // namespace kit
