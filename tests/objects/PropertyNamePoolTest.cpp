// The pool of property names: names a file chooses to collide under a fixed multiply-and-shift
// mix spread over its table, and look-ups answer by a text's bytes.
#include "objects/PropertyNamePool.h"

#include "foundation/HashSpread.h"

#include <gtest/gtest.h>

#include <cstring>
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

// Look-ups remember where a text was asked from: a buffer asked again after its bytes changed
// must give the pooled copy of its new text, and a pool made again must not answer with texts
// of the one destroyed.
TEST(PropertyNamePool, ATextIsFoundByItsBytesWhateverWasAskedFromItsAddressBefore)
{
    // The pool is process-wide: it is made and destroyed here only when no other owner has it.
    const bool pooledBefore = PropertyNamePool::Exists();
    ASSERT_TRUE(PropertyNamePool::Create());
    PooledName translation = PropertyNamePool::Intern("Lcl Translation");
    PooledName rotation = PropertyNamePool::Intern("Lcl Rotation");
    ASSERT_NE(translation, nullptr);
    ASSERT_NE(rotation, nullptr);

    char buffer[32] = "Lcl Translation";
    EXPECT_EQ(PropertyNamePool::Find(buffer), translation);
    EXPECT_EQ(PropertyNamePool::Find(buffer), translation);
    std::strcpy(buffer, "Lcl Rotation");
    EXPECT_EQ(PropertyNamePool::Find(buffer), rotation);
    std::strcpy(buffer, "Lcl Scaling");
    EXPECT_EQ(PropertyNamePool::Find(buffer), nullptr);
    PooledName scaling = PropertyNamePool::Intern(buffer);
    ASSERT_NE(scaling, nullptr);
    EXPECT_STREQ(scaling, "Lcl Scaling");
    std::strcpy(buffer, "Lcl Rotation");
    EXPECT_EQ(PropertyNamePool::Intern(buffer), rotation);

    if (pooledBefore)
        return;
    PropertyNamePool::Destroy();
    EXPECT_EQ(PropertyNamePool::Find(buffer), nullptr);
    ASSERT_TRUE(PropertyNamePool::Create());
    EXPECT_EQ(PropertyNamePool::Find(buffer), nullptr);
    PooledName again = PropertyNamePool::Intern(buffer);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again, "Lcl Rotation");
    EXPECT_EQ(PropertyNamePool::Find(buffer), again);
    PropertyNamePool::Destroy();
}

// Look-ups also remember texts by their length and first and last bytes: texts alike in those
// and different between them, or shorter than a word, must each give their own pooled copy
// whatever buffer they are asked from.
TEST(PropertyNamePool, TextsAlikeAtBothEndsAreToldApart)
{
    const bool pooledBefore = PropertyNamePool::Exists();
    ASSERT_TRUE(PropertyNamePool::Create());
    const char* const texts[] = {"Lcl Name_1_Property", "Lcl Name_2_Property", "Lcl Name_3_Property",
                                 "Ab", "Ac", "", "Lcl Name"};
    std::vector<PooledName> pooled;
    for (const char* text : texts)
    {
        pooled.push_back(PropertyNamePool::Intern(text));
        ASSERT_NE(pooled.back(), nullptr);
    }
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < std::size(texts); ++i)
        {
            // A fresh buffer each time: only the bytes can match.
            std::string copy = std::string(texts[i]) + std::string(round + 1, '\0');
            EXPECT_EQ(PropertyNamePool::Find(copy.c_str()), pooled[i]) << texts[i];
            EXPECT_EQ(PropertyNamePool::Intern(copy.c_str()), pooled[i]) << texts[i];
            // Asked by its bytes, with others after them: only the bytes asked count.
            const std::string followed = std::string(texts[i]) + "_Property";
            EXPECT_EQ(PropertyNamePool::Find(followed.data(), std::strlen(texts[i])), pooled[i])
                << texts[i];
        }
    std::string unknown = "Lcl Name_4_Property";
    EXPECT_EQ(PropertyNamePool::Find(unknown.c_str()), nullptr);
    EXPECT_EQ(PropertyNamePool::Find(unknown.data(), 8), pooled[6]);
    // Pooled texts end at their NUL: bytes holding one name none of them.
    EXPECT_EQ(PropertyNamePool::Find("Ab\0", 3), nullptr);
    EXPECT_EQ(PropertyNamePool::Find(nullptr, 0), pooled[5]);
    if (!pooledBefore)
        PropertyNamePool::Destroy();
}

// A text pooled right after a look-up missed it takes the hash that look-up computed: pooling
// different bytes than the missed ones (the buffer changed, a longer text, or bytes asked by
// length) must still file each text where a later look-up searches for it.
TEST(PropertyNamePool, TextsPooledAfterAMissAreFoundByTheirOwnBytes)
{
    const bool pooledBefore = PropertyNamePool::Exists();
    ASSERT_TRUE(PropertyNamePool::Create());
    const std::string longText(60, 'M');
    struct Case
    {
        const char* missed;
        size_t missedLength; // SIZE_MAX: asked as a NUL-ended text
        const char* pooled;
    };
    const Case cases[] = {
        {"Missed Alpha", SIZE_MAX, "Missed Alpha"}, {"Missed Beta", SIZE_MAX, "Missed Bets"},
        {"Missed Gamma", 8, "Missed G"},            {"Missed Delta", 8, "Missed Delta"},
        {longText.c_str(), SIZE_MAX, longText.c_str()},
    };
    for (const Case& c : cases)
    {
        char buffer[64] = {};
        std::strncpy(buffer, c.missed, sizeof(buffer) - 1);
        EXPECT_EQ(c.missedLength == SIZE_MAX ? PropertyNamePool::Find(buffer)
                                             : PropertyNamePool::Find(buffer, c.missedLength),
                  nullptr)
            << c.missed;
        std::strncpy(buffer, c.pooled, sizeof(buffer) - 1);
        PooledName pooled = PropertyNamePool::Intern(buffer);
        ASSERT_NE(pooled, nullptr) << c.pooled;
        // A fresh buffer: only the hash of the bytes can find it.
        const std::string copy = c.pooled;
        EXPECT_EQ(PropertyNamePool::Find(copy.data(), copy.size()), pooled) << c.pooled;
    }
    if (!pooledBefore)
        PropertyNamePool::Destroy();
}
