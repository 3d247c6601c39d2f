/*
 * Tests the reader's state through open, read and close: which record width each version opens
 * with, version probes, read options taken from the file, corrupt-file messages, the locale after
 * a failed read, the Documents section, the id-to-object table and reading through the importer.
 * Written builds a bare binary file with a header extension, an identity and definitions, so a
 * test can open it without reading any objects. Most tests open or read through the fixture's
 * shared reader, status and document. The tests that loop reset status between rounds, or make a
 * fresh reader, so that one round's outcome cannot decide the next.
 */
#include "Fbx7ReadFixture.h"
#include "FixedMixCollisions.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/FileHeaderInfo.h"
#include "foundation/KitPath.h"
#include "foundation/KitStatus.h"
#include "foundation/ObjectTypeStatistics.h"
#include "objects/FbxDocumentInfo.h"
#include "scene/FbxNode.h"

#include <clocale>
#include <string>
#include <vector>

using namespace kit;
using kit_test::BinaryFbxWriter;

namespace
{

// Builds a file of the given version and record width (0 or 1, as in Case below) with no Objects
// section. Its definitions list two types, Model and Geometry, so a pre-read of the definitions
// reports two pairs.
std::string Written(uint32_t version, int width)
{
    BinaryFbxWriter::Options options;
    options.version = version;
    options.width = width;
    BinaryFbxWriter file(options);
    file.HeaderExtension(int32_t(version));
    file.Identity(kit_test::kFileId, kit_test::kCreationTime);
    kit_test::WriteDefinitions(file, {"Model", "Geometry"});
    return file.Finish();
}

class ReaderStateTest : public Fbx7ReadTest
{
};

} // namespace

