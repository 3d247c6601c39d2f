// Sections: the table found from the footers, footer codes, and files that fail as corrupt.
#include "FieldFileFixture.h"
#include "FixtureTable.h"
#include "support/BinaryFbxWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kit;
using namespace kit_test;

namespace
{
// Opens the bytes from memory. With openSection0 false no section is opened, yet the open still
// succeeds and the format version is read, as the footer-code test checks.
bool OpenBytes(FieldFile& file, const std::string& bytes, bool openSection0 = true)
{
    return file.OpenMemory(bytes.data(), bytes.size(), nullptr, false, openSection0, nullptr);
}
} // namespace

TEST(FieldFileSections, EveryFixtureOpensAndWalksThroughTheCursor)
{
    for (const FixtureFile& fixture : FixtureFiles())
    {
        SCOPED_TRACE(fixture.name);
        std::string bytes = ReadWholeFile(FixturePath(fixture.name));
        KitStatus status;
        // The second constructor argument is set for every fixture of version 7500 or later, the
        // same rule the other tests here follow.
        FieldFile file(&status, fixture.version >= 7500);
        file.SetVersion7Mode(true);
        ASSERT_TRUE(OpenBytes(file, bytes)) << status.MessageText();
        EXPECT_EQ(file.FormatVersion(), fixture.version);
        EXPECT_EQ(file.IsBinaryFile(), fixture.binary);
        int records = 0;
        bool walked = WalkCursor(file, &records);
        // An extra section can only be opened once the current one is closed, so each pass closes
        // first. The loop stops at the first walk that fails, and records found before the failure
        // still count.
        for (int extra = 0; walked && extra < file.ExtraSectionCount(); ++extra)
        {
            file.CloseCurrentSection();
            ASSERT_TRUE(file.OpenExtraSection(extra)) << status.MessageText();
            walked = WalkCursor(file, &records);
        }
        EXPECT_EQ(walked, fixture.readable);
        // A fixture marked unreadable must fail with InvalidFile, not with some other code.
        EXPECT_EQ(status.Code(), fixture.readable ? 0 : int(KitStatus::InvalidFile));
        EXPECT_GT(records, 50);
    }
}

TEST(FieldFileSections, AFlippedFooterCodeByteIsCorrupt)
{
    std::string bytes = ReadWholeFile(FixturePath("textured_cube_7500_binary.fbx"));
    // The code follows the top level's null record: 25 zero bytes before it.
    size_t code = bytes.find(std::string(25, '\0') + "\xfa\xbc\xab\x01", 27) + 25;
    ASSERT_NE(code, std::string::npos);
    // Flipping the lowest bit of byte 7 of the code must be enough for the open to fail, and after
    // that failure no section is current (-1).
    bytes[code + 7] ^= 1;
    KitStatus status;
    FieldFile file(&status, true);
    file.SetVersion7Mode(true);
    EXPECT_FALSE(OpenBytes(file, bytes));
    EXPECT_EQ(status.Code(), KitStatus::InvalidFile);
    EXPECT_EQ(file.CurrentSection(), -1);
    // Opening without the section still reads the version.
    EXPECT_TRUE(OpenBytes(file, bytes, false));
    EXPECT_EQ(file.FormatVersion(), 7500);
}

