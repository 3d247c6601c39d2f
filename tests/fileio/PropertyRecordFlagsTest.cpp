// The flags text of a property record, given as a C string or as a view into a longer text.
#include "fileio/PropertyRecordFlags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

using namespace kit;

namespace
{

struct FlagsCase
{
    const char* text;
    bool animatable, animated, userDefined, hidden;
    uint32_t lockCode, muteCode;
};

// Only the first "L" and the first "M" give channels.
const FlagsCase kCases[] = {
    {"", false, false, false, false, 0, 0},
    {"A", true, false, false, false, 0, 0},
    {"A+U", true, true, true, false, 0, 0},
    {"UH", false, false, true, true, 0, 0},
    {"AL7", true, false, false, false, 7, 0},
    {"M1Lc", false, false, false, false, 12, 1},
    {"L", false, false, false, false, 15, 0},
    {"LzMf", false, false, false, false, 15, 15},
    {"LL3M2M4", false, false, false, false, 15, 2},
};

void ExpectFlags(const PropertyRecordFlags& flags, const FlagsCase& expected)
{
    EXPECT_EQ(flags.animatable, expected.animatable);
    EXPECT_EQ(flags.animated, expected.animated);
    EXPECT_EQ(flags.userDefined, expected.userDefined);
    EXPECT_EQ(flags.hidden, expected.hidden);
    EXPECT_EQ(flags.lockBits, expected.lockCode << 7);
    EXPECT_EQ(flags.muteBits, expected.muteCode << 11);
}

TEST(PropertyRecordFlags, LettersGiveTheirFlags)
{
    for (const FlagsCase& test : kCases)
    {
        SCOPED_TRACE(test.text);
        ExpectFlags(PropertyRecordFlags::Parse(test.text), test);
        ExpectFlags(PropertyRecordFlags::Parse(std::string_view(test.text)), test);
    }
    ExpectFlags(PropertyRecordFlags::Parse(static_cast<const char*>(nullptr)), kCases[0]);
    ExpectFlags(PropertyRecordFlags::Parse(std::string_view()), kCases[0]);
}

// A view reads only its own characters: what follows in memory, or a NUL inside it, ends it.
TEST(PropertyRecordFlags, AViewEndsAtItsEndOrItsFirstNul)
{
    for (const FlagsCase& test : kCases)
    {
        SCOPED_TRACE(test.text);
        const std::string followed = std::string(test.text) + "3UH+A";
        const std::string_view own = std::string_view(followed).substr(0, std::strlen(test.text));
        ExpectFlags(PropertyRecordFlags::Parse(own), test);
        const std::string withNul = std::string(test.text) + std::string("\0UH+A", 5);
        ExpectFlags(PropertyRecordFlags::Parse(std::string_view(withNul)), test);
    }
}

} // namespace
