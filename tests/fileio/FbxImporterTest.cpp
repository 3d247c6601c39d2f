/*
 * Drives FbxImporter through a reader format registered in the fixture. Its reader,
 * ScriptedReader, takes every answer from the global Script, and each test edits gScript before
 * PrepareFile or RunImport to choose the outcome. The reader counts itself in gLiveReaders and
 * gReadersMade, so tests can see when the importer makes and destroys readers, and it records in
 * gExtracted where a read wrote embedded media. The tests follow the order of calls: PrepareFile
 * makes a reader, opens the file and learns what it reports; RunImport reads into a document;
 * DropObject ends the reader and any temporary media folders.
 */
#include "../foundation/ScratchFolder.h"
#include "FieldFileFixture.h"
#include "FileIoManagerFixture.h"

#include "fileio/FieldFile.h"
#include "fileio/FileHeaderInfo.h"
#include "fileio/FileReader.h"
#include "fileio/FormatRegistry.h"
#include "foundation/CallerStream.h"
#include "foundation/ObjectTypeStatistics.h"
#include "foundation/TakeRecord.h"
#include "foundation/UserNotification.h"
#include "foundation/UserNotificationEntry.h"
#include "objects/FbxDocument.h"
#include "objects/FbxDocumentInfo.h"
#include "support/FailingHeap.h"
#include "support/FileSizeLimit.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>

using namespace kit;

namespace
{

// What the scripted reader of the next test does.
struct Script
{
    // When false, OpenPath fails with InvalidFile and a message that names the path.
    bool opens = true;
    // The version the reader reports. The importer refuses a major above what it reads, as the
    // test with 8 shows.
    int major = 7;
    int minor = 4;
    // The value LoadReadOptions returns. False leaves the prepared importer with no takes and no
    // scene info.
    bool loadsOptions = true;
    // When false, ReadInto sets InvalidFile with the message "File is corrupted body" and returns
    // false.
    bool reads = true;
    // How the read runs short of memory: a refused block it copes with, or a std::bad_alloc.
    enum class Shortage
    {
        None,
        // Inside the read, an allocation is refused while a FailingHeap guard is alive. The reader
        // carries on and still returns true.
        RefusedBlock,
        // ReadInto throws std::bad_alloc out of the reader.
        Exception,
    } shortage = Shortage::None;
    // What AcceptsStreams answers. PrepareStreamInput rejects a reader that answers false.
    bool acceptsStreams = true;
    // When set, the reader builds a header info object with this title, returned by
    // HeaderSceneInfo.
    const char* headerTitle = nullptr;
    // 0 makes FileTimeMode report failure; any other value is handed back as the mode.
    int32_t timeMode = 0;
    // Extracts the "Content" record of this file (from memory when it has no path) under the
    // name during the read, as readers do with embedded media.
    std::string mediaBytes;
    // When set, the media is read from this file instead of from mediaBytes.
    std::string mediaPath;
    // The name the Content record is written under. Tests set names such as ".." to see the import
    // skip the record.
    const char* mediaName = "image.png";
};
// Every reader reads this, and every SetUp resets it to the defaults.
Script gScript;
// The first counts readers alive right now; the second counts every reader made during the test.
int gLiveReaders = 0;
int gReadersMade = 0;
// Where the scripted read extracted its media; "" when it did not.
std::string gExtracted;

// A reader that answers from the script, reporting into the importer's status as readers do.
class ScriptedReader : public FileReader
{
public:
    // Each reader lists one take named "Take 001". The take is held by value and listed by
    // pointer, so the list is valid only while the reader lives.
    ScriptedReader(FbxObjectManager* manager, int formatId, KitStatus* status)
        : FileReader(manager, formatId, status)
    {
        ++gLiveReaders;
        ++gReadersMade;
        take_.name = "Take 001";
        takes_.Append(&take_);
        if (gScript.headerTitle)
        {
            // Made with an empty name in the same manager; the destructor drops it.
            header_ = FbxDocumentInfo::MakeInManager(manager, "");
            header_->title = gScript.headerTitle;
        }
    }
    ~ScriptedReader() override
    {
        --gLiveReaders;
        if (header_)
            header_->DropObject(false);
    }