TEST_F(ReaderStateTest, RecordWidthsFollowTheVersion)
{
    struct Case
    {
        uint32_t version;
        int width; // 0 32-bit, 1 64-bit record words
        bool opens;
    };
    // 7.4 and older open as 32-bit files once the 64-bit open refused them; 7.5 needs 64 bits.
    const Case cases[] = {{7100, 0, true}, {7400, 0, true}, {7500, 1, true}, {7700, 1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        status.Reset();
        // Open returns whether the file opened; each case says what it expects.
        EXPECT_EQ(Open(Written(c.version, c.width)), c.opens);
        if (!c.opens)
            continue;
        EXPECT_TRUE(reader->HasOpenPath());
        int major = 0, minor = 0, revision = 0;
        ASSERT_TRUE(reader->FileVersion(major, minor, revision));
        // The three parts are put back together as one number, e.g. 7, 4, 0 gives 7*1000 + 4*100 +
        // 0 = 7400, to compare with the version written.
        EXPECT_EQ(major * 1000 + minor * 100 + revision, int(c.version));
        // The definitions are pre-read at open time.
        ObjectTypeStatistics* statistics = ObjectTypeStatistics::Create();
        EXPECT_TRUE(reader->TypeStatistics(statistics));
        // Two pairs, one for each type that Written defines.
        EXPECT_EQ(statistics->PairCount(), 2);
        KitDelete(statistics);
        // Closing after each case leaves the reader with nothing open, so the close after the loop
        // fails with its own message.
        EXPECT_TRUE(reader->ClosePath());
    }
    EXPECT_FALSE(reader->ClosePath());
    EXPECT_STREQ(status.MessageText(), "File not opened");
}

TEST_F(ReaderStateTest, AVersionProbeTellsTheVersionAndHeaderFactsButReadsNothingAhead)
{
    // Both widths: the probe's open falls back to 32-bit records like any other.
    for (uint32_t version : {7400u, 7500u})
    {
        SCOPED_TRACE(version);
        // Cleared each round so a value left by the 7400 round cannot pass the 7500 check.
        importer->HeaderInfo()->Reset();
        // The second argument true makes this open a version probe; the width still follows the
        // version, 1 from 7500 on.
        ASSERT_TRUE(Open(Written(version, version >= 7500 ? 1 : 0), true)) << status.MessageText();
        int major = 0, minor = 0, revision = 0;
        ASSERT_TRUE(reader->FileVersion(major, minor, revision));
        EXPECT_EQ(major * 1000 + minor * 100 + revision, int(version));
        EXPECT_EQ(importer->HeaderInfo()->fileVersion, int32_t(version));
        EXPECT_TRUE(importer->HeaderInfo()->binary);
        ObjectTypeStatistics* statistics = ObjectTypeStatistics::Create();
        // A probe does not pre-read the definitions, so no statistics are given and none are
        // filled in.
        EXPECT_FALSE(reader->TypeStatistics(statistics));
        EXPECT_EQ(statistics->PairCount(), 0);
        KitDelete(statistics);
        EXPECT_TRUE(reader->ClosePath());
    }
}

TEST_F(ReaderStateTest, ReadOptionsComeFromTheFileOnlyWhenAsked)
{
    FbxIOSettings* settings = importer->IOSettingsOf();
    ASSERT_NE(settings, nullptr);
    std::string bytes = kit_test::BinaryFile(7400,
                                             [](BinaryFbxWriter& writer)
                                             {
                                                 // Two Model records, one of whose names carries the
                                                 // ~fbxexport~ marker that the Template option is
                                                 // checked against, and one Device record, so the
                                                 // counts below are 2 and 1.
                                                 writer.Begin("Model").String("a::b").End();
                                                 writer.Begin("Model").String("x:~fbxexport~").End();
                                                 writer.Begin("Device").End();
                                             });
    ASSERT_TRUE(Open(bytes));
    // With false the file is not consulted: the call returns false and the model count reads 0,
    // not the file's 2.
    EXPECT_FALSE(reader->LoadReadOptions(false));
    EXPECT_EQ(settings->ReadInt("Import|AdvOptGrp|FileFormat|Fbx|Model_Count", -1), 0);
    EXPECT_TRUE(reader->LoadReadOptions(true));
    EXPECT_EQ(settings->ReadInt("Import|AdvOptGrp|FileFormat|Fbx|Model_Count", -1), 2);
    EXPECT_TRUE(settings->ReadBool("Import|AdvOptGrp|FileFormat|Fbx|Template", false));
    EXPECT_EQ(settings->ReadInt("Import|AdvOptGrp|FileFormat|Fbx|Device_Count", -1), 1);
}

TEST_F(ReaderStateTest, AnEmptyDocumentsSectionIsCorruptAndTheLocaleComesBack)
{
    // A numeric locale other than C is set first; the read must put it back even though it fails.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "C.utf8"), nullptr);
    bool read = ReadBinary(7400,
                           [](BinaryFbxWriter& writer)
                           {
                               writer.Begin("Documents");
                               writer.Begin("Count").Int(0).End();
                               writer.End();
                           });
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C.utf8");
    // Put back to C so later tests do not run under this test's locale.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_FALSE(read);
    EXPECT_EQ(status.Code(), KitStatus::InvalidFile);
    // The message ends with the path the fixture opened the file by.
    EXPECT_EQ(status.MessageText(), "File is corrupted " + path);
    // A null document is refused with its own message, which replaces the earlier one.
    EXPECT_FALSE(reader->ReadInto(nullptr));
    EXPECT_STREQ(status.MessageText(), "Invalid document handle");
}

TEST_F(ReaderStateTest, ACorruptFileIsNamedByThePathAsGivenWhoeverFindsTheFault)
{
    // A record block that does not parse (found by the file layer) and a file without documents
    // (found by the reader) name the file alike: by the path its caller opened, here relative.
    struct RestoreWorkingFolder
    {
        // Saved on construction and restored in the destructor, so the working folder comes back
        // even when an ASSERT leaves the test early.
        KitString saved = KitPath::WorkingFolder();
        ~RestoreWorkingFolder() { KitPath::ChangeWorkingFolder(saved.ConstChars()); }
    } restore;
    ASSERT_TRUE(KitPath::ChangeWorkingFolder(folder.Path().c_str()));
    ASSERT_TRUE(KitPath::MakeFolders("sub"));

    BinaryFbxWriter broken;
    broken.HeaderExtension(7400);
    broken.Identity(kit_test::kFileId, kit_test::kCreationTime);
    kit_test::WriteDefinitions(broken, {"Model"});
    broken.Begin("Objects");
    broken.Begin("Model").Long(1).String("m", "Model").String("Null");
    broken.Begin("Version").Int(232).End();
    // The handle of the Version record, used after Finish to find where that record starts in the
    // bytes.
    const int version = broken.LastHandle();
    broken.End().End();
    std::string brokenBlock = broken.Finish();
    // A word of that record is overwritten with twice the file's size, a value that points past
    // the end, so its record block cannot parse.
    broken.PatchWord(brokenBlock, broken.RecordOffset(version), brokenBlock.size() * 2);

    const std::string noDocuments = kit_test::BinaryFile(7400,
                                                         [](BinaryFbxWriter& writer)
                                                         {
                                                             writer.Begin("Documents");
                                                             writer.Begin("Count").Int(0).End();
                                                             writer.End();
                                                         });
    for (const std::string& bytes : {brokenBlock, noDocuments})
    {
        folder.Write("sub/scene.fbx", bytes);
        status.Reset();
        // A fresh reader each round, so the first file's open and failure do not carry into the
        // second.
        reader.reset(new Fbx7Reader(manager, importer, 0, &status));
        ASSERT_TRUE(reader->OpenPath("sub/scene.fbx"));
        EXPECT_FALSE(reader->ReadInto(document));
        EXPECT_EQ(status.Code(), KitStatus::InvalidFile);
        // Both faults give the same message, and it carries the relative path as it was passed to
        // OpenPath.
        EXPECT_STREQ(status.MessageText(), "File is corrupted sub/scene.fbx");
    }
}

TEST_F(ReaderStateTest, DocumentsNameTheDocumentAndMakeSubDocuments)
{
    ASSERT_TRUE(ReadBinary(7400,
                           [](BinaryFbxWriter& writer)
                           {
                               // Count 3 and three Document records: 100 with root node 7, 101
                               // with only an empty Properties70, and 102 with root node 8. The
                               // first names the document read into, and id 100 maps to it; the
                               // other two get objects of their own.
                               writer.Begin("Documents").Begin("Count").Int(3).End();
                               writer.Begin("Document").Long(100).String("Main").String("Scene");
                               writer.Begin("RootNode").Long(7).End().End();
                               writer.Begin("Document").Long(101).String("Lib").String("");
                               writer.Begin("Properties70").End().End();
                               writer.Begin("Document").Long(102).String("Deep").String("");
                               writer.Begin("RootNode").Long(8).End().End();
                               writer.End();
                           }))
        << status.MessageText();
    EXPECT_STREQ(document->ReadName(), "Main");
    EXPECT_EQ(ObjectById(100), document);
    FbxObject* root = ObjectById(7);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->RuntimeClassIsA(FbxNode::ClassId));
    EXPECT_STREQ(root->ReadName(), "RootNode");
    FbxObject* library = ObjectById(101);
    ASSERT_NE(library, nullptr);
    EXPECT_STREQ(library->ReadName(), "Lib");
    EXPECT_NE(ObjectById(102), nullptr);
    EXPECT_NE(ObjectById(8), nullptr);
}

