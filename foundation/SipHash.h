// SipHash-2-4, a keyed pseudo-random function of a byte string: without the 128-bit key, no one
// can choose strings whose hashes collide, as they can for any fixed mix. Tables keyed by text
// from a file hash it with the process's key (ProcessSipKey) so that a file cannot crowd one
// bucket. Words are read little-endian, so results equal the published ones on every host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kit
{

struct SipKey
{
    uint64_t k0;
    uint64_t k1;
};

namespace sip_detail
{
inline uint64_t RotateLeft(uint64_t x, int bits)
{
    return (x << bits) | (x >> (64 - bits));
}

struct SipState
{
    uint64_t v0, v1, v2, v3;

    void Round()
    {
        v0 += v1;
        v1 = RotateLeft(v1, 13);
        v1 ^= v0;
        v0 = RotateLeft(v0, 32);
        v2 += v3;
        v3 = RotateLeft(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = RotateLeft(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = RotateLeft(v1, 17);
        v1 ^= v2;
        v2 = RotateLeft(v2, 32);
    }

    void Compress(uint64_t word)
    {
        v3 ^= word;
        Round();
        Round();
        v0 ^= word;
    }
};

inline uint64_t LoadLittle(const unsigned char* bytes, size_t count)
{
    uint64_t word = 0;
    std::memcpy(&word, bytes, count);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}
} // namespace sip_detail

// The hash of a message of length bytes given by its 8-byte words: word(i, count) returns bytes
// 8i .. 8i + count - 1 as a little-endian word (count < 8 only for the last, partial word, zero
// above). Lets a caller transform the bytes on the way in (case folding) without a copy.
template <class WordAt> uint64_t SipHash24Words(const SipKey& key, size_t length, WordAt&& word)
{
    sip_detail::SipState state{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull,
                               key.k0 ^ 0x6c7967656e657261ull, key.k1 ^ 0x7465646279746573ull};
    const size_t fullWords = length / 8;
    for (size_t i = 0; i < fullWords; ++i)
        state.Compress(word(i, size_t(8)));
    const size_t tail = length % 8;
    state.Compress((uint64_t(length) << 56) | (tail ? word(fullWords, tail) : 0));
    state.v2 ^= 0xff;
    state.Round();
    state.Round();
    state.Round();
    state.Round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

inline uint64_t SipHash24(const SipKey& key, const void* data, size_t length)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    return SipHash24Words(key, length,
                          [bytes](size_t i, size_t count)
                          { return sip_detail::LoadLittle(bytes + 8 * i, count); });
}

} // namespace kit
