// ASCII levels: the tokeniser's rules, nested blocks, arrays and escapes, and text that tries to
// break them.
#include "../foundation/CommaLocale.h"
#include "ScopeFixture.h"
#include "fileio/FieldFile.h"
#include "support/AsciiFbxWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kit;
using namespace kit_test;

namespace
{
// The records of a level as "name: value|value|..." lines, entries in name order; after a
// record with a nested block, " {}" or, when nestedLevels, its level's lines indented below it
// ("!" where that level does not parse).
std::string Describe(FieldScope& scope, bool nestedLevels = false, const std::string& indent = "")
{
    // Builds the text record by record in the scope's entry order, recursing into nested levels
    // with two more spaces of indent when asked.
    std::string out;
    for (int e = 0; e < scope.EntryCount(); ++e)
    {
        FieldEntry& entry = *scope.EntryAt(e);
        for (int r = 0; r < entry.recordCount; ++r)
        {
            FieldRecord& record = *scope.RecordOf(entry, r);
            FieldValues values = scope.ValuesOf(record);
            out += indent + scope.EntryNameAt(e) + ":";
            for (int v = 0; v < values.Count(); ++v)
            {
                // A space goes before the first value and "|" before each later one. So "X: 1,2"
                // prints "X: 1|2", and a record with no values prints "X:".
                out += v ? "|" : " ";
                out += values.StringAt(v);
            }
            // A non-zero nestedOffset marks a record that has a block. Without nestedLevels, it
            // prints " {}" after its values.
            if (!record.nestedOffset || !nestedLevels)
            {
                out += record.nestedOffset ? " {}\n" : "\n";
                continue;
            }
            out += "\n";
            // Each child is opened, parsed, described and dropped before the next record, so one
            // child per level is open at a time. "!" stands for a block whose level does not
            // parse.
            FieldScope* child = scope.OpenChild(record);
            out += child->Parse() ? Describe(*child, true, indent + "  ") : indent + "  !\n";
            scope.DropChild();
        }
    }
    return out;
}

std::string DescribeTop(const std::string& text)
{
    // A failed Parse fails the test, but Describe still runs, so the output shows what was read.
    auto levels = ParsedLevels::Ascii(text);
    EXPECT_TRUE(levels->Top().Parse());
    return Describe(levels->Top());
}
} // namespace