TEST_F(ReaderStateTest, IdsAndObjectsKeepTheirFirstEntry)
{
    ASSERT_TRUE(Open(Written(7400, 0)));
    // State exposes the reader's id-to-object table, so entries can be made without a file.
    Fbx7ReaderImpl& state = reader->State();
    FbxObject* a = FbxObject::MakeInManager(manager, "a");
    FbxObject* b = FbxObject::MakeInManager(manager, "b");
    // The second entry under 5 is ignored: the first object registered under an id keeps it.
    state.RegisterObject(5, a);
    state.RegisterObject(5, b);
    // One object may sit under several ids; it is looked up from each.
    state.RegisterObject(6, a);
    EXPECT_EQ(state.ObjectById(5), a);
    EXPECT_EQ(state.ObjectById(6), a);
    // Id 5 names a: forgetting b (recorded under 5 too) leaves it.
    state.UnregisterObject(b);
    EXPECT_EQ(state.ObjectById(5), a);
    // a is forgotten under its first id only.
    state.UnregisterObject(a);
    EXPECT_EQ(state.ObjectById(5), nullptr);
    EXPECT_EQ(state.ObjectById(6), a);
    // A second forget of a changes nothing: only its first id is dropped, and that entry is
    // already gone.
    state.UnregisterObject(a);
    EXPECT_EQ(state.ObjectById(6), a);
    // Objects registered after the object map was first asked are found in it too, under
    // their first id.
    FbxObject* c = FbxObject::MakeInManager(manager, "c");
    state.RegisterObject(7, c);
    state.RegisterObject(8, c);
    state.UnregisterObject(c);
    EXPECT_EQ(state.ObjectById(7), nullptr);
    EXPECT_EQ(state.ObjectById(8), c);
}