    bool OpenPath(const char* path) override
    {
        // On failure the reason goes into the importer's status, which the importer keeps. The
        // path becomes part of the message, as in "File is corrupted broken.fbx".
        opened_ = gScript.opens;
        if (!opened_)
            Status()->SetFormatted(KitStatus::InvalidFile, "File is corrupted %s", path);
        return opened_;
    }
    // A stream open goes through OpenPath with the name "stream", so one script flag decides both
    // kinds of open.
    bool OpenCallerStream(CallerStream*, void*) override { return OpenPath("stream"); }
    // Marks the file closed and returns true, since the negation of the assigned false is true.
    bool ClosePath() override { return !(opened_ = false); }
    bool HasOpenPath() override { return opened_; }
    bool FileVersion(int& major, int& minor, int& revision) override
    {
        major = gScript.major;
        minor = gScript.minor;
        revision = 0;
        return true;
    }
    bool FileTimeMode(int32_t& mode) override
    {
        mode = gScript.timeMode;
        // Success is reported only for a nonzero mode.
        return mode != 0;
    }
    bool TypeStatistics(ObjectTypeStatistics* statistics) override
    {
        // Two pairs, Model 3 and Geometry 2, which is why the statistics test expects a pair count
        // of 2.
        statistics->AddPair("Model", 3);
        statistics->AddPair("Geometry", 2);
        return true;
    }
    bool LoadReadOptions(bool) override
    {
        // When the importer gave the reader settings, the take name "Take 001" is written into the
        // Fbx current-take option before the result is taken from the script.
        if (IOSettings())
            IOSettings()->WriteText("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name", "Take 001");
        return gScript.loadsOptions;
    }
    bool ReadInto(FbxDocument*) override
    {
        // The throw comes before any status is set, so the importer's own handling must supply the
        // memory code.
        if (gScript.shortage == Script::Shortage::Exception)
            throw std::bad_alloc();
        if (gScript.shortage == Script::Shortage::RefusedBlock)
        {
            // The 64-byte request is expected to be refused while the guard is alive. The guard
            // ends with the block, and the read goes on.
            const kit_test::FailingHeap heap(1);
            EXPECT_EQ(KitMalloc(64), nullptr);
        }
        // The status is set before returning, so the test sees this message rather than one from
        // the open.
        if (!gScript.reads)
            Status()->SetFormatted(KitStatus::InvalidFile, "File is corrupted %s", "body");
        // Media is extracted only when a test supplied bytes or a path.
        if (!gScript.mediaBytes.empty() || !gScript.mediaPath.empty())
            ExtractMedia();
        return gScript.reads;
    }
    FbxDocumentInfo* HeaderSceneInfo() override { return header_; }
    KitArray<TakeRecord*>* TakeInfos() override { return &takes_; }
    bool AcceptsStreams() override { return gScript.acceptsStreams; }

private:
    // The file stays open with the reader, as a reader's own file does.
    void ExtractMedia()
    {
        const std::string& bytes = gScript.mediaBytes;
        // With no path the record is opened from memory; otherwise it is opened from the file the
        // test wrote.
        bool opened = gScript.mediaPath.empty()
                          ? media_.OpenMemory(bytes.data(), bytes.size(), nullptr, false, true,
                                              nullptr)
                          : media_.OpenPath(gScript.mediaPath.c_str(), nullptr, false, true,
                                            nullptr);
        // Starts as the bare media name. After a successful extraction it holds the path the file
        // was written to, which gExtracted records.
        KitString path = gScript.mediaName;
        KitString relative;
        // Opening, finding the Content field and extracting must all succeed. Any failure leaves
        // gExtracted empty.
        if (opened && media_.SelectField("Content") &&
            media_.ExtractEmbeddedMedia(path, relative, nullptr, nullptr))
            gExtracted = path.ConstChars();
    }

