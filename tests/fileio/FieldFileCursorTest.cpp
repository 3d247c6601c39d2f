// The read cursor: selecting records by name, levels, typed reads, times and arrays.
#include "FieldFileFixture.h"
#include "support/AsciiFbxWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace kit;
using namespace kit_test;

namespace
{
// Test helper that opens a FieldFile over a private copy of the given bytes. bytes_ and status_
// are declared before file_, so both exist before file_ is built with a pointer to status_. The
// buffer passed to OpenMemory is the object's own copy and lives as long as the object.
class Opened
{
public:
    explicit Opened(const std::string& bytes, bool wide = false) : bytes_(bytes), file_(&status_, wide)
    {
        file_.SetVersion7Mode(true);
        // A failed open is reported with the status message, but the object is still built, so
        // later reads in that test run against an unopened file.
        EXPECT_TRUE(file_.OpenMemory(bytes_.data(), bytes_.size(), nullptr, false, true, nullptr))
            << status_.MessageText();
    }
    // Lets the tests call cursor methods as file->X, while File() and Status() give the file and
    // its status directly.
    FieldFile* operator->() { return &file_; }
    FieldFile& File() { return file_; }
    KitStatus& Status() { return status_; }

private:
    std::string bytes_;
    KitStatus status_;
    FieldFile file_;
};
} // namespace

TEST(FieldFileCursor, SelectReleaseAndRewind)
{
    Opened file(BinaryFile(7400, [](BinaryFbxWriter& f) {
        f.Begin("Model").Int(1).Int(10).End();
        f.Begin("Other").End();
        f.Begin("model").Int(2).End();
    }));
    // Names match without regard to case: "Model" and "model" count as one name with two records,
    // and "Other" is not counted.
    EXPECT_EQ(file->RecordCountOf("MODEL"), 2);
    ASSERT_TRUE(file->SelectField("Model"));
    EXPECT_EQ(file->NextInt(), 1);
    // Selecting again without a release gives the same record from its first value.
    ASSERT_TRUE(file->SelectField("Model"));
    // Two values left confirms that selecting again reset the read position to the first value.
    EXPECT_EQ(file->ValuesLeft(), 2);
    EXPECT_EQ(file->NextInt(), 1);
    file->ReleaseField();
    ASSERT_TRUE(file->SelectField("Model"));
    EXPECT_EQ(file->NextInt(), 2);
    file->ReleaseField();
    // Both Model records have been released, so no third one is found; a name that is absent fails
    // the same way.
    EXPECT_FALSE(file->SelectField("Model"));
    EXPECT_FALSE(file->SelectField("Missing"));
    // After a rewind, SelectField starts again from the first record of the name.
    file->RewindScope();
    ASSERT_TRUE(file->SelectField("Model"));
    EXPECT_EQ(file->NextInt(), 1);
    // The index is zero-based within the name, so 1 is the second record and 2 is past the end.
    EXPECT_TRUE(file->SelectRecordOf("model", 1));
    EXPECT_EQ(file->NextInt(), 2);
    EXPECT_FALSE(file->SelectRecordOf("model", 2));
    // Names in name order, ignoring case.
    // CreationTime, FileId, Model, Other.
    ASSERT_EQ(file->NameCount(), 4);
    // NameAt is zero-based over the four sorted names, so 4 is one past the end and gives nullptr.
    EXPECT_STREQ(file->NameAt(2), "Model");
    EXPECT_EQ(file->NameAt(4), nullptr);
    // Name index 2 is Model, and record 0 of it is the one holding 1.
    EXPECT_TRUE(file->SelectRecordAt(2, 0));
    EXPECT_EQ(file->NextInt(), 1);
}

