// Binary levels: record widths and byte orders, the layout rules of records and values, and
// files broken in one bound each.
#include "../foundation/ScratchFolder.h"
#include "AllocationWatch.h"
#include "ScopeFixture.h"
#include "fileio/KitStream.h"
#include "support/BinaryFbxWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

using namespace kit;
using namespace kit_test;

namespace
{
// The version and byte order a file is written in.
struct Form
{
    uint32_t version;
    bool bigEndian;
};

class BinaryForms : public ::testing::TestWithParam<Form>
{
};

// Defaults to version 7400, little-endian, as most tests below use.
BinaryFbxWriter Writer(uint32_t version = 7400, bool bigEndian = false)
{
    BinaryFbxWriter::Options options;
    options.version = version;
    options.bigEndian = bigEndian;
    return BinaryFbxWriter(options);
}
} // namespace

TEST_P(BinaryForms, EveryValueLetterAndNestingReadsBack)
{
    BinaryFbxWriter file = Writer(GetParam().version, GetParam().bigEndian);
    file.Begin("Objects");
    // One value of each letter read back below, eight in all, in this order.
    file.Begin("Model")
        .Char('Y')
        .Short(-1234)
        .Int(-56789)
        .Long(int64_t(1) << 40)
        .Float(1.5f)
        .Double(-2.25)
        .String("Cube", "Model")
        .Raw(std::string("\0\1\2", 3));
    // Model is still open, so Version nests inside it; the End() that follows closes Model and
    // leaves Vertices a sibling of Model inside Objects.
    file.Begin("Version").Int(232).End();
    file.End();
    file.Begin("Vertices").DoubleArray({0.5, -1.0, 2.0}, true).IntArray({7, 8}).End();
    file.End();
    auto levels = ParsedLevels::Binary(file.Finish());
    ASSERT_TRUE(levels->Top().Parse());

    FieldScope* objects = EnterFirst(levels->Top(), "Objects");
    ASSERT_NE(objects, nullptr);
    // Asked in lower case: records are found whatever the case of their name.
    FieldRecord* model = FirstRecord(*objects, "model");
    ASSERT_NE(model, nullptr);
    FieldValues values = objects->ValuesOf(*model);
    ASSERT_EQ(values.Count(), 8);
    EXPECT_EQ(values.TypeAt(0), 'C');
    EXPECT_EQ(values.CharAt(0), 'Y');
    EXPECT_EQ(values.Int16At(1), -1234);
    EXPECT_EQ(values.Int32At(2), -56789);
    EXPECT_EQ(values.Int64At(3), int64_t(1) << 40);
    EXPECT_EQ(values.FloatAt(4), 1.5f);
    EXPECT_EQ(values.DoubleAt(5), -2.25);
    // The two-part text reads back with its second part first, joined by "::".
    EXPECT_STREQ(values.StringAt(6), "Model::Cube");
    uint32_t length;
    const uint8_t* raw = values.BytesAt(7, &length);
    ASSERT_EQ(length, 3u);
    EXPECT_EQ(std::memcmp(raw, "\0\1\2", 3), 0);

    // A record's children form their own scope, which must be parsed before its names can be
    // looked up.
    FieldScope* modelChildren = objects->OpenChild(*model);
    ASSERT_TRUE(modelChildren->Parse());
    FieldRecord* version = FirstRecord(*modelChildren, "Version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(modelChildren->ValuesOf(*version).Int32At(0), 232);

    FieldRecord* vertices = FirstRecord(*objects, "Vertices");
    FieldValues arrays = objects->ValuesOf(*vertices);
    int32_t count;
    const void* elements;
    ASSERT_EQ(arrays.ArrayAt(0, FieldArrayKind::Double, &count, &elements), ArrayStatus::Decoded);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(static_cast<const double*>(elements)[1], -1.0);
    int32_t ints[2];
    ASSERT_EQ(arrays.DecodeArrayAt(1, FieldArrayKind::Int, ints, 2), ArrayStatus::Decoded);
    EXPECT_EQ(ints[0], 7);
    EXPECT_EQ(ints[1], 8);
}

// Both record layouts, 7400 and 7500, each written in both byte orders.
INSTANTIATE_TEST_SUITE_P(WidthsAndByteOrders, BinaryForms,
                         ::testing::Values(Form{7400, false}, Form{7400, true}, Form{7500, false},
                                           Form{7500, true}));

// A file with no records besides the null one parses to zero entries.
TEST(BinaryRecords, LevelOfOnlyTheNullRecordIsEmpty)
{
    BinaryFbxWriter file = Writer();
    auto levels = ParsedLevels::Binary(file.Finish(false));
    ASSERT_TRUE(levels->Top().Parse());
    EXPECT_EQ(levels->Top().EntryCount(), 0);
}

// Model, model and Model merge into one entry of three records, spelled as first met; entries sort
// by name, so Connections comes first.
TEST(BinaryRecords, NamesGroupIgnoringCaseInFileOrderAndSortByName)
{
    BinaryFbxWriter file = Writer();
    file.Begin("Model").Int(1).End();
    file.Begin("Connections").End();
    file.Begin("model").Int(2).End();
    file.Begin("Model").Int(3).End();
    auto levels = ParsedLevels::Binary(file.Finish());
    FieldScope& top = levels->Top();
    ASSERT_TRUE(top.Parse());
    ASSERT_EQ(top.EntryCount(), 2);
    EXPECT_STREQ(top.EntryNameAt(0), "Connections");
    EXPECT_STREQ(top.EntryNameAt(1), "Model");
    int index = -1;
    // The index is the entry's place in the sorted level; a miss sets it to -1, and a prefix such
    // as "Mode" is a miss.
    FieldEntry* models = top.FindEntry("MODEL", &index);
    ASSERT_EQ(models->recordCount, 3);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(top.FindEntry("connections", &index), top.EntryAt(0));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(top.FindEntry("Mode", &index), nullptr);
    EXPECT_EQ(index, -1);
    // Records of one entry keep file order, so they hold 1, 2, 3.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(top.ValuesOf(*top.RecordOf(*models, i)).Int32At(0), i + 1);
}

// A name ends at its first NUL, whether the record with the longer spelling comes first or
// after, and wherever the NUL lies in a long name.
TEST(BinaryRecords, NamesEndAtTheirFirstNul)
{
    // Cut at their first NUL these give six names: ab (four spellings), the empty name (two), C,
    // LayerElement (two), LayerEle, and LayerElementUVs (two).
    BinaryFbxWriter file = Writer();
    const std::string spellings[] = {std::string("AB\0x", 4),
                                     "AB",
                                     "ab",
                                     std::string("AB\0", 3),
                                     std::string("\0AB", 3),
                                     "",
                                     "C",
                                     std::string("LayerElement\0UV", 15),
                                     "LAYERELEMENT",
                                     std::string("LayerEle\0ment", 13),
                                     std::string("LayerElementUVs\0", 16),
                                     "LayerElementUVs"};
    for (const std::string& name : spellings)
        file.Begin(name).Int(1).End();
    auto levels = ParsedLevels::Binary(file.Finish());
    FieldScope& top = levels->Top();
    ASSERT_TRUE(top.Parse());
    ASSERT_EQ(top.EntryCount(), 6);
    EXPECT_EQ(top.FindEntry("ab")->recordCount, 4);
    EXPECT_EQ(top.FindEntry("")->recordCount, 2);
    EXPECT_EQ(top.FindEntry("C")->recordCount, 1);
    EXPECT_EQ(top.FindEntry("layerelement")->recordCount, 2);
    EXPECT_EQ(top.FindEntry("LayerEle")->recordCount, 1);
    EXPECT_EQ(top.FindEntry("LayerElementUVs")->recordCount, 2);
    // The empty name sorts first, and the ab entry keeps the spelling of the first record met,
    // "AB\0x" cut to "AB".
    EXPECT_STREQ(top.EntryNameAt(0), "");
    EXPECT_STREQ(top.EntryNameAt(1), "AB");
}

// Readers ask for one name many times in a row: each look-up still finds only its own name,
// whatever was found before it.
TEST(BinaryRecords, RepeatedLookUpsFindOnlyTheirOwnName)
{
    BinaryFbxWriter file = Writer();
    for (const char* name : {"P", "PP", "Properties70", "P"})
        file.Begin(name).Int(1).End();
    auto levels = ParsedLevels::Binary(file.Finish());
    FieldScope& top = levels->Top();
    ASSERT_TRUE(top.Parse());
    FieldEntry* p = top.FindEntry("P");
    FieldEntry* pp = top.FindEntry("PP");
    FieldEntry* properties = top.FindEntry("Properties70");
    ASSERT_TRUE(p && pp && properties);
    EXPECT_EQ(p->recordCount, 2);
    // Asked over and over in mixed order, with near misses: a prefix, one letter more, a changed
    // last character, and the letter O for the digit 0.
    const struct
    {
        const char* name;
        FieldEntry* found;
    } asked[] = {{"P", p},           {"P", p},          {"p", p},
                 {"PP", pp},         {"P", p},          {"", nullptr},
                 {"Properties70", properties},           {"Properties7", nullptr},
                 {"Properties700", nullptr},             {"PROPERTIES70", properties},
                 {"Properties71", nullptr},              {"Properties70", properties},
                 {"properties7O", nullptr},
                 {"PPP", nullptr},   {"pp", pp},        {"Q", nullptr}};
    for (const auto& ask : asked)
    {
        // Starts at -2 so a miss is seen to write -1.
        int index = -2;
        EXPECT_EQ(top.FindEntry(ask.name, &index), ask.found) << ask.name;
        if (ask.found)
            EXPECT_EQ(top.EntryAt(index), ask.found) << ask.name;
        else
            EXPECT_EQ(index, -1) << ask.name;
    }
}

// Names of one length, first and last letter share a bit of the level's name filter; names
// alike for more than eight letters differ only past their heads, in either word of the rest.
TEST(BinaryRecords, NamesAlikeInTheirFilterBitOrHeadAreToldApart)
{
    // aXb, aYb, aZb and A_B share length and, ignoring case, first and last letter;
    // LayerElementBiNormalX equals LayerElementBinormalX ignoring case, which leaves 7 entries.
    const char* met[] = {"aXb", "aYb", "aZb", "A_B", "LayerElementBinormalX",
                         "LayerElementBinormalY", "LayerElementBiNormalX", "LayerElementX"};
    BinaryFbxWriter file = Writer();
    // Each name is written twice, holding round * 10 + i, so an entry's first record holds i.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < int(std::size(met)); ++i)
            file.Begin(met[i]).Int(round * 10 + i).End();
    auto levels = ParsedLevels::Binary(file.Finish());
    FieldScope& top = levels->Top();
    ASSERT_TRUE(top.Parse());
    ASSERT_EQ(top.EntryCount(), 7);
    const struct
    {
        std::string_view name;
        int firstValue;
    } asked[] = {{"axb", 0},
                 {"AYB", 1},
                 {"aZb", 2},
                 {"a_b", 3},
                 {"aQb", -1},
                 {"layerelementbinormalx", 4},
                 {"LayerElementBinormalY", 5},
                 {"LayerElementBinormalZ", -1},
                 {"LayerElementX", 7},
                 {"LayerElementY", -1},
                 {std::string_view("aYbc", 3), 1},
                 {std::string_view("LayerElementXYZ", 13), 7}};
    for (const auto& ask : asked)
    {
        FieldEntry* entry = top.FindEntry(ask.name);
        if (ask.firstValue < 0)
        {
            EXPECT_EQ(entry, nullptr) << ask.name;
            continue;
        }
        ASSERT_NE(entry, nullptr) << ask.name;
        // The two BinormalX spellings share one entry, so it has four records and the others two.
        ASSERT_EQ(entry->recordCount, ask.firstValue == 4 ? 4 : 2) << ask.name;
        EXPECT_EQ(top.ValuesOf(*top.RecordOf(*entry, 0)).Int32At(0), ask.firstValue) << ask.name;
    }
    // A null name finds nothing.
    EXPECT_EQ(top.FindEntry(static_cast<const char*>(nullptr)), nullptr);
}

// Names longer than eight bytes compare their rest in words, the last one ending at the names'
// end: names that differ only in their ninth or their last byte are told apart at every length
// around a word's size, and found in any case.
TEST(BinaryRecords, LongNamesDifferingInTheirNinthOrLastByteAreToldApart)
{
    // Lengths on both sides of 16 and 24 bytes, so the last byte falls at each place in a word.
    for (size_t length : {9, 12, 15, 16, 17, 23, 24, 25})
    {
        std::string name;
        // Lowercase letters only, so the shift below gives the whole name in upper case.
        for (size_t i = 0; i < length; ++i)
            name += char('a' + i % 26);
        std::string ninth = name;
        ninth[8] = '_';
        std::string last = name;
        last[length - 1] = '-';
        BinaryFbxWriter file = Writer();
        file.Begin(name).Int(0).End().Begin(ninth).Int(1).End().Begin(last).Int(2).End();
        auto levels = ParsedLevels::Binary(file.Finish());
        FieldScope& top = levels->Top();
        ASSERT_TRUE(top.Parse());
        ASSERT_EQ(top.EntryCount(), 3) << length;
        std::string upper = name;
        for (char& c : upper)
            c = char(c - 'a' + 'A');
        const std::string asked[] = {name, ninth, last, upper, ninth, name};
        const int values[] = {0, 1, 2, 0, 1, 0};
        for (size_t i = 0; i < std::size(asked); ++i)
        {
            FieldEntry* entry = top.FindEntry(asked[i]);
            ASSERT_NE(entry, nullptr) << asked[i];
            EXPECT_EQ(top.ValuesOf(*top.RecordOf(*entry, 0)).Int32At(0), values[i]) << asked[i];
        }
        // The name without its last byte is not found.
        EXPECT_EQ(top.FindEntry(std::string_view(name).substr(0, length - 1)), nullptr) << length;
    }
}

TEST(BinaryRecords, NamesSortIgnoringCaseWhereverTheyFirstDiffer)
{
    // Names alike in their first eight letters, prefixes of others, in other cases, and with
    // bytes above 0x7f, met in an order other than theirs.
    const std::string met[] = {"LayerElementUV",  "layerelementnormal", "Layer",  "LAYERS",
                               "LayerElement",    "Layer_",             "zeta",   "\xc3\xa9t\xc3\xa9",
                               "LayerElementUVs", "Properties70",       "a",      "LayerElementBinormal"};
    // Sorted as if folded to lower case and compared as unsigned bytes: '_' (0x5f) comes before
    // 'e' (0x65), so Layer_ precedes LayerElement; a prefix comes before its longer names; bytes
    // above 0x7f sort last.
    const char* sorted[] = {"a",           "Layer",           "Layer_",
                            "LayerElement", "LayerElementBinormal", "layerelementnormal",
                            "LayerElementUV", "LayerElementUVs", "LAYERS",
                            "Properties70", "zeta",            "\xc3\xa9t\xc3\xa9"};
    BinaryFbxWriter file = Writer();
    for (const std::string& name : met)
        file.Begin(name.c_str()).Int(1).End();
    auto levels = ParsedLevels::Binary(file.Finish());
    FieldScope& top = levels->Top();
    ASSERT_TRUE(top.Parse());
    ASSERT_EQ(top.EntryCount(), int(std::size(sorted)));
    for (int i = 0; i < int(std::size(sorted)); ++i)
    {
        EXPECT_STREQ(top.EntryNameAt(i), sorted[i]) << i;
        int index = -1;
        EXPECT_EQ(top.FindEntry(sorted[i], &index), top.EntryAt(i));
        EXPECT_EQ(index, i);
    }
}

TEST(BinaryRecords, NamesAreFoundInLevelsOfFewAndManyNames)
{
    // Nested levels of 1 to 40 names, each name twice in another case and after the others;
    // one scope serves them in turn, so a level must not see the names of the one before. Odd
    // names are alike in their first eight letters.
    const int sizes[] = {40, 1, 8, 9, 3, 17, 32, 33};
    // Odd names get the eight-letter head layerelement, even ones the head name; round 1 spells
    // them in upper case.
    const auto spelled = [](bool upper, int name)
    {
        return (name % 2 ? (upper ? "LAYERELEMENT" : "layerelement") : (upper ? "NAME" : "name")) +
               std::to_string(name);
    };
    BinaryFbxWriter file = Writer();
    // Each size becomes one Level record holding two records of each of its names.
    for (int names : sizes)
    {
        file.Begin("Level");
        for (int round = 0; round < 2; ++round)
            for (int name = 0; name < names; ++name)
                file.Begin(spelled(round, name)).Int(round).End();
        file.End();
    }
    auto levels = ParsedLevels::Binary(file.Finish());
    FieldScope& top = levels->Top();
    ASSERT_TRUE(top.Parse());
    FieldEntry* level = top.FindEntry("Level");
    ASSERT_NE(level, nullptr);
    for (int i = 0; i < int(std::size(sizes)); ++i)
    {
        // The i-th Level record's children, opened in the same order as written.
        FieldScope* child = top.OpenChild(*top.RecordOf(*level, i));
        ASSERT_TRUE(child && child->Parse());
        const int names = sizes[i];
        ASSERT_EQ(child->EntryCount(), names);
        for (int name = 0; name < names; ++name)
        {
            int index = -1;
            // Asked in a third spelling, mixed case, to match both rounds.
            const std::string asked = (name % 2 ? "LayerElement" : "Name") + std::to_string(name);
            FieldEntry* entry = child->FindEntry(asked.c_str(), &index);
            ASSERT_NE(entry, nullptr) << names << " " << name;
            EXPECT_EQ(child->EntryAt(index), entry);
            ASSERT_EQ(entry->recordCount, 2);
            EXPECT_EQ(child->ValuesOf(*child->RecordOf(*entry, 0)).Int32At(0), 0);
            EXPECT_EQ(child->ValuesOf(*child->RecordOf(*entry, 1)).Int32At(0), 1);
        }
        // The next two names exist only in levels of more names, such as the first level of 40, so
        // a look-up still holding an earlier level's names would find them here.
        EXPECT_EQ(child->FindEntry(spelled(false, names).c_str()), nullptr);
        EXPECT_EQ(child->FindEntry(spelled(false, names + 1).c_str()), nullptr);
        // The bare heads without a number match no name.
        EXPECT_EQ(child->FindEntry("name"), nullptr);
        EXPECT_EQ(child->FindEntry("layerelement"), nullptr);
    }
}

// Levels of tens of MiB of small records have their pages touched by a second thread while
// they are counted: every record is still read, and a level cut short still fails.
TEST(BinaryRecords, LargeLevelsOfSmallRecordsParseWholeOrFail)
{
    // 11500 records of over 3000 bytes each exceed 32 MiB, which the assert below checks.
    const int count = 11500;
    const std::string payload(3000, 'x');
    BinaryFbxWriter file = Writer();
    for (int i = 0; i < count; ++i)
        file.Begin("Model").Int(i).Raw(payload).End();
    const std::string bytes = file.Finish();
    ASSERT_GT(bytes.size(), size_t(32) << 20);

    // Read from mapped files, whose levels this large are touched from both ends at once.
    ScratchFolder scratch;
    auto parsed =
        [&scratch](const std::string& written, const std::function<void(FieldScope&)>& check)
    {
        KitStream stream;
        ASSERT_TRUE(stream.OpenCached(scratch.Write("large.fbx", written).c_str(), 1, true, 0));
        FieldBytes mapped;
        ASSERT_TRUE(mapped.Load(stream, 0));
        // Asserted so the level is read from mapped bytes and not from a copy.
        ASSERT_TRUE(mapped.IsMapped());
        // The level runs from offset 27, past the file header, to the end of the mapped bytes.
        FieldScope top(&mapped, 27, mapped.End(), true, false, 0);
        check(top);
    };
    parsed(bytes,
           [&](FieldScope& top)
           {
               ASSERT_TRUE(top.Parse());
               // Every record is counted, and the last one holds its own index.
               ASSERT_EQ(top.RecordCount(), count);
               FieldEntry* models = top.FindEntry("Model");
               ASSERT_NE(models, nullptr);
               EXPECT_EQ(top.ValuesOf(*top.RecordOf(*models, count - 1)).Int32At(0), count - 1);
           });
    // The last records' end lies past the bytes.
    parsed(bytes.substr(0, bytes.size() - 1500),
           [](FieldScope& top) { EXPECT_FALSE(top.Parse()); });
}

TEST(BinaryRecords, ValueCountZeroSkipsTheListButKeepsNestedRecords)
{
    BinaryFbxWriter file = Writer();
    // The list holds an int of 5 but declares a value count of 0: the values are skipped while the
    // child records are still reached.
    file.Begin("Holder").ValueBytes(std::string("I\x05\0\0\0", 5), 0);
    file.Begin("Inner").Int(9).End();
    file.End();
    auto levels = ParsedLevels::Binary(file.Finish());
    ASSERT_TRUE(levels->Top().Parse());
    FieldRecord* holder = FirstRecord(levels->Top(), "Holder");
    EXPECT_EQ(holder->valueCount, 0u);
    FieldScope* inner = EnterFirst(levels->Top(), "Holder");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->ValuesOf(*FirstRecord(*inner, "Inner")).Int32At(0), 9);
}