    KitStatus mediaStatus_;
    // Reports into its own status, not the importer's. It is declared after mediaStatus_, and
    // members are built in declaration order, so that status already exists when media_ is built.
    FieldFile media_{&mediaStatus_, false};
    bool opened_ = false;
    TakeRecord take_;
    KitArray<TakeRecord*> takes_;
    FbxDocumentInfo* header_ = nullptr;
};

// The reader is built on the importer's status, so its failures show up in importer->Status(). It
// also gets the importer's settings, for LoadReadOptions to write into.
FileReader* MakeScriptedReader(FbxObjectManager* manager, FbxImporter* importer, int, int formatId)
{
    ScriptedReader* reader = KitNew<ScriptedReader>(manager, formatId, &importer->Status());
    reader->SetIOSettings(importer->IOSettingsOf());
    return reader;
}

// Describes the format. Item 0 gives the null-terminated extension list, item 1 the descriptions,
// the native-flag item a pointer to 1, and any other item null.
const void* FbxInfo(int item, int)
{
    static const char* const extensions[] = {"fbx", nullptr};
    static const char* const descriptions[] = {"FBX (*.fbx)", nullptr};
    static const uint8_t native = 1;
    if (item == 0)
        return extensions;
    if (item == 1)
        return descriptions;
    return item == FormatRegistry::kNativeFlagItem ? &native : nullptr;
}

// Importers whose native reader follows the script.
class ImporterTest : public FileIoManagerTest
{
protected:
    void SetUp() override
    {
        FileIoManagerTest::SetUp();
        // Every global the reader touches is reset, so no test sees another test's script or
        // counts.
        gScript = Script();
        gLiveReaders = 0;
        gReadersMade = 0;
        gExtracted.clear();
        int firstId = -1;
        int count = 0;
        // Registers the scripted reader together with the Fbx import option definitions. The
        // assertion that the first id is 0 lets later checks compare FormatId with 0.
        FormatRegistry::Of(manager)->AddReaderFormat(&MakeScriptedReader, &FbxInfo, firstId, count,
                                                     &FbxIOSettings::DefineFbxImportOptions, true);
        ASSERT_EQ(firstId, 0);
        importer = FbxImporter::MakeInstance(manager, "");
        ASSERT_NE(importer, nullptr);
    }

    // Imports a file read from memory whose one "Content" record the read extracts.
    bool ImportMediaFromMemory()
    {
        // A binary file whose only record is Content holding "data". With no media path, the
        // reader opens it from memory.
        gScript.mediaBytes = kit_test::BinaryFile(
            6100, [](kit_test::BinaryFbxWriter& f) { f.Begin("Content").Raw("data").End(); });
        FbxDocument* document = FbxDocument::MakeInManager(manager, "doc");
        // Prepare, import and a written media file must all succeed.
        return importer->PrepareFile("scene.fbx", -1, nullptr) && importer->RunImport(document) &&
               !gExtracted.empty();
    }

    FbxImporter* importer = nullptr;
};

} // namespace

TEST_F(ImporterTest, PreparingPicksTheReaderByExtension)
{
    // Extension matching ignores case, so ".FBX" selects format 0.
    EXPECT_TRUE(importer->PrepareFile("scene.FBX", -1, nullptr));
    EXPECT_EQ(importer->FormatId(), 0);
    EXPECT_TRUE(importer->IsNativeFormat());
    EXPECT_TRUE(importer->HasNativeExtension());
    // An extension no format registers falls back to the native reader.
    EXPECT_TRUE(importer->PrepareFile("scene.dat", -1, nullptr));
    EXPECT_EQ(importer->FormatId(), 0);
    EXPECT_FALSE(importer->HasNativeExtension());
    // A registered format without a reader of the kit.
    EXPECT_FALSE(importer->PrepareFile("scene.obj", -1, nullptr));
    // FormatId still reports 2 after the failure, and the live-reader count shows no reader was
    // left behind.
    EXPECT_EQ(importer->FormatId(), 2);
    EXPECT_EQ(importer->Status().Code(), KitStatus::UnknownError);
    EXPECT_STREQ(importer->Status().MessageText(), "Unexpected file type");
    EXPECT_EQ(gLiveReaders, 0);

    // An empty file name fails with its own message.
    EXPECT_FALSE(importer->PrepareFile("", -1, nullptr));
    EXPECT_STREQ(importer->Status().MessageText(), "Uninitialized filename");
}