TEST_F(ReaderStateTest, IdsChosenToUndoAFixedMixStillSpreadOut)
{
    // Ids whose fixed 64-bit mix would end in 32 zero bits: without a key of the process's own,
    // every one of them would land in one probe run, and entering them would take quadratic time.
    ASSERT_TRUE(Open(Written(7400, 0)));
    Fbx7ReaderImpl& state = reader->State();
    FbxObject* object = FbxObject::MakeInManager(manager, "o");
    // 65536 ids are entered; one more is made but left out, to check a miss among colliding ids.
    const uint64_t count = 1 << 16;
    const std::vector<int64_t> ids = kit_test::IdsCollidingUnderAFixedMix(count + 1, 0);
    for (uint64_t i = 0; i < count; ++i)
        state.RegisterObject(ids[i], object);
    // Every id counts as its own entry even though all of them lead to the one object.
    EXPECT_EQ(state.IdCount(), int32_t(count));
    EXPECT_EQ(state.ObjectById(ids[count - 1]), object);
    EXPECT_EQ(state.ObjectById(ids[count]), nullptr);
}

// The whole path through the importer: a 7.5 binary file with one Model named Cube must end as the
// one object linked to the document's root property.
TEST_F(ReaderStateTest, TheImporterReadsSevenFilesWithThisReader)
{
    std::string file = folder.Write(
        "scene.fbx", kit_test::BinaryFile(7500,
                                          [](BinaryFbxWriter& writer)
                                          {
                                              kit_test::WriteDefinitions(writer, {"Model"});
                                              writer.Begin("Objects");
                                              kit_test::BeginObject(writer, "Model", 1, "Cube",
                                                                    "Model", "Mesh");
                                              writer.Begin("Properties70").End().End();
                                              writer.End();
                                          }));
    // The importer's message is shown on failure, since the reader here is made by the importer,
    // not by the fixture.
    ASSERT_TRUE(importer->PrepareFile(file.c_str(), -1, nullptr))
        << importer->Status().MessageText();
    ASSERT_TRUE(importer->RunImport(document)) << importer->Status().MessageText();
    ASSERT_EQ(document->RootProperty().SourceObjectCount(), 1);
    EXPECT_STREQ(document->RootProperty().SourceObjectAt(0)->ReadName(), "Cube");
}

TEST_F(ReaderStateTest, ALegacySourceIdLongerThanAFileIdIsCorrupt)
{
    // The file carries a Source string of more than sixteen bytes and a CreationTime instead of an
    // Identity record.
    BinaryFbxWriter file;
    file.HeaderExtension(7400);
    file.Begin("Source").String("a source id that is longer than sixteen bytes").End();
    file.Begin("CreationTime").String(kit_test::kCreationTime).End();
    kit_test::WriteDefinitions(file, {"Model"});
    bool read = Read(file.Finish());
    // The read fails as an invalid file, and the root property stays without source objects, so
    // nothing was read before the fault.
    EXPECT_FALSE(read);
    EXPECT_EQ(status.Code(), KitStatus::InvalidFile);
    EXPECT_EQ(document->RootProperty().SourceObjectCount(), 0);
}