TEST(AsciiRecords, TokenRules)
{
    struct Case
    {
        const char* text;
        const char* records;
    };
    // Some rows need explaining. Values with no name ("7, 8") go under an empty name. A ";"
    // outside quotes ends the line, so "1,2;3, 4" keeps 1|2. A quote glued to bare text keeps only
    // the quoted part ("ab\"cd\"ef" gives cd). "x" joins the entry first spelled "X". An empty
    // quoted value stays while an empty unquoted one is dropped, and an unterminated quote ends at
    // the line end.
    const Case cases[] = {
        {"Model Name: 1\n", "Model Name: 1\n"},
        {"X: a b, c\n", "X: a|b|c\n"},
        {"X: \"x,y\",1\n", "X: x,y|1\n"},
        {"X: \"{\", \"}\"\nY: 2\n", "X: {|}\nY: 2\n"},
        {"X: \"say &quot;hi&quot;&lf;&cr;\"\n", "X: say \"hi\"\n\r\n"},
        {"X: \"\",,1\n", "X: |1\n"},
        {"7, 8\nX: 1\n", ": 7|8\nX: 1\n"},
        {"; Comment: {\nX: 1\n  ; also {\n", "X: 1\n"},
        {"X: 1 ; a comment\n", "X: 1\n"},
        {"X: 1,2;3, 4\nY: 5\n", "X: 1|2\nY: 5\n"},
        {"X: \"a;b\", \"c;}\" ; note\n", "X: a;b|c;}\n"},
        {"X: \"a\"b;\"c\"\nY: 1\n", "X: a\nY: 1\n"},
        {"X: a b ; c: 1\n", "X: a|b\n"},
        {"X: ab\"cd\"ef, 2\n", "X: cd|2\n"},
        {"X:1\r\nY:2\r\n", "X: 1\nY: 2\n"},
        {"X: 1\nX: 2\nx: 3\n", "X: 1\nX: 2\nX: 3\n"},
        {"X: \"unterminated\nY: 2\n", "X: unterminated\nY: 2\n"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(DescribeTop(test.text), test.records);
    }
}

TEST(AsciiRecords, BlocksReadTheSameOnOneLineOrMany)
{
    // The same block is written on one line, one record per line, and mixed with an indented
    // close. The quoted "}" never closes it.
    const char* forms[] = {
        "A: 1 { B: 2\n C: \"}\" }\nD: 3\n",
        "A: 1 {\n\tB: 2\n\tC: \"}\"\n}\nD: 3\n",
        "A: 1 {B: 2\nC: \"}\"\n\t}\nD: 3\n",
    };
    for (const char* text : forms)
    {
        SCOPED_TRACE(text);
        auto levels = ParsedLevels::Ascii(text);
        ASSERT_TRUE(levels->Top().Parse());
        EXPECT_EQ(Describe(levels->Top()), "A: 1 {}\nD: 3\n");
        FieldScope* inner = EnterFirst(levels->Top(), "A");
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(Describe(*inner), "B: 2\nC: }\n");
    }
}

TEST(AsciiRecords, CommentsRunToTheLineEndWhereverTheyStart)
{
    // Braces in a comment open and close nothing, in the level read and in the skip over a
    // block alike; values after a comment on the next line still count.
    const std::string text = "A: 1 ; {\n"
                             "B: { ; }\n"
                             "  C: 2, 3 ; }} {\n"
                             "  , 4\n"
                             "  V: *3 { a: 5 ; 6, 7\n"
                             "    ,6,7 ; {\n"
                             "  }\n"
                             "} ; {\n"
                             "D: \"x;{\" ; }\n";
    auto levels = ParsedLevels::Ascii(text);
    ASSERT_TRUE(levels->Top().Parse());
    // Comments hide every brace after them. So the top level holds only A, B and D, and B's block
    // ends at the lone "}" line.
    EXPECT_EQ(Describe(levels->Top()), "A: 1\nB: {}\nD: x;{\n");
    FieldScope* inner = EnterFirst(levels->Top(), "B");
    ASSERT_NE(inner, nullptr);
    // The ", 4" on the line after C's comment still belongs to C, giving 2|3|4. V's array keeps 5,
    // 6, 7 across its commented line break.
    EXPECT_EQ(Describe(*inner), "C: 2|3|4\nV: *3 {}\n");
    FieldValues values = inner->ValuesOf(*FirstRecord(*inner, "V"));
    int32_t count;
    const void* elements;
    ASSERT_EQ(values.ArrayAt(0, FieldArrayKind::Int, &count, &elements), ArrayStatus::Decoded);
    ASSERT_EQ(count, 3);
    const int32_t* numbers = static_cast<const int32_t*>(elements);
    // Packs the three digits into one number: 5, 6, 7 gives 567.
    EXPECT_EQ(numbers[0] * 100 + numbers[1] * 10 + numbers[2], 567);
}

TEST(AsciiRecords, CommentsAfterValuesLeaveAFilesValuesAsWritten)
{
    // A 6.x cube whose value lines end in comments, some holding braces: eight points, six
    // quadrangles.
    KitStatus status;
    FieldFile file(&status, false);
    ASSERT_TRUE(file.OpenPath(KESTROVA_TEST_DATA "/ascii/cube_comments_6100.fbx", nullptr, false,
                              true, nullptr));
    EXPECT_EQ(file.FormatVersion(), 6100);
    ASSERT_TRUE(file.SelectField("Objects"));
    ASSERT_TRUE(file.EnterChildren());
    ASSERT_TRUE(file.SelectField("Model"));
    ASSERT_TRUE(file.EnterChildren());
    EXPECT_EQ(file.IntOf("Version", 0), 232);
    ASSERT_TRUE(file.SelectField("Vertices"));
    ASSERT_EQ(file.ValueCount(), 24);
    double points[24];
    file.NextDoubles(points, 24);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(std::abs(points[i]), 0.5) << i;
    // Three ±0.5 values summing to -0.5 means two are negative and one is positive.
    EXPECT_EQ(points[21] + points[22] + points[23], -0.5);
    file.ReleaseField();
    ASSERT_TRUE(file.SelectField("PolygonVertexIndex"));
    ASSERT_EQ(file.ValueCount(), 24);
    int32_t corners[24];
    for (int32_t& corner : corners)
        corner = file.NextInt();
    // A negative index closes a polygon and holds the index as its bitwise complement, so -3 is
    // index 2 and -5 is index 4. Positions 3 and 23 end the first and sixth quadrangles.
    EXPECT_EQ(corners[3], -3);
    EXPECT_EQ(corners[23], -5);
    file.ReleaseField();
    EXPECT_STREQ(file.StringOf("Name", ""), "Cube;1");
    // Leaving and releasing run in the reverse order of entering: the Model level, then the
    // Objects level.
    file.LeaveChildren();
    file.ReleaseField();
    file.LeaveChildren();
    file.ReleaseField();
    EXPECT_EQ(file.RecordCountOf("Connections"), 1);
    EXPECT_EQ(status.Code(), 0);
}

TEST(AsciiRecords, TextNeverForgesANestedLink)
{
    // "@" text never becomes a link. The quoted "a 0@" stays whole, while bare "0@" and "5@" read
    // as plain 0 and 5. X keeps its real block, which holds Y.
    auto levels = ParsedLevels::Ascii("X: \"a 0@\", b 0@, 5@ {\n Y: 1\n}\n");
    ASSERT_TRUE(levels->Top().Parse());
    EXPECT_EQ(Describe(levels->Top()), "X: a 0@|b|0|5 {}\n");
    FieldScope* inner = EnterFirst(levels->Top(), "X");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(Describe(*inner), "Y: 1\n");
}

TEST(AsciiRecords, ArraysHoldExactlyTheirCount)
{
    struct Case
    {
        const char* text;
        ArrayStatus expected;
    };
    // The array is decoded only when the "a:" lines inside "*N { }" hold exactly N values. A value
    // list may continue on the next line after a comma. Two "a:" records, another name, a missing
    // or unclosed block, or a non-number count make it Corrupt. "*0" with nothing is Empty, and a
    // quoted "*3" is a string, so NotArray.
    const Case cases[] = {
        {"V: *3 {\n a: 1,2,3\n}\n", ArrayStatus::Decoded},
        {"V: *3 { a: 1, 2,\n 3 }\n", ArrayStatus::Decoded},
        {"V: *4 {\n a: 1,2,3\n}\n", ArrayStatus::Corrupt},
        {"V: *2 {\n a: 1,2,3\n}\n", ArrayStatus::Corrupt},
        {"V: *0 {\n a: \n}\n", ArrayStatus::Empty},
        {"V: *3 {\n a: 1\n a: 2,3\n}\n", ArrayStatus::Corrupt},
        {"V: *3 {\n a: 1\n b: 2,3\n}\n", ArrayStatus::Corrupt},
        {"V: *3\n", ArrayStatus::Corrupt},
        {"V: *x {\n a: 1\n}\n", ArrayStatus::Corrupt},
        {"V: *3 {\n a: 1,2,3\n", ArrayStatus::Corrupt},
        {"V: \"*3\" {\n a: 1,2,3\n}\n", ArrayStatus::NotArray},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.text);
        auto levels = ParsedLevels::Ascii(test.text);
        ASSERT_TRUE(levels->Top().Parse());
        FieldValues values = levels->Top().ValuesOf(*FirstRecord(levels->Top(), "V"));
        int32_t count;
        const void* elements;
        EXPECT_EQ(values.ArrayAt(0, FieldArrayKind::Int, &count, &elements), test.expected);
        if (test.expected == ArrayStatus::Decoded)
        {
            // A decoded array reports type 'a'.
            EXPECT_EQ(values.TypeAt(0), 'a');
            ASSERT_EQ(count, 3);
            EXPECT_EQ(static_cast<const int32_t*>(elements)[2], 3);
        }
    }
}