TEST_F(ImporterTest, PreparingLearnsTheFileFacts)
{
    gScript.major = 3;
    gScript.timeMode = 11;
    ASSERT_TRUE(importer->PrepareFile("old.fbx", -1, nullptr));
    int major = 0, minor = 0, revision = 0;
    importer->FormatVersion(major, minor, revision);
    // The version is checked as one packed number, major*100 + minor*10 + revision, which must be
    // 500 although the reader reported 3.4.0.
    EXPECT_EQ(major * 100 + minor * 10 + revision, 500);
    int32_t mode = 0;
    EXPECT_TRUE(importer->FileTimeModeOf(mode));
    EXPECT_EQ(mode, 11);
    ObjectTypeStatistics* statistics = ObjectTypeStatistics::Create();
    EXPECT_TRUE(importer->StatisticsOf(statistics));
    EXPECT_EQ(statistics->PairCount(), 2);
    KitDelete(statistics);
    // A null statistics object is refused.
    EXPECT_FALSE(importer->StatisticsOf(nullptr));
    // Progress stays at 0 until an import runs.
    EXPECT_EQ(importer->ProgressPercent(), 0.0f);

    // A newer major than the kit reads is refused after the open.
    gScript.major = 8;
    EXPECT_FALSE(importer->PrepareFile("new.fbx", -1, nullptr));
    EXPECT_EQ(importer->Status().Code(), KitStatus::UnsupportedFileVersion);
    EXPECT_STREQ(importer->Status().MessageText(),
                 "FBX File version 8 is not supported in this product");
    // The refused file leaves no reader alive, so the time mode can no longer be asked for.
    EXPECT_EQ(gLiveReaders, 0);
    EXPECT_FALSE(importer->FileTimeModeOf(mode));
}

TEST_F(ImporterTest, AFailedOpenKeepsTheReadersReason)
{
    gScript.opens = false;
    EXPECT_FALSE(importer->PrepareFile("broken.fbx", -1, nullptr));
    EXPECT_EQ(importer->Status().Code(), KitStatus::InvalidFile);
    EXPECT_STREQ(importer->Status().MessageText(), "File is corrupted broken.fbx");
    EXPECT_EQ(gLiveReaders, 0);
    // The import prepares again and fails the same way.
    FbxDocument* document = FbxDocument::MakeInManager(manager, "doc");
    // RunImport prepares the file again by itself and makes a second reader, which is why
    // gReadersMade counts 2.
    EXPECT_FALSE(importer->RunImport(document));
    EXPECT_EQ(gReadersMade, 2);
    EXPECT_STREQ(importer->Status().MessageText(), "File is corrupted broken.fbx");
}

TEST_F(ImporterTest, ImportRecordsTheSourceAndKeepsTheEmbeddedUrl)
{
    gScript.headerTitle = "From the header";
    FbxDocument* document = FbxDocument::MakeInManager(manager, "doc");
    ASSERT_NE(document->InfoObject(), nullptr);
    // The embedded URL set before the import must still be there after it.
    document->InfoObject()->embeddedUrl.AssignAsString("media/scene.fbm");
    // The source URL is stored with "." and ".." folded, so "dir/./sub/../scene.fbx" becomes
    // "dir/scene.fbx".
    ASSERT_TRUE(importer->PrepareFile("dir/./sub/../scene.fbx", -1, nullptr));
    EXPECT_TRUE(importer->RunImport(document));
    FbxDocumentInfo* info = document->InfoObject();
    EXPECT_STREQ(info->sourceDocumentUrl.ValueAsString(), "dir/scene.fbx");
    EXPECT_STREQ(info->embeddedUrl.ValueAsString(), "media/scene.fbm");
    EXPECT_STREQ(info->title, "From the header");
    EXPECT_EQ(importer->TakeCount(), 1);
    EXPECT_STREQ(importer->TakeAt(0)->name, "Take 001");
    // A take index out of range gives null.
    EXPECT_EQ(importer->TakeAt(1), nullptr);
    EXPECT_STREQ(importer->CurrentTakeName(), "Take 001");
    EXPECT_STREQ(importer->SceneInfo()->title, "From the header");
    // Progress reads 100 once the import has run.
    EXPECT_EQ(importer->ProgressPercent(), 100.0f);
}