// Before any selection, and again after a rewind, the cursor stands on the first name in name
// order, wherever the file puts it.
TEST(FieldFileCursor, UnselectedCursorStandsOnTheFirstNameInOrder)
{
    Opened file(BinaryFile(7400, [](BinaryFbxWriter& f) {
        f.Begin("Zeta").Int(5).End();
        f.Begin("alpha").Int(1).End();
        f.Begin("Alpha").Int(2).End();
    }));
    // "alpha" and "Alpha" are one name, first in name order ahead of "Zeta", and its records come
    // in file order. So reads without a selection take alpha's value 1, and ReleaseField steps to
    // the record holding 2.
    EXPECT_EQ(file->ValuesLeft(), 1);
    EXPECT_EQ(file->NextInt(), 1);
    file->ReleaseField();
    EXPECT_EQ(file->NextInt(), 2);
    file->ReleaseField();
    // Once both records of the first name are released, nothing is left to read.
    EXPECT_EQ(file->ValuesLeft(), 0);
    ASSERT_TRUE(file->SelectField("ZETA"));
    EXPECT_EQ(file->NextInt(), 5);
    file->RewindScope();
    // The first record again, its value already read.
    EXPECT_EQ(file->ValueCount(), 1);
    EXPECT_EQ(file->ValuesLeft(), 0);
    // Selecting resets the read position, so the value consumed before the rewind reads again.
    ASSERT_TRUE(file->SelectField("alpha"));
    EXPECT_EQ(file->NextInt(), 1);
}

TEST(FieldFileCursor, ValuesOfLaterRecordsWithoutMovingTheCursor)
{
    Opened file(BinaryFile(7400, [](BinaryFbxWriter& f) {
        f.Begin("C").String("OO").Long(11).Long(12).End();
        f.Begin("Other").Long(99).End();
        f.Begin("C").String("OP").Long(21).Long(22).String("Color").End();
        f.Begin("C").String("PO").Long(31).String("Size").Long(32).End();
    }));
    ASSERT_TRUE(file->SelectField("C"));
    // Records of other names, values and records past the end, and no step at all read as 0,
    // however many lines are asked to load.
    struct Case
    {
        int ahead;
        int lines;
        int first;
        int64_t expected[2];
    };
    const Case cases[] = {
        {1, 4, 1, {21, 22}}, {1, 0, 1, {21, 22}}, {2, 4, 3, {32, 0}}, {2, 1000, 4, {0, 0}},
        {3, 4, 1, {0, 0}},   {0, 4, 1, {0, 0}},   {-1, 4, 1, {0, 0}}, {INT32_MAX, 4, 1, {0, 0}},
    };
    for (const Case& c : cases)
    {
        // Slots start at -1, so the expected zeros prove that LookAhead wrote them.
        int64_t values[2] = {-1, -1};
        file->LookAhead(c.ahead, c.lines, c.first, 2, values);
        EXPECT_EQ(values[0], c.expected[0]) << c.ahead << " " << c.first;
        EXPECT_EQ(values[1], c.expected[1]) << c.ahead << " " << c.first;
    }
    // LookAhead consumed nothing: the cursor still reads the first C record from its first value.
    EXPECT_EQ(file->NextString(), std::string("OO"));
    EXPECT_EQ(file->NextInt64(), 11);
    file->ReleaseField();
    ASSERT_TRUE(file->SelectField("C"));
    int64_t next = 0;
    // Look-ahead counts from the current record. It is now the second C, so one ahead is the
    // third, and its index 1 is 31.
    file->LookAhead(1, 4, 1, 1, &next);
    EXPECT_EQ(next, 31);
    EXPECT_EQ(file->NextString(), std::string("OP"));
}

TEST(FieldFileCursor, ReadByNameDefaultsOnlyForMissingRecords)
{
    Opened file(BinaryFile(7400, [](BinaryFbxWriter& f) {
        f.Begin("Empty").End();
        f.Begin("Value").Int(5).End();
        f.Begin("Value").Int(6).End();
        f.Begin("Vector").Double(1).Double(2).End();
    }));
    // The default applies only when no record has the name. "Empty" exists without values, so it
    // reads 0, not 9.
    EXPECT_EQ(file->IntOf("Empty", 9), 0);
    EXPECT_EQ(file->IntOf("Missing", 9), 9);
    EXPECT_STREQ(file->StringOf("Missing", "fallback"), "fallback");
    // Successive reads by name step through the records of that name.
    EXPECT_EQ(file->IntOf("Value", 0), 5);
    EXPECT_EQ(file->IntOf("Value", 0), 6);
    EXPECT_EQ(file->IntOf("Value", 0), 0);
    double vector[3] = {};
    const double fallback[3] = {7, 8, 9};
    // The record exists, so the fallback is unused and the missing third component reads 0. Only a
    // missing record takes the whole fallback.
    file->Double3Of("Vector", vector, fallback);
    EXPECT_EQ(vector[1], 2.0);
    EXPECT_EQ(vector[2], 0.0);
    file->Double3Of("Missing", vector, fallback);
    EXPECT_EQ(vector[2], 9.0);
    EXPECT_EQ(file->TimeOf("Missing").Ticks(), 0);
}