TEST(BinaryRecords, ValuesAreFoundAfterEmptyTextsAndWholeArrays)
{
    BinaryFbxWriter file = Writer();
    // An empty text and a whole array before later values, so each value's offset must step over
    // both.
    file.Begin("R").String("").Int(77).IntArray({1, 2, 3}).Double(4.5).End();
    auto levels = ParsedLevels::Binary(file.Finish());
    ASSERT_TRUE(levels->Top().Parse());
    FieldValues values = levels->Top().ValuesOf(*FirstRecord(levels->Top(), "R"));
    EXPECT_STREQ(values.StringAt(0), "");
    EXPECT_EQ(values.Int32At(1), 77);
    EXPECT_EQ(values.TypeAt(2), 'i');
    EXPECT_EQ(values.DoubleAt(3), 4.5);
}

// Values read back through matching and other accessors.
TEST(BinaryRecords, ScalarConversions)
{
    BinaryFbxWriter file = Writer();
    file.Begin("R")
        .String("Cube", "Model")
        .String("Cube")
        .Float(1e-38f)
        .Float(1e-30f)
        .Double(1e-308)
        .Int(5)
        .Float(1.0f)
        .Char('T')
        .Short(-2)
        .End();
    auto levels = ParsedLevels::Binary(file.Finish());
    ASSERT_TRUE(levels->Top().Parse());
    FieldValues values = levels->Top().ValuesOf(*FirstRecord(levels->Top(), "R"));
    EXPECT_STREQ(values.StringAt(0), "Model::Cube");
    EXPECT_EQ(values.StringViewAt(1), "Cube");
    // 1e-38f is below the smallest normal float and 1e-308 below the smallest normal double, and
    // both read as 0.
    EXPECT_EQ(values.FloatAt(2), 0.0f);
    EXPECT_FLOAT_EQ(values.FloatAt(3), 1e-30f);
    EXPECT_EQ(values.DoubleAt(4), 0.0);
    // An int read as a float gives 0, not 5.0.
    EXPECT_EQ(values.FloatAt(5), 0.0f);
    // A float read as an unsigned int gives its bit pattern: 1.0f is 0x3f800000.
    EXPECT_EQ(values.UInt32At(6), 0x3f800000u);
    // Values shorter than the read widen from their own size.
    EXPECT_EQ(values.Int32At(7), 'T');
    // The short -2 widens with its sign.
    EXPECT_EQ(values.Int64At(8), -2);
    EXPECT_STREQ(values.StringAt(5), "");
    EXPECT_EQ(values.CharAt(5), 0);
    // An index past the values reads 0, and its letter reads 'S'.
    EXPECT_EQ(values.Int32At(99), 0);
    EXPECT_EQ(values.TypeAt(99), 'S');
}