// What the file's header told the importer of its creator and encoding (the reader tells it
// while opening) goes to the document with the source.
TEST_F(ImporterTest, ImportRecordsTheCreatorAndEncodingOfTheFile)
{
    gScript.headerTitle = "From the header";
    FbxDocument* document = FbxDocument::MakeInManager(manager, "doc");
    ASSERT_TRUE(importer->PrepareFile("scene.fbx", -1, nullptr));
    // These header facts are set after PrepareFile and before RunImport, and the import copies
    // them to the document.
    importer->HeaderInfo()->creator = "Tool 1.0";
    importer->HeaderInfo()->binary = true;
    EXPECT_TRUE(importer->RunImport(document));
    FbxDocumentInfo* info = document->InfoObject();
    EXPECT_STREQ(info->title, "From the header");
    EXPECT_STREQ(info->fileCreator, "Tool 1.0");
    EXPECT_TRUE(info->binaryFile);
}

TEST_F(ImporterTest, AFailedReadStillRecordsTheSource)
{
    gScript.reads = false;
    FbxDocument* document = FbxDocument::MakeInManager(manager, "doc");
    ASSERT_TRUE(importer->PrepareFile("scene.fbx", -1, nullptr));
    EXPECT_FALSE(importer->RunImport(document));
    EXPECT_EQ(importer->Status().Code(), KitStatus::InvalidFile);
    EXPECT_STREQ(importer->Status().MessageText(), "File is corrupted body");
    // The source URL is recorded even though the read failed.
    EXPECT_STREQ(document->InfoObject()->sourceDocumentUrl.ValueAsString(), "scene.fbx");
}

// A read that runs short of memory fails with code 2, whether it coped with the refused block
// and answered true or a standard container threw; the reader goes with what it half read.
TEST_F(ImporterTest, AReadShortOfMemoryFailsWithCodeTwo)
{
    // Each pass makes a new document and prepares again, so the two kinds of shortage do not
    // affect each other.
    for (Script::Shortage shortage : {Script::Shortage::RefusedBlock, Script::Shortage::Exception})
    {
        gScript.shortage = shortage;
        FbxDocument* document = FbxDocument::MakeInManager(manager, "doc");
        ASSERT_TRUE(importer->PrepareFile("scene.fbx", -1, nullptr));
        EXPECT_FALSE(importer->RunImport(document));
        EXPECT_EQ(importer->Status().Code(), KitStatus::InsufficientMemory);
        // After the failure, no reader is left alive in either case.
        EXPECT_EQ(gLiveReaders, 0);
    }
}

TEST_F(ImporterTest, UnloadableOptionsLeaveNoTakes)
{
    gScript.loadsOptions = false;
    ASSERT_TRUE(importer->PrepareFile("scene.fbx", -1, nullptr));
    // The prepare succeeds, yet there are no takes and no scene info, and the status carries
    // "Unknown error".
    EXPECT_EQ(importer->TakeCount(), 0);
    EXPECT_EQ(importer->SceneInfo(), nullptr);
    EXPECT_STREQ(importer->Status().MessageText(), "Unknown error");
    EXPECT_FALSE(importer->LoadImportOptions(false));
}

TEST_F(ImporterTest, PreparingAgainReleasesTheFirstFile)
{
    gScript.headerTitle = "first";
    ASSERT_TRUE(importer->PrepareFile("one.fbx", -1, nullptr));
    EXPECT_EQ(importer->TakeCount(), 1);
    ASSERT_NE(importer->SceneInfo(), nullptr);
    gScript.headerTitle = nullptr;
    ASSERT_TRUE(importer->PrepareFile("two.fbx", -1, nullptr));
    // Only one reader is alive, so the first was released. The second script has no header title,
    // so there is no scene info.
    EXPECT_EQ(gLiveReaders, 1);
    EXPECT_STREQ(importer->FileName(), "two.fbx");
    EXPECT_EQ(importer->SceneInfo(), nullptr);
    importer->DropObject(false);
    // Dropping the importer releases its current reader as well.
    EXPECT_EQ(gLiveReaders, 0);
}