// Builds three sections in one file: the first holds "First", then two sections made by NewSection
// hold "Second" and "Third".
TEST(FieldFileSections, SectionsAreListedInFileOrder)
{
    BinaryFbxWriter writer;
    writer.HeaderExtension(6100).Identity(kFileId, kCreationTime);
    writer.Begin("First").Int(1).End();
    writer.NewSection(6100);
    writer.Identity(kFileId, "2021-08-01 20:03:09:000");
    writer.Begin("Second").Int(2).End();
    writer.NewSection(0);
    writer.Identity(kFileId, kCreationTime);
    writer.Begin("Third").Int(3).End();
    std::string bytes = writer.Finish(true, 6000);

    KitStatus status;
    FieldFile file(&status, false);
    ASSERT_TRUE(OpenBytes(file, bytes));
    EXPECT_EQ(file.ExtraSectionCount(), 2);
    // SectionVersion counts the first section as 0, so extra section e reports at index e + 1.
    // Index 3 lies past the three sections and gives 0. The versions reported differ from the
    // numbers passed to NewSection, and these are the values pinned.
    EXPECT_EQ(file.SectionVersion(0), 6100);
    EXPECT_EQ(file.SectionVersion(1), 4000);
    EXPECT_EQ(file.SectionVersion(2), 6000);
    EXPECT_EQ(file.SectionVersion(3), 0);
    EXPECT_EQ(file.IntOf("First", 0), 1);
    // One section at a time; an index out of range is an error.
    EXPECT_FALSE(file.OpenExtraSection(0));
    EXPECT_EQ(status.Code(), 0);
    file.CloseCurrentSection();
    ASSERT_TRUE(file.OpenExtraSection(0));
    EXPECT_EQ(file.CurrentSectionVersion(), 4000);
    EXPECT_EQ(file.IntOf("Second", 0), 2);
    // IntOf gives the default 0 for a name the current section lacks: records of other sections
    // are not seen.
    EXPECT_EQ(file.IntOf("First", 0), 0);
    file.CloseCurrentSection();
    ASSERT_TRUE(file.OpenExtraSection(1));
    EXPECT_EQ(file.IntOf("Third", 0), 3);
    file.CloseCurrentSection();
    EXPECT_FALSE(file.OpenExtraSection(2));
    EXPECT_EQ(status.Code(), KitStatus::UnknownError);

    // Section 0 comes back rewound: its records can be read again.
    ASSERT_TRUE(file.OpenFirstSection());
    EXPECT_EQ(file.IntOf("First", 0), 1);
    file.CloseCurrentSection();
    // Reopening section 0 a second time must again read from its start.
    ASSERT_TRUE(file.OpenFirstSection());
    EXPECT_EQ(file.IntOf("First", 0), 1);
}

TEST(FieldFileSections, FootersPointingIntoTheHeaderEndTheTable)
{
    BinaryFbxWriter writer;
    writer.HeaderExtension(6100).Identity(kFileId, kCreationTime);
    writer.Begin("First").Int(1).End();
    writer.NewSection();
    writer.Identity(kFileId, kCreationTime);
    std::string bytes = writer.Finish();
    // The last footer's distance, changed to reach back to offset 10.
    size_t footer = bytes.size() - 144;
    // The distance is taken back from the footer, so footer - (footer - 10) = 10, a point inside
    // the header. Such a footer ends the section table, and the section written after "First" is
    // not listed.
    uint32_t distance = uint32_t(footer - 10);
    std::memcpy(&bytes[footer], &distance, 4);
    KitStatus status;
    FieldFile file(&status, false);
    ASSERT_TRUE(OpenBytes(file, bytes));
    EXPECT_EQ(file.ExtraSectionCount(), 0);
    EXPECT_EQ(file.IntOf("First", 0), 1);
}

