// Loads of 2-, 4- and 8-byte numbers from unaligned file bytes, reversed when the file's byte
// order differs from the machine's (the swap flag of a big-endian file).
#pragma once

#include <cstdint>
#include <cstring>

namespace kit::ByteOrder
{

inline uint16_t Load16(const uint8_t* bytes, bool swap)
{
    uint16_t value;
    std::memcpy(&value, bytes, sizeof value);
    return swap ? __builtin_bswap16(value) : value;
}

inline uint32_t Load32(const uint8_t* bytes, bool swap)
{
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return swap ? __builtin_bswap32(value) : value;
}

inline uint64_t Load64(const uint8_t* bytes, bool swap)
{
    uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return swap ? __builtin_bswap64(value) : value;
}

// Reverses the bytes of every element of an array in place; 1-byte elements stay.
void SwapElements(void* elements, uint64_t count, unsigned elementSize);

} // namespace kit::ByteOrder