TEST_F(ImporterTest, SettingsAreOwnedOnlyWhenTheImporterMadeThem)
{
    ASSERT_TRUE(importer->PrepareFile("scene.fbx", -1, nullptr));
    FbxIOSettings* own = importer->IOSettingsOf();
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own->ReadName(), "IOSRoot");
    // Dropping the importer removes two objects from the manager: the importer and the settings it
    // made for itself.
    int objects = manager->ObjectCount();
    importer->DropObject(false);
    EXPECT_EQ(manager->ObjectCount(), objects - 2);

    FbxIOSettings* callers = FbxIOSettings::MakeInManager(manager, "mine");
    FbxImporter* second = FbxImporter::MakeInstance(manager, "");
    ASSERT_TRUE(second->PrepareFile("scene.fbx", -1, callers));
    EXPECT_EQ(second->IOSettingsOf(), callers);
    // Detaches the caller's settings. The caller's object outlives the importer and keeps its
    // name.
    second->AttachIOSettings(nullptr, true);
    EXPECT_EQ(second->IOSettingsOf(), nullptr);
    second->DropObject(false);
    EXPECT_STREQ(callers->ReadName(), "mine");
}

TEST_F(ImporterTest, CallerStreamsNeedAReaderThatTakesThem)
{
    // A null stream is rejected with the same message as an empty file name.
    EXPECT_FALSE(importer->PrepareStreamInput(nullptr, nullptr, 0, nullptr));
    EXPECT_STREQ(importer->Status().MessageText(), "Uninitialized filename");
    // A caller stream whose every method returns a fixed value; only whether the reader accepts
    // streams decides the result.
    struct NoStream : CallerStream
    {
        int32_t StateCode() override { return 1; }
        bool OpenWith(void*) override { return true; }
        bool CloseStream() override { return true; }
        bool CloseAndRemove() override { return true; }
        int32_t WriteBytes(const void*, int32_t) override { return 0; }
        int32_t ReadBytes(void*, int32_t) override { return 0; }
        int32_t ReadFormatId() override { return 0; }
        int32_t WriteFormatId() override { return -1; }
        void MoveTo(int64_t, int32_t) override {}
        int32_t Offset() override { return 0; }
        void JumpTo(int32_t) override {}
        int32_t ErrorCode() override { return 0; }
        void ClearErrorCode() override {}
    } stream;
    gScript.acceptsStreams = false;
    EXPECT_FALSE(importer->PrepareStreamInput(&stream, nullptr, -1, nullptr));
    EXPECT_STREQ(importer->Status().MessageText(), "Reader doesn't support streams");
    gScript.acceptsStreams = true;
    EXPECT_TRUE(importer->PrepareStreamInput(&stream, nullptr, -1, nullptr));
    // On success the importer keeps the caller's stream.
    EXPECT_EQ(importer->CallerStreamOf(), &stream);
}

