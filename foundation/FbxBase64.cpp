/*
 * Encodes bytes as Base64 text and decodes it back. Encode and EncodeToString check sizes, then
 * share EncodeInto, which turns each three bytes into four characters. Decode maps each character
 * through a reverse table built at compile time, in which every byte outside the alphabet is -1,
 * and shifts the 6-bit values through a bit accumulator.
 */
#include "foundation/FbxBase64.h"

#include "foundation/KitString.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>

namespace kit
{

namespace
{

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Built at compile time, so no first call has to fill it.
constexpr std::array<int32_t, 256> kDecodeTable = []
{
    std::array<int32_t, 256> table{};
    for (int32_t& entry : table)
        entry = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}();

// This is always at least 4 x ceil(length / 3). For example, length 1 gives (4 + 8) / 3 = 4 and
// length 3 gives 20 / 3 = 6, not less than 4.
int64_t EncodedCapacityNeeded(int length)
{
    return (4 * int64_t(length) + 8) / 3;
}

int EncodeInto(const unsigned char* in, int length, char* out)
{
    int written = 0;
    int i = 0;
    for (; i + 3 <= length; i += 3)
    {
        uint32_t group = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        out[written++] = kAlphabet[group >> 18];
        out[written++] = kAlphabet[(group >> 12) & 63];
        out[written++] = kAlphabet[(group >> 6) & 63];
        out[written++] = kAlphabet[group & 63];
    }
    int rest = length - i;
    if (rest > 0)
    {
        // Leftover bytes are padded with zero bits. For example, the single byte 0x4D gives group
        // 0x4D0000, hence 'T' (19), 'Q' (16) and two '='.
        uint32_t group = uint32_t(in[i]) << 16 | (rest == 2 ? uint32_t(in[i + 1]) << 8 : 0);
        out[written++] = kAlphabet[group >> 18];
        out[written++] = kAlphabet[(group >> 12) & 63];
        out[written++] = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        out[written++] = '=';
    }
    return written;
}

} // namespace

namespace FbxBase64
{

int Decode(const char* text, int length, unsigned char* out, int capacity)
{
    if (length <= 0)
        return 0;
    // The capacity check counts the padding characters, so it can ask for one or two bytes more
    // than are actually written.
    if (length % 4 != 0 || int64_t(capacity) < int64_t(length) * 3 / 4)
        return -1;
    uint32_t accumulator = 0;
    // bits is the number of accumulated bits beyond the next whole byte. From -8, two characters
    // give 4, so the first byte is accumulator >> 4; the third and fourth characters give 2 and 0,
    // and bits is back at -8.
    int bits = -8;
    int written = 0;
    for (int i = 0; i < length; ++i)
    {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '=')
            break;
        int32_t value = kDecodeTable[c];
        if (value < 0)
            return -1;
        accumulator = accumulator << 6 | uint32_t(value);
        bits += 6;
        if (bits >= 0)
        {
            out[written++] = static_cast<unsigned char>(accumulator >> bits);
            bits -= 8;
        }
    }
    return written;
}

int DecodeString(const char* text, unsigned char* out, int capacity)
{
    size_t length = text ? std::strlen(text) : 0;
    if (length > size_t(INT32_MAX))
        return -1;
    return Decode(text, int(length), out, capacity);
}

int Encode(const void* data, int length, char* out, int capacity)
{
    // A null source is an error unless there is nothing to encode.
    if (!data)
        return length != 0 ? -1 : 0;
    if (length <= 0)
        return 0;
    if (capacity < 4 || int64_t(capacity) < EncodedCapacityNeeded(length))
        return -1;
    return EncodeInto(static_cast<const unsigned char*>(data), length, out);
}

int EncodeToString(const void* data, int length, KitString& result)
{
    if (!data && length != 0)
        return -1;
    if (length <= 0)
    {
        result.Reset();
        return 0;
    }
    // This is the exact output size. For example, 4 bytes give (4 + 2) / 3 x 4 = 8 characters.
    int64_t characters = (int64_t(length) + 2) / 3 * 4;
    if (characters > INT32_MAX)
    {
        result.Reset();
        return -1;
    }
    // A failed allocation returns -1.
    char* out = result.AllocBuffer(size_t(characters));
    if (!out)
        return -1;
    return EncodeInto(static_cast<const unsigned char*>(data), length, out);
}

} // namespace FbxBase64

} // namespace kit
