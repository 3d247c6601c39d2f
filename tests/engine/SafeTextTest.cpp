#include "engine/SafeText.h"

#include <gtest/gtest.h>

using namespace Urho3D;

namespace
{

const std::string kFFFD = "\xEF\xBF\xBD";

} // namespace

TEST(SafeText, DecodesUtf8AndMeasuresInvalidParts)
{
    const struct
    {
        const char* text;
        char32_t code;
        unsigned length;
        bool valid;
    } cases[] = {
        {"a", 'a', 1, true},
        {"\x1b", 0x1B, 1, true},
        {"\xC2\x9B", 0x9B, 2, true},
        {"\xC3\xA9", 0xE9, 2, true},
        {"\xE4\xB8\x80", 0x4E00, 3, true},
        {"\xEF\xBF\xBF", 0xFFFF, 3, true},
        {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
        // A stray continuation byte, overlong forms, leads that start nothing.
        {"\x80", 0xFFFD, 1, false},
        {"\xC0\xAF", 0xFFFD, 1, false},
        {"\xC1\xBF", 0xFFFD, 1, false},
        {"\xE0\x80\xAF", 0xFFFD, 1, false},
        {"\xF0\x80\x80\xAF", 0xFFFD, 1, false},
        {"\xF5\x80\x80\x80", 0xFFFD, 1, false},
        {"\xFF", 0xFFFD, 1, false},
        // Surrogates and code points past U+10FFFF.
        {"\xED\xA0\x80", 0xFFFD, 1, false},
        {"\xF4\x90\x80\x80", 0xFFFD, 1, false},
        // Cut sequences: the invalid part is what was there of the character.
        {"\xE4\xB8", 0xFFFD, 2, false},
        {"\xE4\xB8z", 0xFFFD, 2, false},
        {"\xF0\x9F\x98", 0xFFFD, 3, false},
        {"\xC3", 0xFFFD, 1, false},
    };
    for (const auto& c : cases)
    {
        const Utf8Character character = DecodeUtf8(c.text);
        EXPECT_EQ(character.code, c.code) << c.text;
        EXPECT_EQ(character.length, c.length) << c.text;
        EXPECT_EQ(character.valid, c.valid) << c.text;
    }
}

TEST(SafeText, XmlKeepsWhatXmlCarriesAndReplacesTheRest)
{
    const struct
    {
        std::string text;
        std::string expected;
    } cases[] = {
        {"Box 01", "Box 01"},
        {"a\tb\nc\rd", "a\tb\nc\rd"},
        {"a\x01"
         "b\x1b"
         "c\x1f",
         "a" + kFFFD + "b" + kFFFD + "c" + kFFFD},
        {std::string("a\0b", 3), "a" + kFFFD + "b"},
        // DEL and C1 controls are XML characters; U+FFFE and U+FFFF are not.
        {"\x7f\xC2\x85", "\x7f\xC2\x85"},
        {"x\xEF\xBF\xBEy\xEF\xBF\xBF", "x" + kFFFD + "y" + kFFFD},
        {"\xC3\xA9\xF0\x9F\x98\x80", "\xC3\xA9\xF0\x9F\x98\x80"},
        {"\xFF\xC3(\xE4\xB8", kFFFD + kFFFD + "(" + kFFFD},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlSafeText(c.text), c.expected) << c.text;
}

TEST(SafeText, ConsoleLineEscapesControlsAndReplacesInvalidUtf8)
{
    const struct
    {
        std::string text;
        std::string expected;
    } cases[] = {
        {"Can't find texture: 'wood.png'", "Can't find texture: 'wood.png'"},
        {"a\nb", "a\\nb"},
        {"\t\r\x1b[2J\x07", "\\t\\r\\x1b[2J\\x07"},
        {std::string("\0\x7f", 2), "\\x00\\x7f"},
        {"\xC2\x9B"
         "31m\xC2\x85",
         "\\u009b31m\\u0085"},
        {"\xC3\xA9t\xC3\xA9 \xE4\xB8\x80", "\xC3\xA9t\xC3\xA9 \xE4\xB8\x80"},
        {"a\xFF\xC3"
         "b",
         "a" + kFFFD + kFFFD + "b"},
        // What reorders the line or breaks it, as an override reversing "gnp.exe" would.
        {"a\u202Egnp.exe", "a\\u202egnp.exe"},
        {"\u202A\u202B\u202C\u202D|\u2066\u2067\u2068\u2069",
         "\\u202a\\u202b\\u202c\\u202d|\\u2066\\u2067\\u2068\\u2069"},
        {"x\u2028y\u2029z", "x\\u2028y\\u2029z"},
        // Their neighbours are shown as they are.
        {"\u2027\u202F\u2065\u206A", "\u2027\u202F\u2065\u206A"},
        // A backslash stays itself: paths keep their spelling.
        {"C:\\tex\\a.png", "C:\\tex\\a.png"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConsoleLine(c.text), c.expected) << c.text;
    // Every byte: the line never holds a control byte nor invalid UTF-8.
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all += static_cast<char>(byte);
    const String line = ConsoleLine(all);
    for (std::size_t i = 0; i < line.size();)
    {
        const Utf8Character character = DecodeUtf8(line.data() + i);
        ASSERT_TRUE(character.valid) << i;
        EXPECT_FALSE(character.code < 0x20 || (character.code >= 0x7F && character.code < 0xA0))
            << i;
        i += character.length;
    }
}
