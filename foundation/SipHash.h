// SipHash, a keyed pseudo-random function of a byte string: without the 128-bit key, no one can
// choose strings whose hashes collide, as they can for any fixed mix. SipHash-2-4 is the
// standard form; SipHash-1-3 (fewer rounds) serves hot look-ups of short names. Tables keyed by
// text from a file hash it with the process's key (ProcessSipKey) so that a file cannot crowd one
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

    template <int kRounds> void Compress(uint64_t word)
    {
        v3 ^= word;
        for (int i = 0; i < kRounds; ++i)
            Round();
        v0 ^= word;
    }
};

// Bytes 0 .. count - 1 (count <= 8) as a little-endian word, zero above. Short names are the
// common case: the bytes are gathered with fixed-size loads rather than a copy of variable size.
// Always inlined: where the count is known it folds to one load, and the parse of records calls it
// for every name.
[[gnu::always_inline]] inline uint64_t LoadLittle(const unsigned char* bytes, size_t count)
{
    uint64_t word = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (count == 8)
    {
        std::memcpy(&word, bytes, 8);
    }
    else if (count >= 4)
    {
        // Two four-byte loads that overlap when count < 8.
        uint32_t low = 0;
        uint32_t high = 0;
        std::memcpy(&low, bytes, 4);
        std::memcpy(&high, bytes + count - 4, 4);
        word = low | (uint64_t(high) << (8 * (count - 4)));
    }
    else if (count > 0)
    {
        word = uint64_t(bytes[0]) | (uint64_t(bytes[count / 2]) << (8 * (count / 2))) |
               (uint64_t(bytes[count - 1]) << (8 * (count - 1)));
    }
#else
    for (size_t i = 0; i < count; ++i)
        word |= uint64_t(bytes[i]) << (8 * i);
#endif
    return word;
}
} // namespace sip_detail

// The hash of a message of length bytes given by its 8-byte words, with kRounds rounds per word
// and kFinalRounds at the end: word(i, count) returns bytes 8i .. 8i + count - 1 as a
// little-endian word (count < 8 only for the last, partial word, zero above). Lets a caller
// transform the bytes on the way in (case folding) without a copy.
template <int kRounds, int kFinalRounds, class WordAt>
inline uint64_t SipHashWords(const SipKey& key, size_t length, WordAt&& word)
{
    sip_detail::SipState state{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull,
                               key.k0 ^ 0x6c7967656e657261ull, key.k1 ^ 0x7465646279746573ull};
    const size_t fullWords = length / 8;
    for (size_t i = 0; i < fullWords; ++i)
        state.Compress<kRounds>(word(i, size_t(8)));
    const size_t tail = length % 8;
    state.Compress<kRounds>((uint64_t(length) << 56) | (tail ? word(fullWords, tail) : 0));
    state.v2 ^= 0xff;
    for (int i = 0; i < kFinalRounds; ++i)
        state.Round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

template <int kRounds, int kFinalRounds>
inline uint64_t SipHash(const SipKey& key, const void* data, size_t length)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    return SipHashWords<kRounds, kFinalRounds>(
        key, length,
        [bytes](size_t i, size_t count) { return sip_detail::LoadLittle(bytes + 8 * i, count); });
}

inline uint64_t SipHash24(const SipKey& key, const void* data, size_t length)
{
    return SipHash<2, 4>(key, data, length);
}

inline uint64_t SipHash13(const SipKey& key, const void* data, size_t length)
{
    return SipHash<1, 3>(key, data, length);
}

} // namespace kit