TEST(AsciiRecords, ElementsConvertLikeScalars)
{
    AsciiFbxWriter file;
    // The tiny -1e-310 must read back as zero.
    file.Begin("D").Array(std::vector<double>{0.25, -1e-310, 3}).End();
    // Bare tokens type as 'S' and convert on demand: -1 reads as int32 -1, uint32 0xFFFFFFFF and
    // int64 -1. A bare "*2" types as 'a'.
    file.Begin("L").Token("-1").Token("*2").End();
    // Elements 0, 1 and 7, so decoding as Bool shows that any non-zero value gives 1.
    file.Begin("B").ArrayOfTokens(3, "0,1,7").End();
    auto levels = ParsedLevels::Ascii(file.Text());
    ASSERT_TRUE(levels->Top().Parse());
    FieldScope& top = levels->Top();
    double doubles[3];
    ASSERT_EQ(top.ValuesOf(*FirstRecord(top, "D")).DecodeArrayAt(0, FieldArrayKind::Double,
                                                                doubles, 3),
              ArrayStatus::Decoded);
    EXPECT_EQ(doubles[0], 0.25);
    EXPECT_EQ(doubles[1], 0.0);
    uint8_t flags[3];
    ASSERT_EQ(top.ValuesOf(*FirstRecord(top, "B")).DecodeArrayAt(0, FieldArrayKind::Bool, flags, 3),
              ArrayStatus::Decoded);
    EXPECT_EQ(flags[2], 1);
    FieldValues scalars = top.ValuesOf(*FirstRecord(top, "L"));
    EXPECT_EQ(scalars.Int32At(0), -1);
    EXPECT_EQ(scalars.UInt32At(0), 0xFFFFFFFFu);
    EXPECT_EQ(scalars.Int64At(0), -1);
    EXPECT_EQ(scalars.TypeAt(0), 'S');
    EXPECT_EQ(scalars.TypeAt(1), 'a');
}