// Nothing loaded: Parse succeeds with zero entries even though the end is given as 100.
TEST(BinaryRecords, NullBytesOfAnUnloadedFileParseAsAnEmptyLevel)
{
    FieldBytes nothing;
    FieldScope scope(&nothing, 27, 100, true, false, 0);
    EXPECT_TRUE(scope.Parse());
    EXPECT_EQ(scope.EntryCount(), 0);
}

TEST(BinaryRecords, TopRecordIsFoundWithoutParsingTheLevel)
{
    BinaryFbxWriter file = Writer();
    file.HeaderExtension(7400);
    file.Begin("Next").End();
    auto levels = ParsedLevels::Binary(file.Finish());
    FieldScope& top = levels->Top();
    uint64_t next = 0;
    // Unlike FindEntry, this compares case, so the lower-case spelling is not found.
    EXPECT_FALSE(top.FindTopRecord("fbxheaderextension", &next));
    ASSERT_TRUE(top.FindTopRecord("FBXHeaderExtension", &next));
    // The search runs before any Parse call and reports the offset the writer gives for record 3.
    EXPECT_EQ(next, file.RecordOffset(3));
    ASSERT_TRUE(top.Parse());
    EXPECT_NE(top.FindEntry("FBXVersion"), nullptr);
}

// Each case breaks one bound of a small, valid file; the level holding the break must refuse
// to parse (the walk stops), and nothing may be read outside the file.
TEST(BinaryRecords, CorruptedBoundsFailToParse)
{
    struct Case
    {
        const char* what;
        std::function<void(BinaryFbxWriter&, std::string&)> breakIt;
    };
    // Records: 0 Objects, 1 Model (values and a child), 2 Child, 3 Tail.
    auto build = [](uint32_t version) {
        BinaryFbxWriter file = Writer(version);
        file.Begin("Objects");
        file.Begin("Model").String("name").IntArray({1, 2, 3}).Int(4);
        file.Begin("Child").Int(5).End();
        file.End();
        file.End();
        file.Begin("Tail").Int(6).End();
        return file;
    };
    // The index-th word of a record's header: word 0 is its end, word 1 its value count, word 2
    // its value list's byte length, each WordSize() wide.
    auto word = [](BinaryFbxWriter& file, int record, int index) {
        return file.RecordOffset(record) + size_t(index) * file.WordSize();
    };
    // The value list starts after the header and the record's name.
    auto listStart = [](BinaryFbxWriter& file, int record, size_t nameLength) {
        return file.RecordOffset(record) + file.HeaderSize() + nameLength;
    };
    const Case cases[] = {
        {"record end before its start",
         [&](BinaryFbxWriter& f, std::string& b) { f.PatchWord(b, word(f, 3, 0), 30); }},
        {"record end past its parent",
         [&](BinaryFbxWriter& f, std::string& b) {
             f.PatchWord(b, word(f, 2, 0), f.RecordOffset(3) + 1);
         }},
        {"record end past the file",
         [&](BinaryFbxWriter& f, std::string& b) { f.PatchWord(b, word(f, 3, 0), b.size() + 1); }},
        {"name past the record",
         [&](BinaryFbxWriter& f, std::string& b) {
             // The header's last byte is the name's length; 200 makes Child's name run past its
             // record.
             b[f.RecordOffset(2) + f.HeaderSize() - 1] = char(200);
         }},
        {"value list past the record",
         [&](BinaryFbxWriter& f, std::string& b) { f.PatchWord(b, word(f, 2, 2), 1000); }},
        {"more values than the list can hold",
         [&](BinaryFbxWriter& f, std::string& b) { f.PatchWord(b, word(f, 2, 1), 3); }},
        {"text length past the list",
         [&](BinaryFbxWriter& f, std::string& b) {
             // In Model's list the text's letter comes first; +1 is the low byte of its 4-byte
             // length, raising 4 to 0x7f.
             b[listStart(f, 1, 5) + 1] = char(0x7f);
         }},
        {"array byte length past the list",
         [&](BinaryFbxWriter& f, std::string& b) {
             // +9 steps over the text (letter 1, length 4, "name" 4), +1 over the array's letter,
             // +8 over its count and encoding, landing on the low byte of its byte length.
             b[listStart(f, 1, 5) + 9 + 1 + 8] = char(0x7f);
         }},
        {"unknown value letter",
         [&](BinaryFbxWriter& f, std::string& b) { b[listStart(f, 1, 5)] = 'Q'; }},
        {"text length word cut by the list's end",
         [&](BinaryFbxWriter& f, std::string& b) {
             // One value in a 3-byte list: the text's letter fits, but only two bytes of its
             // length word.
             f.PatchWord(b, word(f, 1, 1), 1);
             f.PatchWord(b, word(f, 1, 2), 3);
         }},
        {"array header cut by the list's end",
         [&](BinaryFbxWriter& f, std::string& b) {
             // The 18 bytes hold the 9-byte text and just 9 of the array's letter, count, encoding
             // and byte length.
             f.PatchWord(b, word(f, 1, 1), 2);
             f.PatchWord(b, word(f, 1, 2), 9 + 9);
         }},
        {"file cut inside a record", [&](BinaryFbxWriter& f, std::string& b) {
             // Cuts the file five bytes into Tail.
             b.resize(f.RecordOffset(3) + 5);
         }},
    };
    for (uint32_t version : {7400u, 7500u})
        for (const Case& test : cases)
        {
            SCOPED_TRACE(std::string(test.what) + " in " + std::to_string(version));
            BinaryFbxWriter file = build(version);
            std::string bytes = file.Finish(false);
            {
                // The intact file must parse and walk, so the failure below comes from the break
                // alone.
                auto intact = ParsedLevels::Binary(bytes);
                ASSERT_TRUE(intact->Top().Parse());
                ASSERT_TRUE(WalkLevels(intact->Top(), [](FieldScope&, FieldRecord&) {}));
            }
            test.breakIt(file, bytes);
            auto broken = ParsedLevels::Binary(bytes);
            // A break may fail the top level's Parse or a nested level's when walked; either
            // counts.
            bool parsed = broken->Top().Parse() &&
                          WalkLevels(broken->Top(), [](FieldScope&, FieldRecord&) {});
            EXPECT_FALSE(parsed);
        }
}