TEST(FieldFileCursor, NullNameReadsNoRecordEvenBesideAnEmptyName)
{
    Opened file(BinaryFile(7400, [](BinaryFbxWriter& f) { f.Begin("").Int(4).End(); }));
    const char* none = nullptr;
    // A null name matches nothing, not even the record named "", which the empty string does find.
    EXPECT_EQ(file->RecordCountOf(none), 0);
    EXPECT_FALSE(file->SelectRecordOf(none, 0));
    EXPECT_EQ(file->IntOf(none, 9), 9);
    EXPECT_STREQ(file->StringOf(none, "fallback"), "fallback");
    EXPECT_EQ(file->RecordCountOf(""), 1);
    EXPECT_EQ(file->IntOf("", 9), 4);
}

TEST(FieldFileCursor, ValuesConvertAsTheRecordLayerSays)
{
    Opened file(BinaryFile(7500,
                           [](BinaryFbxWriter& f) {
                               f.Begin("R")
                                   .String("Cube", "Model")
                                   .Char('Y')
                                   .Short(-3)
                                   .Long(-4)
                                   .Float(1e-38f)
                                   .Raw("raw")
                                   .End();
                           },
                           true),
                true);
    ASSERT_TRUE(file->SelectField("R"));
    // The class-and-name string counts as one value, so the six written values are counted as six.
    EXPECT_EQ(file->ValueCount(), 6);
    EXPECT_EQ(file->NextValueType(), 'S');
    EXPECT_STREQ(file->NextString(), "Model::Cube");
    EXPECT_EQ(file->NextChar(), 'Y');
    EXPECT_EQ(file->NextShort(), -3);
    EXPECT_EQ(file->NextInt64(), -4);
    // 1e-38 lies below the smallest normal float, and the read gives 0.
    EXPECT_EQ(file->NextFloat(), 0.0f);
    int32_t length;
    const uint8_t* raw = file->NextBytes(&length);
    ASSERT_EQ(length, 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw), 3), "raw");
    // Past the last value every read gives zero.
    EXPECT_EQ(file->NextInt(), 0);
    EXPECT_STREQ(file->NextString(), "");
    EXPECT_EQ(file->ValuesLeft(), 0);
}

TEST(FieldFileCursor, TextsReadTogetherAsTheyReadOneByOne)
{
    Opened file(BinaryFile(7400, [](BinaryFbxWriter& f) {
        f.Begin("P").String("Lcl Translation").String("Cube", "Model").Int(3).String("A+").End();
    }));
    const auto oneByOne = [&file](int skipped, int count)
    {
        EXPECT_TRUE(file->SelectField("P"));
        for (int i = 0; i < skipped; ++i)
            file->NextStringView();
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i)
            texts.emplace_back(file->NextStringView());
        texts.emplace_back(std::to_string(file->ValuesLeft()));
        return texts;
    };
    const auto together = [&file](int skipped, int count)
    {
        EXPECT_TRUE(file->SelectField("P"));
        for (int i = 0; i < skipped; ++i)
            file->NextStringView();
        // Pre-filling every view with "unread" makes any slot that NextStringViews did not
        // overwrite differ from the one-by-one result.
        std::vector<std::string_view> views(size_t(count), "unread");
        file->NextStringViews(views.data(), count);
        std::vector<std::string> texts(views.begin(), views.end());
        // Appending ValuesLeft checks that both ways consume the same number of values.
        texts.emplace_back(std::to_string(file->ValuesLeft()));
        return texts;
    };
    // A class-and-name text, a value that is no text and reads past the last value among them.
    for (int skipped : {0, 1, 2, 3})
        for (int count : {0, 1, 2, 4, 6})
            EXPECT_EQ(together(skipped, count), oneByOne(skipped, count))
                << skipped << " " << count;
    // Index 1 is the class-and-name value joined as class::name.
    EXPECT_EQ(together(0, 2)[1], "Model::Cube");
    // Without a selected record every text is empty.
    file->ReleaseField();
    std::string_view views[2] = {"unread", "unread"};
    file->NextStringViews(views, 2);
    EXPECT_EQ(views[0], "");
    EXPECT_EQ(views[1], "");
}

