// How levels of records look names up, ASCII letters folded to lower case as names compare: the
// head of a name, compared before any letter by letter, and its hash, keyed by the process's
// random key (SipHash), so that a file cannot choose many names that crowd one probe run of a
// level's table.
#pragma once

#include "foundation/ProcessHashKey.h"

#include <cstdint>
#include <cstring>

namespace kit
{

// The eight bytes of word with A-Z turned to a-z (bytes with the high bit set stay as they are).
inline uint64_t LowerLetters(uint64_t word)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    const uint64_t low7 = word & (0x7f * kOnes);
    // No byte carries into the next: each sum stays below 0x100.
    const uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;
    const uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * kOnes;
    const uint64_t upper = atLeastA & ~pastZ & ~word & (0x80 * kOnes);
    return word | (upper >> 2);
}

// The first eight bytes of a name (fewer when it is shorter, zero above) as a little-endian word
// with letters folded: names of up to eight bytes are equal ignoring case exactly when their
// lengths and heads are, and longer ones differ when their heads do.
[[gnu::always_inline]] inline uint64_t RecordNameHead(const char* name, uint32_t length)
{
    return LowerLetters(sip_detail::LoadLittle(reinterpret_cast<const unsigned char*>(name),
                                               length < 8 ? length : 8));
}

// Names equal but for the case of letters share a hash; other names collide only by chance.
// SipHash-1-3: names are short and hashed once per record on hot paths.
inline uint32_t RecordNameHash(const char* name, uint32_t length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    const uint64_t hash =
        SipHashWords<1, 3>(ProcessSipKey(), length,
                           [bytes](size_t i, size_t count)
                           { return LowerLetters(sip_detail::LoadLittle(bytes + 8 * i, count)); });
    return uint32_t(hash);
}

} // namespace kit