TEST(FieldFileSections, FileIdAndCreationTimeComeTogether)
{
    struct Case
    {
        // footer is passed as Finish's first argument, and opens is the expected result of
        // OpenBytes. The cases show that an id is accepted only together with a creation time, and
        // a Source id longer than 16 bytes fails even with one.
        const char* what;
        std::function<void(BinaryFbxWriter&)> write;
        bool footer;
        bool opens;
    };
    const Case cases[] = {
        {"no footer, no id", [](BinaryFbxWriter&) {}, false, true},
        {"footer without id", [](BinaryFbxWriter&) {}, true, false},
        {"id without creation time",
         [](BinaryFbxWriter& f) { f.Begin("FileId").Raw(kFileId).End(); }, false, false},
        {"legacy source id", [](BinaryFbxWriter& f) { f.Begin("Source").String("short id").End(); },
         false, false},
        {"legacy source id longer than 16 bytes",
         [](BinaryFbxWriter& f) {
             f.Begin("Source").String("a source id that is too long").End();
             f.Begin("CreationTime").String(kCreationTime).End();
         },
         false, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        BinaryFbxWriter writer;
        writer.HeaderExtension(6100);
        test.write(writer);
        KitStatus status;
        FieldFile file(&status, false);
        EXPECT_EQ(OpenBytes(file, writer.Finish(test.footer)), test.opens);
        EXPECT_EQ(status.Code(), test.opens ? 0 : int(KitStatus::InvalidFile));
    }
}

// Each case breaks one bound of a valid file; reading it through the cursor ends with code 7
// and nothing is read outside the file.
TEST(FieldFileSections, BrokenBoundsAreReportedAsCorrupt)
{
    struct Case
    {
        const char* what;
        std::function<void(BinaryFbxWriter&, std::string&)> breakIt;
    };
    // Records: 0-2 header extension, 3 FileId, 4 CreationTime, 5 Objects, 6 Model, 7 Child,
    // 8 Vertices, 9 Tail.
    auto build = [](uint32_t version, bool bigEndian) {
        // Objects holds Model, which holds Child. Vertices is Model's sibling inside Objects, and
        // Tail is a top-level record after Objects.
        BinaryFbxWriter::Options options;
        options.version = version;
        options.bigEndian = bigEndian;
        BinaryFbxWriter file(options);
        file.HeaderExtension(int32_t(version)).Identity(kFileId, kCreationTime);
        file.Begin("Objects");
        file.Begin("Model").String("name").Int(4);
        file.Begin("Child").Int(5).End();
        file.End();
        file.Begin("Vertices").DoubleArray({1, 2, 3}, true).End();
        file.End();
        file.Begin("Tail").Int(6).End();
        return file;
    };
    auto word = [](BinaryFbxWriter& file, int record, int index) {
        // Offset of header word `index` of a record. Word 0 is the record's end offset, and
        // WordSize depends on the writer's version.
        return file.RecordOffset(record) + size_t(index) * file.WordSize();
    };
    auto list = [](BinaryFbxWriter& file, int record, size_t nameLength) {
        // Offset where the record's value list starts: "Model" has a name of length 5, "Vertices"
        // a name of length 8.
        return file.RecordOffset(record) + file.HeaderSize() + nameLength;
    };
    auto patchArrayWord = [](std::string& b, size_t at, uint32_t value) {
        // Byte 22 of the written file is read as the big-endian flag, and the value is stored in
        // that byte order.
        bool bigEndian = b[22] != 0;
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = char(uint8_t(value >> (bigEndian ? (3 - i) * 8 : i * 8)));
    };
    const Case cases[] = {
        {"top record end before its start",
         [&](BinaryFbxWriter& f, std::string& b) { f.PatchWord(b, word(f, 9, 0), 30); }},
        {"nested record end past its parent",
         [&](BinaryFbxWriter& f, std::string& b) {
             // Child's end is moved one byte past Vertices' start, which lies beyond the end of
             // Model, the record that holds Child.
             f.PatchWord(b, word(f, 7, 0), f.RecordOffset(8) + 1);
         }},
        {"record end past the file",
         [&](BinaryFbxWriter& f, std::string& b) { f.PatchWord(b, word(f, 9, 0), b.size() + 9); }},
        {"name past the record",
         [&](BinaryFbxWriter& f, std::string& b) {
             // The header byte just before Child's name is raised to 250, so the name would run
             // past the record.
             b[f.RecordOffset(7) + f.HeaderSize() - 1] = char(250);
         }},
        {"value past its list",
         [&](BinaryFbxWriter& f, std::string& b) { b[list(f, 6, 5) + 1 + (b[22] ? 3 : 0)] = 0x70; }},
        {"array count disagreeing with its stream",
         [&](BinaryFbxWriter& f, std::string& b) {
             // The array's count word says 4 while its stream holds the 3 doubles.
             patchArrayWord(b, list(f, 8, 8) + 1, 4);
         }},
        {"array count beyond what its stream can hold",
         [&](BinaryFbxWriter& f, std::string& b) {
             patchArrayWord(b, list(f, 8, 8) + 1, 0x7fffffff);
         }},
        {"file cut inside a record",
         [&](BinaryFbxWriter& f, std::string& b) { b.resize(f.RecordOffset(7) + 3); }},
    };
    for (uint32_t version : {7400u, 7500u})
        for (bool bigEndian : {false, true})
            for (const Case& test : cases)
            {
                SCOPED_TRACE(std::string(test.what) + " in " + std::to_string(version) +
                             (bigEndian ? " big-endian" : ""));
                BinaryFbxWriter writer = build(version, bigEndian);
                std::string bytes = writer.Finish();
                test.breakIt(writer, bytes);
                KitStatus status;
                FieldFile file(&status, version >= 7500);
                file.SetVersion7Mode(true);
                // A case that survives opening and the walk must fail on the array, which is
                // decoded only when it is read.
                if (OpenBytes(file, bytes) && WalkCursor(file))
                {
                    // Arrays are decoded only when read.
                    if (file.SelectField("Objects") && file.EnterChildren() &&
                        file.SelectField("Vertices"))
                    {
                        int32_t count;
                        file.NextDoubleArray(&count);
                        // A bad array is reported with a count of 0.
                        EXPECT_EQ(count, 0);
                    }
                }
                // Every case, in both versions and both byte orders, must end with InvalidFile and
                // exactly this message.
                EXPECT_EQ(status.Code(), KitStatus::InvalidFile);
                EXPECT_STREQ(status.MessageText(), "File is corrupted ");
            }
}