// Found by fuzzing: the pass that sizes a level's arrays trusted a value list longer than its
// record, and a small file had hundreds of megabytes reserved for values it cannot hold.
TEST(BinaryRecords, ValueListsLongerThanTheirRecordReserveNothing)
{
    for (uint32_t version : {7400u, 7500u})
    {
        BinaryFbxWriter file = Writer(version);
        file.Begin("R").Int(1).End();
        file.Begin("Tail").Int(2).End();
        std::string bytes = file.Finish(false);
        // Word 1, the value count, becomes 2^24 and word 2, the list length, 2^25 on a file of two
        // small records.
        file.PatchWord(bytes, file.RecordOffset(0) + file.WordSize(), uint64_t(1) << 24);
        file.PatchWord(bytes, file.RecordOffset(0) + 2 * file.WordSize(), uint64_t(1) << 25);
        AllocationWatch watch;
        auto levels = ParsedLevels::Binary(bytes);
        EXPECT_FALSE(levels->Top().Parse()) << version;
        // Refused without any allocation of 64 KiB or more.
        EXPECT_LT(watch.LargestRequest(), 64u * 1024) << version;
    }
}

TEST(BinaryRecords, WideCountsThatDoNotFitThirtyTwoBitsAreCorrupt)
{
    BinaryFbxWriter file = Writer(7500);
    file.Begin("R").Int(1).End();
    std::string bytes = file.Finish(false);
    // In 7500 files words are 8 bytes, so offset 8 is the value count, set to 2^32 + 1 so its low
    // 32 bits alone would read 1.
    file.PatchWord(bytes, file.RecordOffset(0) + 8, uint64_t(1) << 32 | 1);
    auto levels = ParsedLevels::Binary(bytes);
    EXPECT_FALSE(levels->Top().Parse());
}

TEST(BinaryRecords, NestingDeeperThanTheLimitFails)
{
    // Writes depth + 1 nested N records with one int in the innermost.
    auto nested = [](int depth) {
        BinaryFbxWriter file = Writer();
        for (int level = 0; level <= depth; ++level)
            file.Begin("N");
        file.Int(1);
        for (int level = 0; level <= depth; ++level)
            file.End();
        return ParsedLevels::Binary(file.Finish(false));
    };
    auto within = nested(FieldScope::kMaxDepth);
    ASSERT_TRUE(within->Top().Parse());
    EXPECT_TRUE(WalkLevels(within->Top(), [](FieldScope&, FieldRecord&) {}));
    auto beyond = nested(FieldScope::kMaxDepth + 1);
    ASSERT_TRUE(beyond->Top().Parse());
    // The top level still parses; the depth limit shows only as the walk enters the levels.
    EXPECT_FALSE(WalkLevels(beyond->Top(), [](FieldScope&, FieldRecord&) {}));
}
