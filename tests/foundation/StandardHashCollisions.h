// Keys chosen to collide under the standard library's string hash, for tests of the hash tables
// that hold text a file chose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit
{

// Labels that the standard library's string hash (64-bit, fixed seed) gives one value: it mixes
// each 8-byte block b into the state as h = (h ^ T(b)) * odd, with T invertible, so a block whose
// T differs in the top bit leaves a top-bit difference that the next block's T can cancel. Each
// of `bits` blocks carries that difference or not: 2^bits labels, free of NUL bytes.
inline std::vector<std::string> LabelsCollidingUnderTheStandardHash(int bits)
{
    constexpr uint64_t kMul = 0xc6a4a7935bd1e995ull;
    uint64_t inverse = kMul; // Newton's iteration: each step doubles the correct low bits.
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - kMul * inverse;
    auto shiftMix = [](uint64_t v) { return v ^ (v >> 47); };
    auto blockOf = [&](uint64_t mixed) { return shiftMix(mixed * inverse) * inverse; };
    auto hasNul = [](uint64_t block)
    {
        for (int byte = 0; byte < 8; ++byte)
            if (((block >> (8 * byte)) & 0xff) == 0)
                return true;
        return false;
    };
    constexpr uint64_t kTop = 1ull << 63;
    std::vector<uint64_t> plain, turned;
    for (uint64_t mixed = 1; int(plain.size()) <= bits; mixed += 0x9e3779b97f4a7c15ull)
        if (!hasNul(blockOf(mixed)) && !hasNul(blockOf(mixed ^ kTop)))
        {
            plain.push_back(blockOf(mixed));
            turned.push_back(blockOf(mixed ^ kTop));
        }
    std::vector<std::string> labels;
    for (int choice = 0; choice < (1 << bits); ++choice)
    {
        std::string label;
        for (int block = 0; block <= bits; ++block)
        {
            const bool flipped = block < bits && (choice >> block & 1);
            const bool cancels = block > 0 && (choice >> (block - 1) & 1);
            const uint64_t word = flipped != cancels ? turned[block] : plain[block];
            label.append(reinterpret_cast<const char*>(&word), 8);
        }
        labels.push_back(label);
    }
    return labels;
}

} // namespace kit
