// The 5.x reader as the importer drives it: the factory probe, the two layouts, the header
// summary and the options a file without one implies, the take list, thumbnails, the password
// and the numeric locale around a read.
#include "Fbx5ReadFixture.h"

#include "fileio/FbxReaderFactory.h"
#include "foundation/CommaLocale.h"
#include "foundation/KitMemory.h"
#include "foundation/KitPath.h"
#include "foundation/KitStatus.h"
#include "foundation/TakeRecord.h"
#include "geometry/FbxThumbnail.h"
#include "objects/FbxDocumentInfo.h"
#include "scene/FbxNode.h"

#include <clocale>

using namespace kit;
using namespace kit_test;

using Fbx5ReaderTest = Fbx5ReadTest;
// Instantiates each TEST_P of this suite for every encoding the fixture lists, so each test reads
// both a binary and an ASCII file.
FBX5_ENCODINGS(Fbx5ReaderTest);

namespace
{

// Writes a "Takes" section with an optional "Current" field and one "Take" record per name.
template <class Writer> void WriteTakes(Writer& writer, const std::string& current,
                                         const std::vector<std::string>& names)
{
    writer.Begin("Takes");
    // An empty current name writes no "Current" field at all, rather than an empty one.
    if (!current.empty())
        Field(writer, "Current", current.c_str());
    for (const std::string& name : names)
    {
        writer.Begin("Take").String(name);
        // Each take's LocalTime spans 0 to 46186158000 ticks, which is one second on the same
        // scale the fixture's Channel uses.
        writer.Begin("LocalTime").Long(0).Long(46186158000).End();
        writer.End();
    }
    writer.End();
}

} // namespace