TEST_F(ImporterTest, TemporaryMediaFoldersGoWithTheImporter)
{
    // A file without a folder to put its media beside has them extracted into a private
    // temporary folder: the importer's, which goes when the importer is destroyed.
    ASSERT_TRUE(ImportMediaFromMemory());
    // The media was read from memory, so it lands in a temporary folder whose name starts with a
    // fixed prefix.
    const std::filesystem::path folder = std::filesystem::path(gExtracted).parent_path();
    EXPECT_EQ(folder.filename().string().rfind("kestrova-media-", 0), 0u) << folder;
    // Preparing another file leaves them: the document may still name them.
    ASSERT_TRUE(importer->PrepareFile("other.fbx", -1, nullptr));
    // Preparing another file makes a new reader, but the extracted file stays on disk.
    EXPECT_EQ(gLiveReaders, 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(gExtracted));
    importer->DropObject(false);
    // Dropping the importer removes its temporary folder.
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(ImporterTest, TemporaryMediaFoldersTakenOverOutliveTheImporter)
{
    ASSERT_TRUE(ImportMediaFromMemory());
    std::filesystem::path folder;
    {
        // Moves the folder list out of the importer. After that, dropping the importer leaves the
        // folder and its file in place.
        TempFolderList kept = importer->TakeTempFolders();
        ASSERT_EQ(kept.Count(), 1);
        folder = kept.PathAt(0);
        EXPECT_EQ(std::filesystem::path(gExtracted).parent_path(), folder);
        importer->DropObject(false);
        EXPECT_EQ(gLiveReaders, 0);
        EXPECT_TRUE(std::filesystem::is_regular_file(gExtracted));
    }
    // The list is destroyed at the end of the block, and the folder goes with it.
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(ImporterTest, AMediaFileSkippedForALinkIsToldToTheLog)
{
    ScratchFolder scratch;
    // The media comes from a file on disk, so it is written to the scene.fbm folder beside that
    // file instead of a temporary one.
    gScript.mediaPath = scratch.Write(
        "scene.fbx", kit_test::BinaryFile(6100, [](kit_test::BinaryFbxWriter& f) {
            f.Begin("Content").Raw("data").End();
        }));
    std::filesystem::create_directories(scratch / "scene.fbm");
    // A symbolic link already occupies the media's target name and points at a path that does not
    // exist.
    std::filesystem::create_symlink(scratch / "victim", scratch / "scene.fbm/image.png");
    UserNotification* log = manager->GetUserNotification("", "import");
    ASSERT_NE(log, nullptr);
    FbxDocument* document = FbxDocument::MakeInManager(manager, "doc");
    ASSERT_TRUE(importer->PrepareFile("scene.fbx", -1, nullptr));
    ASSERT_TRUE(importer->RunImport(document));
    // Nothing is extracted, and no file appears at the link's target.
    EXPECT_EQ(gExtracted, "");
    EXPECT_FALSE(std::filesystem::exists(scratch / "victim"));
    // The skipped file is reported as a detail of log entry 7, with its full path and the reason.
    UserNotificationEntry* entry = log->EntryById(7);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->DetailCount(), 1);
    EXPECT_EQ(std::string(entry->DetailAt(0)->ConstChars()),
              "The embedded file " + scratch / "scene.fbm/image.png" +
                  " was not written: a symbolic link stands under its name in the media folder.");
}

// An embedded file that cannot be written is skipped, told to the log with the reason, and the
// import goes on; the media folder the read made and left empty goes with the reader.
TEST_F(ImporterTest, AMediaFileThatCannotBeWrittenIsSkippedAndToldToTheLog)
{
    UserNotification* log = manager->GetUserNotification("", "import");
    ASSERT_NE(log, nullptr);
    // Each row is one way an extraction fails: a name that names no file, and a size limit below
    // the 4096-byte record.
    const struct
    {
        const char* name;
        rlim_t sizeLimit; // 0: none
        std::string note;
    } rows[] = {
        {"..", 0, "named \"..\" was not written: its name names no file"},
        {"image.png", 1024,
         "scene.fbm/image.png was not written: " + std::string(std::strerror(EFBIG))},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ScratchFolder scratch;
        gScript.mediaPath = scratch.Write(
            "scene.fbx", kit_test::BinaryFile(6100, [](kit_test::BinaryFbxWriter& f) {
                f.Begin("Content").Raw(std::string(4096, 'b')).End();
            }));
        gScript.mediaName = row.name;
        gExtracted.clear();
        FbxDocument* document = FbxDocument::MakeInManager(manager, "doc");
        ASSERT_TRUE(importer->PrepareFile("scene.fbx", -1, nullptr));
        {
            // The size limit applies only around RunImport, so the checks after the block run
            // without it.
            std::optional<kit_test::FileSizeLimit> limit;
            if (row.sizeLimit)
                limit.emplace(row.sizeLimit);
            EXPECT_TRUE(importer->RunImport(document));
        }
        EXPECT_EQ(gExtracted, "");
        UserNotificationEntry* entry = log->EntryById(7);
        ASSERT_NE(entry, nullptr);
        ASSERT_GT(entry->DetailCount(), 0);
        const std::string note = entry->DetailAt(entry->DetailCount() - 1)->ConstChars();
        // The size-limit note names a path inside the scratch folder, so the folder is put in
        // front of it; the ".." note stands on its own.
        const std::string named =
            row.sizeLimit ? scratch.Path() + "/" + row.note : std::string(row.note);
        EXPECT_EQ(note, "The embedded file " + named + ".");
        // Preparing another file releases the reader, and the empty scene.fbm folder goes with it.
        ASSERT_TRUE(importer->PrepareFile("other.fbx", -1, nullptr));
        EXPECT_FALSE(std::filesystem::exists(scratch / "scene.fbm"));
    }
}