TEST(AsciiRecords, LongLinesReadWhole)
{
    // 3000 multiples of 7, up to 20993, written on one line of the array.
    std::vector<int32_t> values(3000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = int32_t(i * 7);
    AsciiFbxWriter file;
    file.Begin("V").Array(values).End();
    auto levels = ParsedLevels::Ascii(file.Text());
    ASSERT_TRUE(levels->Top().Parse());
    FieldValues array = levels->Top().ValuesOf(*FirstRecord(levels->Top(), "V"));
    std::vector<int32_t> read(values.size());
    ASSERT_EQ(array.DecodeArrayAt(0, FieldArrayKind::Int, read.data(), int32_t(read.size())),
              ArrayStatus::Decoded);
    EXPECT_EQ(read, values);
}

TEST(AsciiRecords, LongLinesOfWordsScanOnce)
{
    // Each word may begin a name of several words, so a line of many blank-separated words
    // must not be searched for a ":" again from every word.
    const size_t words = 200000;
    // 200000 words of "7 " make a line of 400000 characters.
    std::string line;
    for (size_t i = 0; i < words; ++i)
        line += "7 ";
    // The same long line is used three ways: as the values of a record, before a name of several
    // words separated by two spaces, and as an array's elements.
    std::string text = "Junk: " + line + "\nName  of words: 1\nV: *" + std::to_string(words) +
                       " {\n a: " + line + "\n}\n";
    auto levels = ParsedLevels::Ascii(text);
    ASSERT_TRUE(levels->Top().Parse());
    FieldScope& top = levels->Top();
    // Blank-separated words count as separate values, so Junk holds 200000.
    EXPECT_EQ(top.ValuesOf(*FirstRecord(top, "Junk")).Count(), int(words));
    EXPECT_EQ(top.ValuesOf(*FirstRecord(top, "Name  of words")).Int32At(0), 1);
    std::vector<int32_t> read(words);
    ASSERT_EQ(top.ValuesOf(*FirstRecord(top, "V"))
                  .DecodeArrayAt(0, FieldArrayKind::Int, read.data(), int32_t(read.size())),
              ArrayStatus::Decoded);
    EXPECT_EQ(read.back(), 7);
}

TEST(AsciiRecords, RawBytesAreBase64)
{
    AsciiFbxWriter file;
    // The raw bytes include NUL and 0xFF and are written as base64. The quoted "bad!" is not
    // base64, so BytesAt gives null for it.
    file.Begin("Content").Raw(std::string("\0\xff\x10png", 6)).Token("\"bad!\"").End();
    auto levels = ParsedLevels::Ascii(file.Text());
    ASSERT_TRUE(levels->Top().Parse());
    FieldValues values = levels->Top().ValuesOf(*FirstRecord(levels->Top(), "Content"));
    uint32_t length;
    const uint8_t* bytes = values.BytesAt(0, &length);
    ASSERT_EQ(length, 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), length),
              std::string("\0\xff\x10png", 6));
    EXPECT_EQ(values.BytesAt(1, &length), nullptr);
}