TEST(FieldFileCursor, EnterAndLeaveNestedLevels)
{
    Opened file(BinaryFile(7400, [](BinaryFbxWriter& f) {
        f.Begin("Objects");
        f.Begin("Model").Long(1);
        f.Begin("Version").Int(232).End();
        f.End();
        f.Begin("Model").Long(2).End();
        f.End();
    }));
    ASSERT_TRUE(file->SelectField("Objects"));
    EXPECT_TRUE(file->HasChildren());
    ASSERT_TRUE(file->EnterChildren());
    ASSERT_TRUE(file->SelectField("Model"));
    EXPECT_EQ(file->NextInt64(), 1);
    ASSERT_TRUE(file->EnterChildren());
    EXPECT_EQ(file->IntOf("Version", 0), 232);
    file->LeaveChildren();
    // The parent's cursor is where it was.
    EXPECT_EQ(file->ValuesLeft(), 0);
    file->ReleaseField();
    ASSERT_TRUE(file->SelectField("Model"));
    EXPECT_FALSE(file->HasChildren());
    EXPECT_FALSE(file->EnterChildren());
    // The first leave returns to the top level, and the second leaves the cursor there, since
    // Objects is found afterwards.
    file->LeaveChildren();
    file->LeaveChildren();
    EXPECT_TRUE(file->SelectField("Objects"));
}

