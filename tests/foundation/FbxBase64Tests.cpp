/*
 * Tests a Base64 codec with the standard alphabet and "=" padding. It works on caller buffers with
 * explicit lengths and capacities and returns the count written, 0 for empty input, or -1 when the
 * input is refused or the buffer is too small. The string forms take null text as empty and write
 * into a KitString.
 */
#include "foundation/FbxBase64.h"
#include "foundation/KitString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kit;

TEST(FbxBase64, DecodeCounts)
{
    // Each case gives the text, the length passed, the output capacity, the count expected and the
    // bytes expected; a zero or negative length yields 0 without the text being read.
    struct Case
    {
        const char* text;
        int length;
        int capacity;
        int expected;
        const char* bytes;
    } cases[] = {
        {"TWFu", 4, 3, 3, "Man"},
        {"TQ==", 4, 3, 1, "M"},
        {"TWE=", 4, 3, 2, "Ma"},
        {"TQ==", 4, 2, -1, ""},   // capacity below length x 3 / 4
        {"TWFu\n", 5, 6, -1, ""}, // length not a multiple of 4
        {"TWFuTQ==", 8, 6, 4, "ManM"},
        {"TWFu", 0, 0, 0, ""},
        {"TWFu", -4, 0, 0, ""},
        {"TW u", 4, 3, -1, ""}, // white space is outside the alphabet
        {"TQ=!", 4, 3, 1, "M"}, // nothing after the first "=" is looked at
        {"+/+/", 4, 3, 3, "\xFB\xFF\xBF"},
    };
    for (const Case& c : cases)
    {
        unsigned char out[8] = {};
        // Decoding wants length × 3 / 4 bytes of room before padding is counted: "TQ==" needs 3
        // even though it yields one byte, so a capacity of 2 is refused.
        int result = FbxBase64::Decode(c.text, c.length, out, c.capacity);
        EXPECT_EQ(result, c.expected) << c.text;
        if (result > 0)
        {
            EXPECT_EQ(std::memcmp(out, c.bytes, size_t(result)), 0) << c.text;
        }
    }
}

TEST(FbxBase64, DecodeRejectsBadCharacterAfterWritingEarlierBytes)
{
    unsigned char out[6] = {};
    // The NUL at position 4 is outside the alphabet. The first group is already written when the
    // second is refused, so a result of -1 does not mean the buffer was left untouched.
    EXPECT_EQ(FbxBase64::Decode("TWFu\0Q==", 8, out, 6), -1);
    EXPECT_EQ(std::memcmp(out, "Man", 3), 0);
}

TEST(FbxBase64, DecodeString)
{
    unsigned char out[3] = {};
    EXPECT_EQ(FbxBase64::DecodeString("TWE=", out, 3), 2);
    // Null text counts as empty and decodes to 0 bytes.
    EXPECT_EQ(FbxBase64::DecodeString(nullptr, out, 3), 0);
}

TEST(FbxBase64, EncodeCounts)
{
    struct Case
    {
        const char* data;
        int length;
        int capacity;
        int expected;
        const char* text;
    } cases[] = {
        {"Man", 3, 8, 4, "TWFu"},
        {"M", 1, 4, 4, "TQ=="},
        {"Ma", 2, 4, -1, ""}, // (4 x 2 + 8) / 3 = 5 is needed
        {"Ma", 2, 5, 4, "TWE="},
        {"M", 1, 3, -1, ""},
        {"ManMan", 6, 10, 8, "TWFuTWFu"}, // (4 x 6 + 8) / 3 = 10 is enough
        {"ManMan", 6, 9, -1, ""},
        {"\xFB\xFF\xBF", 3, 6, 4, "+/+/"},
        {nullptr, 0, 8, 0, ""},
        {nullptr, 3, 8, -1, ""},
        {"M", 0, 8, 0, ""},
    };
    for (const Case& c : cases)
    {
        char out[16] = {};
        // Encoding wants (4 × length + 8) / 3 characters of room, more than the 4 per started
        // group of three that it writes: one byte needs (4 + 8) / 3 = 4, so a capacity of 3 is
        // refused.
        int result = FbxBase64::Encode(c.data, c.length, out, c.capacity);
        EXPECT_EQ(result, c.expected) << c.text;
        if (result > 0)
        {
            EXPECT_EQ(std::string(out, size_t(result)), c.text);
        }
    }
}

TEST(FbxBase64, EncodeToString)
{
    KitString text("old");
    EXPECT_EQ(FbxBase64::EncodeToString("Ma", 2, text), 4);
    EXPECT_EQ(text, "TWE=");
    // Null data with a nonzero length is refused. With length 0 it is empty input and clears the
    // earlier text.
    EXPECT_EQ(FbxBase64::EncodeToString(nullptr, 2, text), -1);
    EXPECT_EQ(FbxBase64::EncodeToString(nullptr, 0, text), 0);
    EXPECT_TRUE(text.IsEmptyText());

    unsigned char bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    // 256 bytes make 86 groups of up to three, hence 86 × 4 = 344 characters. Decoding them needs
    // 344 × 3 / 4 = 258 bytes of room, though only 256 come out.
    EXPECT_EQ(FbxBase64::EncodeToString(bytes, 256, text), 344);
    unsigned char back[258];
    EXPECT_EQ(FbxBase64::DecodeString(text, back, 258), 256);
    EXPECT_EQ(std::memcmp(bytes, back, 256), 0);
}
