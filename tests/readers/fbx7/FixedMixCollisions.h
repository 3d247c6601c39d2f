// Object ids chosen to collide under a fixed 64-bit mix, for the tests of the id map's hash.
#pragma once

#include <cstdint>
#include <vector>

namespace kit_test
{

// The splitmix64 finalizer: invertible, so anyone can aim its results.
inline uint64_t FixedMix(uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Ids 1 .. count whose FixedMix(id ^ key) ends in 32 zero bits: one slot of any table of up to
// 2^32 slots. A key xored in first does not help once it is known, and an invertible mix gives it
// away with one hash.
inline std::vector<int64_t> IdsCollidingUnderAFixedMix(uint64_t count, uint64_t key)
{
    auto unshift = [](uint64_t y, int k)
    {
        uint64_t x = y;
        for (int i = 0; i < 64 / k + 1; ++i)
            x = y ^ (x >> k);
        return x;
    };
    auto inverse = [](uint64_t odd)
    {
        uint64_t x = odd; // Newton's iteration: each step doubles the correct low bits.
        for (int i = 0; i < 6; ++i)
            x *= 2 - odd * x;
        return x;
    };
    std::vector<int64_t> ids;
    for (uint64_t i = 1; i <= count; ++i)
    {
        uint64_t x = unshift(i << 32, 31) * inverse(0x94d049bb133111ebull);
        x = unshift(x, 27) * inverse(0xbf58476d1ce4e5b9ull);
        ids.push_back(int64_t(unshift(x, 30) ^ key));
    }
    return ids;
}

} // namespace kit_test
