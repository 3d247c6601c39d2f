// The block cipher under encrypted files, against the vectors published with Twofish.
#include "fileio/Twofish.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kit;

namespace
{

std::string Hex(const uint8_t* bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < Twofish::kBlockSize; ++i)
    {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

} // namespace

// The 128-bit table of the published known-answer tests: test i takes the plaintext of test
// i - 1 as key and its ciphertext as plaintext, starting from zeros.
TEST(Twofish, PublishedKnownAnswerTable)
{
    const char* expected[] = {"9F589F5CF6122C32B6BFEC2F2AE8C35A",
                              "D491DB16E7B1C39E86CB086B789F5419",
                              "019F9809DE1711858FAAC3A3BA20FBC3"};
    uint8_t key[16] = {}, plain[16] = {}, cipher[16], back[16];
    for (int i = 1; i <= 49; ++i)
    {
        Twofish twofish;
        twofish.ScheduleKey(key);
        twofish.EncryptBlocks(plain, cipher, 1);
        twofish.DecryptBlocks(cipher, back, 1);
        EXPECT_EQ(std::memcmp(back, plain, sizeof plain), 0) << "test " << i;
        if (i <= 3)
        {
            EXPECT_EQ(Hex(cipher), expected[i - 1]) << "test " << i;
        }
        if (i == 49)
        {
            EXPECT_EQ(Hex(key), "BCA724A54533C6987E14AA827952F921");
            EXPECT_EQ(Hex(plain), "6B459286F3FFD28D49F15B1581B08E42");
            EXPECT_EQ(Hex(cipher), "5D9D4EEFFA9151575524F115815A12E0");
        }
        std::memcpy(key, plain, sizeof key);
        std::memcpy(plain, cipher, sizeof plain);
    }
}

TEST(Twofish, BlocksAreEncryptedEachOnItsOwn)
{
    uint8_t key[16];
    for (int i = 0; i < 16; ++i)
        key[i] = uint8_t(i * 7);
    Twofish twofish;
    twofish.ScheduleKey(key);
    uint8_t twoBlocks[32] = {};
    std::memset(twoBlocks + 16, 0, 16);
    uint8_t one[16];
    twofish.EncryptBlocks(twoBlocks, one, 1);
    // In place, and equal blocks give equal ciphertext (no chaining).
    twofish.EncryptBlocks(twoBlocks, twoBlocks, 2);
    EXPECT_EQ(std::memcmp(twoBlocks, one, 16), 0);
    EXPECT_EQ(std::memcmp(twoBlocks + 16, one, 16), 0);
}
