// Record names hash as they compare (letters ignoring case), and names a file chooses to collide
// under a fixed mix spread over a level's table.
#include "fileio/RecordNameHash.h"

#include "foundation/HashSpread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kit;

namespace
{
uint32_t HashOf(const std::string& name)
{
    return RecordNameHash(name.data(), uint32_t(name.size()));
}
} // namespace

TEST(RecordNameHash, NamesEqualButForTheCaseOfLettersShareAHash)
{
    EXPECT_EQ(HashOf("Properties70"), HashOf("PROPERTIES70"));
    EXPECT_EQ(HashOf("AnimationCurveNode"), HashOf("animationcurvenode"));
    // Only A-Z fold: the bytes that differ from letters in the same bit stay apart.
    EXPECT_NE(HashOf("@[\\]^"), HashOf("`{|}~"));
    EXPECT_NE(HashOf("\xC1"), HashOf("\xE1"));
}

TEST(RecordNameHash, NamesChosenToCollideUnderAFixedMixSpreadOut)
{
    // A word step (h ^ w) * odd, then h ^= h >> 29, turns a difference in a word's top bit into
    // bits 63 and 34 of the state whatever the key, and the next word can cancel them. Each of
    // `bits` words either carries that difference or not, the next one cancelling it: 2^bits
    // distinct names that such a hash gives one value. Here they must spread over a table.
    const int bits = 12;
    const int count = 1 << bits;
    std::vector<uint64_t> hashes;
    for (int choice = 0; choice < count; ++choice)
    {
        std::string name;
        for (int word = 0; word <= bits; ++word)
        {
            const bool flipped = word < bits && (choice >> word & 1);
            const bool cancels = word > 0 && (choice >> (word - 1) & 1);
            std::string bytes = "name0ab" + std::string(1, 'c');
            bytes[7] = char(uint8_t(bytes[7]) ^ ((flipped != cancels) ? 0x80 : 0));
            bytes[4] = char(uint8_t(bytes[4]) ^ (cancels ? 0x04 : 0));
            name += bytes;
        }
        hashes.push_back(HashOf(name));
    }
    EXPECT_LE(MostKeysInOneSlot(hashes), kMostKeysInOneSlotByChance);
}
