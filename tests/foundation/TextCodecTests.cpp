/*
 * Tests conversion between UTF-8, UTF-16 and the Ansi form, which the AnsiIsUtf8 test expects to
 * behave as UTF-8. The two helpers run a conversion, copy the result into a standard string and
 * free the converted block with KitFree, so each case compares plain strings. The cases cover a
 * null source, the reported size, round trips of valid text, and how bad input turns into U+FFFD.
 */
#include "foundation/KitMemory.h"
#include "foundation/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

using namespace kit;

namespace
{
// A null result becomes an empty string, so a conversion that yields nothing compares equal to ""
// instead of crashing the copy.
std::u16string ToWide(const char* source, size_t* size = nullptr)
{
    char16_t* wide = nullptr;
    TextCodec::Utf8ToUtf16(source, &wide, size);
    std::u16string result = wide ? wide : u"";
    KitFree(wide);
    return result;
}

std::string ToNarrow(const char16_t* source, size_t* size = nullptr)
{
    char* narrow = nullptr;
    TextCodec::Utf16ToUtf8(source, &narrow, size);
    std::string result = narrow ? narrow : "";
    KitFree(narrow);
    return result;
}
} // namespace

TEST(TextCodec, NullSourceLeavesResultNullAndSizeUntouched)
{
    // The pointers start as a dummy non-null value so the test can see that the call writes
    // nullptr rather than leaving them alone; size starts at 77 to show it is not written.
    char16_t* wide = reinterpret_cast<char16_t*>(1);
    char* narrow = reinterpret_cast<char*>(1);
    size_t size = 77;
    TextCodec::Utf8ToUtf16(nullptr, &wide, &size);
    EXPECT_EQ(wide, nullptr);
    TextCodec::Utf16ToUtf8(nullptr, &narrow, &size);
    EXPECT_EQ(narrow, nullptr);
    TextCodec::AnsiToUtf8(nullptr, &narrow, &size);
    EXPECT_EQ(narrow, nullptr);
    EXPECT_EQ(size, 77u);
}

// The size counts UTF-16 units including the terminator: "abc" gives 3 + 1 = 4.
TEST(TextCodec, Utf8ToUtf16ReportsSourceLengthPlusOne)
{
    char16_t* wide = nullptr;
    size_t size = 0;
    TextCodec::Utf8ToUtf16("abc", &wide, &size);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(wide[0], u'a');
    EXPECT_EQ(wide[2], u'c');
    EXPECT_EQ(wide[3], 0);
    KitFree(wide);
}

TEST(TextCodec, ValidTextRoundTrips)
{
    const char* texts[] = {"",
                           "plain",
                           "caf\xC3\xA9",
                           "\xE2\x82\xAC 5",
                           "\xF0\x9F\x98\x80 smile",
                           "\xEF\xBF\xBF\xF4\x8F\xBF\xBF"};
    for (const char* text : texts)
    {
        std::u16string wide = ToWide(text);
        EXPECT_EQ(ToNarrow(wide.c_str()), text);
    }
    // A four-byte sequence turns into one character outside the 16-bit range, which is two
    // char16_t units in the u16string.
    EXPECT_EQ(ToWide("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(ToWide("caf\xC3\xA9"), u"caf\u00e9");
}

// Going by the expected values, each byte of a rejected sequence gives its own U+FFFD (two, three
// or four of them), while a sequence cut short by the terminator or by a plain byte such as 'z'
// gives a single U+FFFD.
TEST(TextCodec, MalformedUtf8BecomesReplacementCharacter)
{
    struct Case
    {
        const char* input;
        std::u16string expected;
    } cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong slash
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
        {"\xE2\x82", u"\uFFFD"},                           // cut short by the terminator
        {"\xE2\x82z", u"\uFFFDz"},
        {"\xF0\x9F\x98", u"\uFFFD"},
        {"\x80", u"\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToWide(c.input), c.expected) << c.input;
}

// Each lone surrogate becomes the three UTF-8 bytes of U+FFFD, and the unit after it, such as 'x',
// is still converted.
TEST(TextCodec, LoneSurrogatesBecomeReplacementCharacter)
{
    const char16_t high[] = {0xD83D, u'x', 0};
    const char16_t low[] = {0xDE00, 0};
    const char16_t highAtEnd[] = {u'a', 0xD83D, 0};
    EXPECT_EQ(ToNarrow(high), "\xEF\xBF\xBDx");
    EXPECT_EQ(ToNarrow(low), "\xEF\xBF\xBD");
    EXPECT_EQ(ToNarrow(highAtEnd), "a\xEF\xBF\xBD");
}

TEST(TextCodec, AnsiIsUtf8)
{
    char* narrow = nullptr;
    size_t size = 0;
    // The size counts bytes including the terminator: five bytes of text plus one gives 6.
    TextCodec::AnsiToUtf8("caf\xC3\xA9", &narrow, &size);
    EXPECT_STREQ(narrow, "caf\xC3\xA9");
    EXPECT_EQ(size, 6u);
    KitFree(narrow);

    // A malformed byte grows into the three bytes of U+FFFD; the block fits the result.
    TextCodec::Utf8ToAnsi("\xFF", &narrow, &size);
    EXPECT_STREQ(narrow, "\xEF\xBF\xBD");
    EXPECT_EQ(size, 4u);
    KitFree(narrow);

    char16_t* wide = nullptr;
    TextCodec::AnsiToUtf16("\xE2\x82\xAC", &wide, &size);
    EXPECT_EQ(std::u16string(wide), u"\u20AC");
    EXPECT_EQ(size, 4u);
    KitFree(wide);

    // Three bytes per unit: more than two bytes per unit of the Windows sizing.
    TextCodec::Utf16ToAnsi(u"\u20AC\u20AC\u20AC\u20AC", &narrow, &size);
    EXPECT_STREQ(narrow, "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
    EXPECT_GE(size, 13u);
    KitFree(narrow);
}