TEST(AsciiRecords, CutOffAndTooDeepBlocksFailToParse)
{
    // The top level parses even though the quote inside A is never closed, but A's own level
    // fails, so entering it gives null.
    auto cut = ParsedLevels::Ascii("A: {\n B: 1\n C: \"x");
    ASSERT_TRUE(cut->Top().Parse());
    EXPECT_EQ(EnterFirst(cut->Top(), "A"), nullptr);

    // Builds depth + 1 nested "N" blocks with "V: 1" at the bottom.
    auto nested = [](int depth) {
        std::string text;
        for (int level = 0; level <= depth; ++level)
            text += "N: {\n";
        text += "V: 1\n";
        for (int level = 0; level <= depth; ++level)
            text += "}\n";
        return ParsedLevels::Ascii(text);
    };
    // depth = kMaxDepth - 1 makes kMaxDepth blocks, which walk to the end. kMaxDepth makes one
    // block more, and the walk fails.
    auto within = nested(FieldScope::kMaxDepth - 1);
    ASSERT_TRUE(within->Top().Parse());
    EXPECT_TRUE(WalkLevels(within->Top(), [](FieldScope&, FieldRecord&) {}));
    auto beyond = nested(FieldScope::kMaxDepth);
    ASSERT_TRUE(beyond->Top().Parse());
    EXPECT_FALSE(WalkLevels(beyond->Top(), [](FieldScope&, FieldRecord&) {}));
}

TEST(AsciiRecords, TopRecordIsFoundByItsExactName)
{
    auto levels = ParsedLevels::Ascii("; FBX 7.4.0 project file\nFBXHeaderExtension: {\n"
                                      " FBXVersion: 7400\n}\nNext: 1\n");
    FieldScope& top = levels->Top();
    // FindTopRecord compares names case-sensitively. It skips the leading comment but, as the
    // second file shows, finds the record only when it comes first.
    EXPECT_FALSE(top.FindTopRecord("fbxheaderextension", nullptr));
    ASSERT_TRUE(top.FindTopRecord("FBXHeaderExtension", nullptr));
    ASSERT_TRUE(top.Parse());
    // After FindTopRecord, Parse reads the found record's block, so only FBXVersion shows and Next
    // does not.
    EXPECT_EQ(Describe(top), "FBXVersion: 7400\n");
    auto second = ParsedLevels::Ascii("First: 1\nFBXHeaderExtension: {\n}\n");
    EXPECT_FALSE(second->Top().FindTopRecord("FBXHeaderExtension", nullptr));
}

TEST(AsciiRecords, NamesDifferingInBitFiveOfNonLettersHashApart)
{
    // '\\' and '|' differ only in the bit that makes letters lower case; names made of them
    // are all distinct, and must not all share one hash (entering them would be quadratic).
    const int bits = 16;
    std::string text;
    for (uint32_t combination = 0; combination < (1u << bits); ++combination)
    {
        for (int bit = 0; bit < bits; ++bit)
            text += (combination >> bit) & 1 ? '|' : '\\';
        text += ": 1\n";
    }
    // \xC1 and \xE1 also differ only in bit five, but as high bytes they are not folded.
    text += "Letter: 1\nLETTER: 2\n\xC1: 3\n\xE1: 4\n";
    auto levels = ParsedLevels::Ascii(text);
    FieldScope& top = levels->Top();
    ASSERT_TRUE(top.Parse());
    // Letters alone fold: "Letter" and "LETTER" are one name, the two high bytes are two.
    EXPECT_EQ(top.EntryCount(), (1 << bits) + 3);
    // The lookup in lower case finds the first spelling's value, 1.
    EXPECT_EQ(top.ValuesOf(*FirstRecord(top, "letter")).Int32At(0), 1);
    EXPECT_EQ(top.ValuesOf(*FirstRecord(top, "\xE1")).Int32At(0), 4);
    EXPECT_EQ(top.ValuesOf(*FirstRecord(top, std::string(bits, '|').c_str())).Int32At(0), 1);
}