TEST_P(Fbx5ReaderTest, TheVersionDecidesTheLayoutAnd580DecidesByItsDefinitions)
{
    // Each case gives a version, whether a "Definitions" block is written, and whether the old
    // layout is expected.
    struct Case
    {
        int32_t version;
        bool definitions;
        bool oldLayout;
    } cases[] = {{5700, false, true},  {4000, false, true},  {5800, false, true},
                 {5800, true, false},  {5801, false, false}, {5900, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(ReadFile(c.version,
                             [&](auto& w)
                             {
                                 if (c.definitions)
                                     WriteDefinitions(w, {"Model"});
                                 BeginModel(w, "Cube");
                                 Field(w, "Type", "Null");
                                 w.End();
                             }))
            << status.MessageText();
        // Only the old layout reads top-level models; "Objects" needs "Definitions".
        EXPECT_EQ(Node("Cube") != nullptr, c.oldLayout);
    }
}

TEST_P(Fbx5ReaderTest, TheHeaderSummaryIsFoundFromTheLastExtraSectionBack)
{
    if (GetParam() == Encoding::Ascii)
        GTEST_SKIP() << "an ASCII file has one section";
    // This section holds a summary with Template set to 1 and a ContentCount of 7 models.
    auto summary = [](BinaryFbxWriter& w)
    {
        w.Begin("Summary");
        Field(w, "Version", 101);
        Field(w, "Template", 1);
        w.Begin("ContentCount");
        Field(w, "Model", 7);
        w.End();
        w.End();
    };
    auto empty = [](BinaryFbxWriter&) {};
    // The summary sits in the middle of the three extra sections, so a search back from the last
    // section must pass an empty one to find it.
    ASSERT_TRUE(Open(Fbx5File(GetParam(), 5800, [](auto&) {}, {empty, summary, empty})));
    EXPECT_TRUE(reader->LoadReadOptions(true));
    // Template 1 in the summary becomes the Template option, and the summary's model count becomes
    // Model_Count.
    EXPECT_TRUE(settings->ReadBool("Import|AdvOptGrp|FileFormat|Fbx|Template", false));
    EXPECT_EQ(settings->ReadInt("Import|AdvOptGrp|FileFormat|Fbx|Model_Count", 0), 7);
}

TEST_P(Fbx5ReaderTest, AnExportTemplateModelMarksTheFileAsTemplate)
{
    // Both the prefixed form and the bare form of the export-template name are tried.
    for (const char* name : {"Model::~fbxexport~", "~fbxexport~"})
    {
        SCOPED_TRACE(name);
        // The option is cleared before each case, so that this file must set it again rather than
        // the value carrying over from the previous case.
        settings->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|Template", false);
        ASSERT_TRUE(Open(File(5000,
                              [&](auto& w)
                              {
                                  w.Begin("Model").String(name).End();
                                  w.Begin("Model").String("Model::Other").End();
                              })));
        EXPECT_TRUE(reader->LoadReadOptions(true));
        EXPECT_TRUE(settings->ReadBool("Import|AdvOptGrp|FileFormat|Fbx|Template", false));
        // Both model records are counted, the template model included.
        EXPECT_EQ(settings->ReadInt("Import|AdvOptGrp|FileFormat|Fbx|Model_Count", 0), 2);
    }
}

TEST_P(Fbx5ReaderTest, TheCurrentTakeNamesAListedTakeOrTheFirstOrNone)
{
    // The current take "C" is not in the list, so the first listed take, "A", is expected to
    // become current.
    ASSERT_TRUE(Open(File(5800, [](auto& w) { WriteTakes(w, "C", {"A", "B"}); })));
    EXPECT_TRUE(reader->LoadReadOptions(true));
    ASSERT_EQ(reader->TakeInfos()->Count(), 2);
    EXPECT_EQ((*reader->TakeInfos())[1]->name, "B");
    EXPECT_EQ(settings->ReadText("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name", "?"), "A");

    // When no take is listed, the current take name comes out empty instead of "C".
    ASSERT_TRUE(Open(File(5800, [](auto& w) { WriteTakes(w, "C", {}); })));
    EXPECT_TRUE(reader->LoadReadOptions(true));
    EXPECT_EQ(settings->ReadText("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name", "?"), "");
}

TEST_P(Fbx5ReaderTest, ThumbnailsOfOtherSizesOrEncodedImagesAreDropped)
{
    struct Case
    {
        int32_t size;
        int32_t encoding;
        bool kept;
    } cases[] = {{64, 0, true}, {32, 0, false}, {64, 1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        ASSERT_TRUE(Open(File(5000,
                              [&](auto& w)
                              {
                                  w.Begin("SceneGenericPersistence");
                                  w.Begin("SceneInfo").String("GlobalInfo", "SceneInfo");
                                  Field(w, "Type", "UserData");
                                  w.Begin("Thumbnail");
                                  Field(w, "Size", c.size);
                                  Field(w, "ImageEncoding", c.encoding);
                                  w.End();
                                  w.Begin("MetaData");
                                  Field(w, "Title", "Hello");
                                  w.End();
                                  w.End();
                                  w.End();
                              })));
        EXPECT_TRUE(reader->LoadReadOptions(true));
        FbxDocumentInfo* info = reader->HeaderSceneInfo();
        ASSERT_NE(info, nullptr);
        // The title from "MetaData" is read in every case, whether or not the thumbnail is kept.
        EXPECT_EQ(info->title, "Hello");
        EXPECT_EQ(info->ThumbnailObject() != nullptr, c.kept);
    }
}

TEST_P(Fbx5ReaderTest, TheCallersNumericLocaleComesBackWhateverTheResult)
{
    if (!SelectCommaLocale())
        GTEST_SKIP() << "no locale with a decimal comma";
    // Saves the caller's numeric locale, which uses a decimal comma at this point, so it can be
    // compared after each read.
    const std::string caller = std::setlocale(LC_NUMERIC, nullptr);
    EXPECT_TRUE(ReadFile(5000, [](auto& w) { BeginModel(w, "Cube").End(); }));
    EXPECT_EQ(caller, std::setlocale(LC_NUMERIC, nullptr));
    settings->WriteText("Import|AdvOptGrp|FileFormat|Fbx|Password", "wrong");
    // A wrong password and no scene make this read fail, yet the locale must still come back.
    EXPECT_FALSE(reader->ReadInto(nullptr));
    EXPECT_EQ(caller, std::setlocale(LC_NUMERIC, nullptr));
    // Restores the C locale so that later tests parse numbers with a decimal point.
    std::setlocale(LC_NUMERIC, "C");
}

TEST_P(Fbx5ReaderTest, AWrongPasswordReadsNothingOfTheContent)
{
    if (GetParam() == Encoding::Ascii)
        GTEST_SKIP() << "only binary files carry a password";
    settings->WriteText("Import|AdvOptGrp|FileFormat|Fbx|Password", "wrong");
    const std::string bytes = Fbx5File(Encoding::Binary, 5000,
                                       [](auto& w)
                                       {
                                           // The fill is a generic lambda that is also compiled
                                           // for the ASCII writer inside Fbx5File, and that writer
                                           // has no Password; if constexpr limits the call to the
                                           // binary writer.
                                           if constexpr (std::is_same_v<std::decay_t<decltype(w)>,
                                                                        BinaryFbxWriter>)
                                               w.Password("secret");
                                           BeginModel(w, "Cube").End();
                                           WriteTakes(w, "A", {"A"});
                                       });
    ASSERT_TRUE(Open(bytes));
    // Neither the options, the take list nor the scene come from a locked file.
    EXPECT_FALSE(reader->LoadReadOptions(true));
    // The take list stays empty because the pre-read of the locked file failed.
    EXPECT_EQ(reader->TakeInfos()->Count(), 0);
    EXPECT_FALSE(reader->ReadInto(scene));
    EXPECT_EQ(status.Code(), KitStatus::InvalidPassword);
    EXPECT_EQ(scene->CountNodes(), 1); // the root only

    // With the right password, the same bytes read fully and the model is found.
    settings->WriteText("Import|AdvOptGrp|FileFormat|Fbx|Password", "secret");
    status.Reset();
    EXPECT_TRUE(Read(bytes)) << status.MessageText();
    EXPECT_NE(Node("Cube"), nullptr);
}

TEST_P(Fbx5ReaderTest, AFileWhoseBinaryHeaderSaysAnOlderVersionIsProbedAs5x)
{
    std::string bytes;
    if (GetParam() == Encoding::Binary)
    {
        BinaryFbxWriter::Options options;
        // The binary header states version 3000, while the header extension and the footer say
        // 5000.
        options.version = 3000;
        BinaryFbxWriter writer(options);
        writer.HeaderExtension(5000);
        writer.Identity(kFileId, kCreationTime);
        bytes = writer.Finish(true, 5000);
    }
    else
        bytes = File(5000, [](auto&) {});
    const std::string file = folder.Write("probe.fbx", bytes);
    FbxImporter* probing = FbxImporter::MakeInstance(manager, "");
    ASSERT_TRUE(probing->PrepareFile(file.c_str(), -1, nullptr));
    // The factory is expected to pick the 5.x reader for this file despite the older header
    // version.
    FileReader* made = FbxReaderFactory(manager, probing, 0, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<Fbx5Reader*>(made), nullptr);
    int major = 0;
    int minor = 0;
    int revision = 0;
    made->OpenPath(file.c_str());
    EXPECT_TRUE(made->FileVersion(major, minor, revision));
    // The reported major version is 5, not the 3 that the header's 3000 would give.
    EXPECT_EQ(major, 5);
    made->ClosePath();
    // The reader made by the factory belongs to the test, so the test closes and deletes it here.
    KitDelete(made);
}

TEST_P(Fbx5ReaderTest, ANamedFileOpensAgainstTheWorkingFolder)
{
    struct RestoreWorkingFolder
    {
        // Saves the working folder and restores it when the test ends, including when an ASSERT
        // returns early.
        KitString saved = KitPath::WorkingFolder();
        ~RestoreWorkingFolder() { KitPath::ChangeWorkingFolder(saved.ConstChars()); }
    } restore;
    FreshReader(File(5000, [](auto& w) { NullModel(w, "Cube"); }));
    // From here on, relative names resolve in the fixture's folder.
    ASSERT_TRUE(KitPath::ChangeWorkingFolder(folder.Path().c_str()));
    // A failed open keeps the file object for the next attempt.
    EXPECT_FALSE(reader->OpenNamedFile("missing.fbx"));
    // The second attempt, on a file that exists, succeeds on the same reader.
    ASSERT_TRUE(reader->OpenNamedFile("scene.fbx")) << status.MessageText();
    int major = 0;
    int minor = 0;
    int revision = 0;
    EXPECT_TRUE(reader->FileVersion(major, minor, revision));
    EXPECT_EQ(major, 5);
    ASSERT_TRUE(reader->LoadReadOptions(true));
    ASSERT_TRUE(reader->ReadInto(scene)) << status.MessageText();
    EXPECT_NE(Node("Cube"), nullptr);
}

TEST_P(Fbx5ReaderTest, ClosingTwiceReportsTheFileNotOpened)
{
    ASSERT_TRUE(Open(File(5000, [](auto&) {})));
    // The first close succeeds. The second has no open file, so it fails and sets UnknownError.
    EXPECT_TRUE(reader->ClosePath());
    EXPECT_FALSE(reader->ClosePath());
    EXPECT_EQ(status.Code(), KitStatus::UnknownError);
    // After the close, neither loading the options nor a read succeeds, with a scene or without
    // one.
    EXPECT_FALSE(reader->LoadReadOptions(true));
    EXPECT_FALSE(reader->ReadInto(scene));
    EXPECT_FALSE(reader->ReadInto(nullptr));
}

TEST_P(Fbx5ReaderTest, ACorruptLevelMetWhileTheOptionsAreReadFailsTheRead)
{
    if (GetParam() == Encoding::Ascii)
        GTEST_SKIP() << "the record ends patched are binary";
    // A 5.9 file: in the old layout the models' read would fail on the level whatever the check.
    const std::string bytes = FileWithOverrunningTake(5900, 5900);
    ExpectOnlyRelaxedReadOfCorruptOptions([&] { return Open(bytes); });
}
