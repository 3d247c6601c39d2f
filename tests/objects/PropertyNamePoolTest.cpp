// Property names a file chooses to collide under a fixed multiply-and-shift mix spread over the
// pool's table.
#include "objects/PropertyNamePool.h"

#include "foundation/HashSpread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kit;

TEST(PropertyNamePool, NamesChosenToCollideUnderAFixedMixSpreadOut)
{
    // A word step (h ^ w) * odd, then h ^= h >> 32, turns a flip of a word's top bit into bits 63
    // and 31 of the state whatever came before, and flipping the top bits of bytes 7 and 3 of the
    // next word cancels it. Each of `bits` words carries that flip or not: 2^bits distinct names
    // with one hash under such a mix.
    const int bits = 12;
    std::vector<uint64_t> hashes;
    for (int choice = 0; choice < (1 << bits); ++choice)
    {
        std::string name;
        for (int word = 0; word <= bits; ++word)
        {
            const bool flipped = word < bits && (choice >> word & 1);
            const bool cancels = word > 0 && (choice >> (word - 1) & 1);
            std::string bytes = "Lcl_Name";
            bytes[7] = char(uint8_t(bytes[7]) ^ ((flipped != cancels) ? 0x80 : 0));
            bytes[3] = char(uint8_t(bytes[3]) ^ (cancels ? 0x80 : 0));
            name += bytes;
        }
        hashes.push_back(PropertyNamePool::HashOf(name.data(), name.size()));
    }
    EXPECT_LE(MostKeysInOneSlot(hashes), kMostKeysInOneSlotByChance);
}