TEST(AsciiRecords, NumbersIgnoreTheProcessLocale)
{
    // The restorer puts the numeric locale back when the test ends, skipped or not.
    NumericLocaleRestorer restorer;
    if (!SelectCommaLocale())
        GTEST_SKIP() << "no comma locale";
    auto levels = ParsedLevels::Ascii("X: 1.5, 2.5e-1\n");
    ASSERT_TRUE(levels->Top().Parse());
    FieldValues values = levels->Top().ValuesOf(*FirstRecord(levels->Top(), "X"));
    EXPECT_EQ(values.DoubleAt(0), 1.5);
    // Read with "." as the decimal point, so 2.5e-1 gives 0.25 whatever the locale.
    EXPECT_EQ(values.FloatAt(1), 0.25f);
}

TEST(AsciiRecords, DeepTrickyBlocksReadAsTheirOwnLevels)
{
    // Braces appear quoted, glued between bare text (where only the quoted "}" counts), in
    // comments, and as an empty block, all around real nesting.
    const std::string tricky = "; Header: { not a record\n"
                               "Outer: \"{\", ab\"}\"cd {\n"
                               "\t; } a comment, not a close\n"
                               "\tInner: \"}\", 2 {\n"
                               "\t\tLeaf: \"a}b{c\" {}\n"
                               "\t\tName of words: 3\n"
                               "\t\tArr: *2 { a: 1,\"}\" }\n"
                               "\t}\n"
                               "  ;{\n"
                               "\tNext: 4\n"
                               "}\n";
    // Entries print in name order, so Arr comes before Leaf inside Inner. Leaf's empty block adds
    // no lines, and Arr's level shows its "a:" record.
    const std::string trickyRead = "Outer: {|}\n"
                                   "  Inner: }|2\n"
                                   "    Arr: *2\n"
                                   "      a: 1|}\n"
                                   "    Leaf: a}b{c\n"
                                   "    Name of words: 3\n"
                                   "  Next: 4\n";
    // Wrapped deep, each wrapper holding quoted and commented braces; a stray close ends the
    // top level.
    const int wrappers = FieldScope::kMaxDepth - 4;
    std::string deep;
    std::string deepRead;
    // Each wrapper quotes a "{" and comments out a "}", yet reads as a plain "W: {" two spaces
    // deeper than the last.
    for (int level = 0; level < wrappers; ++level)
    {
        deep += "W: \"{\" {\n ; }\n";
        deepRead += std::string(size_t(level) * 2, ' ') + "W: {\n";
    }
    deep += tricky;
    std::string indent(size_t(wrappers) * 2, ' ');
    // Shifts every line of trickyRead right by the wrappers' depth.
    for (size_t at = 0; at < trickyRead.size();)
    {
        size_t lineEnd = trickyRead.find('\n', at) + 1;
        deepRead += indent + trickyRead.substr(at, lineEnd - at);
        at = lineEnd;
    }
    for (int level = 0; level < wrappers; ++level)
        deep += "}\n";
    // The stray "}" ends the top level, so "After: 1" never appears in deepRead.
    deep += "}\nAfter: 1\n";

    struct Case
    {
        std::string text;
        std::string records;
    };
    // In the last two cases, a block cut off by the end of the text prints "!" while the levels
    // before it still describe in full.
    const Case cases[] = {
        {tricky, trickyRead},
        {deep, deepRead},
        // Unclosed blocks: the cut-off level does not parse, the levels around it do.
        {"A: {\n B: \"{\" {\n  C: { D: 1 }\n  E: {\n   F: 2\n", "A:\n  !\n"},
        {"A: 1 {\n B: { C: \"}\" }\n}\nD: {\n E: {\n", "A: 1\n  B:\n    C: }\nD:\n  !\n"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.text.substr(0, 120));
        auto levels = ParsedLevels::Ascii(test.text);
        ASSERT_TRUE(levels->Top().Parse());
        EXPECT_EQ(Describe(levels->Top(), true), test.records);
    }
}