TEST(FieldFileCursor, TypedArraysCheckTheirLetter)
{
    Opened file(BinaryFile(7400, [](BinaryFbxWriter& f) {
        f.Begin("A").FloatArray({1, 2, 3}, true).IntArray({4, 5}).DoubleArray({6}).End();
    }));
    ASSERT_TRUE(file->SelectField("A"));
    int32_t count = -1;
    // A read whose type letter does not match gives count 0 and a non-null pointer. It does not
    // advance, since the float array reads next.
    const double* wrong = file->NextDoubleArray(&count);
    EXPECT_EQ(count, 0);
    EXPECT_NE(wrong, nullptr);
    const float* floats = file->NextFloatArray(&count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(floats[2], 3.0f);
    ASSERT_EQ(file->NextArrayCount(FieldArrayKind::Int), 2);
    // NextArrayCount only inspects the next array: 0 for the wrong kind, and the int array is
    // still read afterwards.
    EXPECT_EQ(file->NextArrayCount(FieldArrayKind::Double), 0);
    std::vector<int32_t> ints(2);
    ASSERT_TRUE(file->NextArrayInto(FieldArrayKind::Int, ints.data(), 2));
    EXPECT_EQ(ints[1], 5);
    BinaryArray array;
    ASSERT_EQ(file->NextBinaryArray(FieldArrayKind::Double, &array), ArrayStatus::Decoded);
    double one;
    ASSERT_EQ(array.DecodeInto(&one), ArrayStatus::Decoded);
    EXPECT_EQ(one, 6.0);
    // None of the mismatched reads above set an error code.
    EXPECT_EQ(file.Status().Code(), 0);
}

TEST(FieldFileCursor, ArraysStayUntilTheNextArrayOfTheirOwnRecord)
{
    Opened file(BinaryFile(7400, [](BinaryFbxWriter& f) {
        f.Begin("A").IntArray({1, 2}).IntArray({3}).End();
        f.Begin("B").IntArray({4, 5, 6}, true).End();
        f.Begin("A").IntArray({7}).End();
    }));
    int32_t count;
    ASSERT_TRUE(file->SelectField("A"));
    const int32_t* first = file->NextIntArray(&count);
    ASSERT_EQ(count, 2);
    // Arrays of other records, of this name or another, leave it as it was.
    ASSERT_TRUE(file->SelectRecordOf("A", 1));
    const int32_t* later = file->NextIntArray(&count);
    ASSERT_EQ(count, 1);
    ASSERT_TRUE(file->SelectField("B"));
    const int32_t* other = file->NextIntArray(&count);
    ASSERT_EQ(count, 3);
    // The pointer from the first A record still holds 1 and 2 after arrays of the second A record
    // and of B were read.
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(first[1], 2);
    EXPECT_EQ(later[0], 7);
    EXPECT_EQ(other[2], 6);
    // The record's next array replaces its first.
    ASSERT_TRUE(file->SelectRecordOf("A", 0));
    file->NextIntArray(&count);
    // A second array read on the same record replaces the first, while the other record's array is
    // unchanged.
    const int32_t* second = file->NextIntArray(&count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(second[0], 3);
    EXPECT_EQ(later[0], 7);
    EXPECT_EQ(file.Status().Code(), 0);
}

TEST(FieldFileCursor, AsciiArraysAndValueTypes)
{
    AsciiFbxWriter text("6.1.0");
    text.Begin("Vertices").Array(std::vector<double>{0.5, 1.5}).End();
    text.Begin("Name").String("Model::Cube").Int(3).End();
    text.Begin("Bad").ArrayOfTokens(4, "1,2,3").End();
    Opened file(text.Text());
    ASSERT_TRUE(file->SelectField("Vertices"));
    // In text files, an array reports type letter 'a', and both a string and an int report 'S'.
    EXPECT_EQ(file->NextValueType(), 'a');
    int32_t count;
    // Every array read takes an array token.
    const float* floats = file->NextFloatArray(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(floats[1], 1.5f);
    ASSERT_TRUE(file->SelectField("Name"));
    EXPECT_EQ(file->NextValueType(), 'S');
    EXPECT_STREQ(file->NextString(), "Model::Cube");
    EXPECT_EQ(file->NextValueType(), 'S');
    EXPECT_EQ(file->NextInt(), 3);
    EXPECT_EQ(file.Status().Code(), 0);
    ASSERT_TRUE(file->SelectField("Bad"));
    // This malformed array reads as empty and sets InvalidFile on the status.
    file->NextIntArray(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(file.Status().Code(), KitStatus::InvalidFile);
}

TEST(FieldFileCursor, TimesInTicksOrSeconds)
{
    Opened binary(BinaryFile(7400, [](BinaryFbxWriter& f) {
        f.Begin("T").Long(46186158000).Double(0.5).End();
    }));
    // A Long is taken as ticks, and a Double as seconds: 0.5 × 46186158000 = 23093079000, so
    // 46186158000 ticks is one second.
    EXPECT_EQ(binary->TimeSpanOf("T"), TimeSpan(TimeValue(46186158000), TimeValue(23093079000)));

    struct Case
    {
        const char* version;
        int64_t ticks;
    };
    // ASCII sections before version 2001 write seconds, later ones ticks.
    for (const Case& test : {Case{"2.0.0", 46186158000}, Case{"7.3.0", 1}})
    {
        SCOPED_TRACE(test.version);
        std::string text = std::string("; FBX ") + test.version + " project file\nT: 1,2\n";
        Opened ascii(text);
        // The first value of "T: 1,2" is 1. Under the 2.0.0 header it is one second, 46186158000
        // ticks; under 7.3.0 it is 1 tick.
        EXPECT_EQ(ascii->TimeOf("T").Ticks(), test.ticks);
    }
}

TEST(FieldFileCursor, VersionNames)
{
    struct Case
    {
        const char* name;
        int32_t version;
    };
    // The prefix must be upper-case "FBX", and an empty or null name gives -1.
    const Case cases[] = {
        {"FBX201600", 201600}, {"FBX201400", 201400},      {"FBX200611", 200611},
        {"FBX60_MB60", 6000},  {"FBX200508_MB70", 2005},   {"FBX200602_MB75", 200602},
        {"", -1},              {"fbx201400", -1},          {nullptr, -1},
    };
    for (const Case& test : cases)
        EXPECT_EQ(FieldFile::VersionFromName(test.name), test.version);
}

TEST(FieldFileCursor, NothingOpenReadsAsZero)
{
    KitStatus status;
    FieldFile file(&status, false);
    EXPECT_FALSE(file.SelectField("X"));
    EXPECT_EQ(file.NextInt(), 0);
    EXPECT_STREQ(file.NextString(), "");
    EXPECT_EQ(file.NextValueType(), 'S');
    // Without an open file, NameAt(0) gives an empty string, not nullptr, and the array read gives
    // a non-null pointer with count 0.
    EXPECT_STREQ(file.NameAt(0), "");
    EXPECT_EQ(file.CurrentSection(), -1);
    EXPECT_EQ(file.CurrentSectionVersion(), 0);
    int32_t count;
    EXPECT_NE(file.NextIntArray(&count), nullptr);
    EXPECT_EQ(count, 0);
    file.LeaveChildren();
    file.RewindScope();
    // None of these calls on an unopened file set a status code.
    EXPECT_EQ(status.Code(), 0);
}
