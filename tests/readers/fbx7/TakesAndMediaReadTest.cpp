// Takes and embedded media of 7.x files: the take list offered before the read, take files,
// and media written into the media folder only.
#include "Fbx7ReadFixture.h"
#include "fileio/SkippedMediaLog.h"

#include "animation/FbxAnimStack.h"
#include "fileio/FbxIOSettings.h"
#include "fileio/FieldFile.h"
#include "foundation/TakeRecord.h"
#include "objects/FbxObject.h"
#include "readers/fbx7/PathListEntry.h"
#include "support/EmbeddedFiles.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolderOverride.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace kit;
using kit_test::BeginObject;
using kit_test::BeginP;
using kit_test::BinaryFbxWriter;
using kit_test::EmbeddedFile;

namespace
{

constexpr int64_t kSecond = 46186158000;

void WriteTakeFields(BinaryFbxWriter& writer, const std::string& comments, int64_t stop)
{
    writer.Begin("Comments").String(comments).End();
    writer.Begin("LocalTime").Long(0).Long(stop).End();
    writer.Begin("ReferenceTime").Long(0).Long(2 * stop).End();
}

class TakesAndMediaReadTest : public Fbx7ReadTest
{
protected:
    KitString CurrentTake()
    {
        return importer->IOSettingsOf()->ReadText(
            "Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name", "?");
    }
    const TakeRecord* Take(int index) { return (*reader->TakeInfos())[index]; }

    // Reads a file whose "Embedding" holds the three bytes "abc" under each name.
    bool ReadEmbedded(const std::vector<std::string>& names)
    {
        std::vector<EmbeddedFile> files;
        for (const std::string& name : names)
            files.push_back({name, "abc"});
        return Read(EmbeddingFile(files));
    }

    // A file whose "Embedding" holds each content under its name.
    static std::string EmbeddingFile(const std::vector<EmbeddedFile>& files)
    {
        return kit_test::BinaryFile(7400, [&](BinaryFbxWriter& writer) {
            kit_test::WriteEmbedding(writer, files);
        });
    }

    // The names in the media folder beside the file, sorted.
    std::vector<std::string> MediaFolderListing()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder / "scene.fbm"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Offers the file's takes, lets the caller select among them, and stores the selected
    // ones on a scene that has stacks of the names given.
    template <class Select>
    FbxScene* StoreTakes(const std::string& bytes, const std::vector<std::string>& stacks,
                         Select select)
    {
        FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
        if (!scene || !Open(bytes) || !reader->LoadReadOptions(true))
            return nullptr;
        for (const std::string& stack : stacks)
            if (!FbxAnimStack::MakeInContainer(scene, stack.c_str()))
                return nullptr;
        select(*reader->TakeInfos());
        FieldFile& file = *reader->State().File();
        if (file.CurrentSection() == -1 && !file.OpenFirstSection())
            return nullptr;
        file.RewindScope();
        EXPECT_TRUE(reader->State().ReadTakes(scene));
        return scene;
    }
};

} // namespace

TEST_F(TakesAndMediaReadTest, TakeListAndTheCurrentTake)
{
    const std::string fifo = (folder / "pipe.tak");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(Open(kit_test::BinaryFile(7400, [](BinaryFbxWriter& writer) {
        writer.Begin("Takes");
        writer.Begin("Current").String("Missing").End();
        writer.Begin("Take").String("Walk");
        WriteTakeFields(writer, "walking", kSecond);
        writer.End();
        // A take file that is not a regular file is never opened: the take record gives
        // the fields.
        writer.Begin("Take").String("Run");
        writer.Begin("FileName").String("pipe.tak").End();
        WriteTakeFields(writer, "running", 2 * kSecond);
        writer.End();
        writer.End();
    }))) << status.MessageText();
    ASSERT_TRUE(reader->LoadReadOptions(true));
    ASSERT_EQ(reader->TakeInfos()->Count(), 2);
    EXPECT_STREQ(Take(0)->name.ConstChars(), "Walk");
    EXPECT_STREQ(Take(0)->importName.ConstChars(), "Walk");
    EXPECT_STREQ(Take(0)->comments.ConstChars(), "walking");
    EXPECT_EQ(Take(0)->localSpan.stop.Ticks(), kSecond);
    EXPECT_EQ(Take(0)->referenceSpan.stop.Ticks(), 2 * kSecond);
    EXPECT_STREQ(Take(1)->comments.ConstChars(), "running");
    // "Current" names no take: the first one becomes current.
    EXPECT_STREQ(CurrentTake().ConstChars(), "Walk");
}

TEST_F(TakesAndMediaReadTest, AnEmptyTakesBlockLeavesNoCurrentTake)
{
    ASSERT_TRUE(Open(kit_test::BinaryFile(7400, [](BinaryFbxWriter& writer) {
        writer.Begin("Takes").Begin("Current").String("").End().End();
    })));
    ASSERT_TRUE(reader->LoadReadOptions(true));
    EXPECT_EQ(reader->TakeInfos()->Count(), 0);
    EXPECT_STREQ(CurrentTake().ConstChars(), "");
}

// A take of the file is stored when its first namesake in the take list is selected and the
// scene has a stack of that name; the first namesake's record is the one stored.
TEST_F(TakesAndMediaReadTest, SelectedTakesAreStoredByTheirFirstNamesake)
{
    const std::string bytes = kit_test::BinaryFile(7400, [](BinaryFbxWriter& writer) {
        writer.Begin("Takes");
        for (const char* take : {"Walk", "Run", "Walk", "Jump", "Idle"})
        {
            writer.Begin("Take").String(take);
            WriteTakeFields(writer, std::string(take) + " comments", kSecond);
            writer.End();
        }
        writer.End();
    });
    FbxScene* scene = StoreTakes(bytes, {"Walk", "Run", "Jump"}, [](KitArray<TakeRecord*>& takes) {
        ASSERT_EQ(takes.Count(), 5);
        takes[0]->comments = "first walk";
        takes[2]->comments = "second walk";
        takes[1]->selectFlag = 0;
    });
    ASSERT_NE(scene, nullptr);
    const TakeRecord* walk = scene->FindTakeRecord("Walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_STREQ(walk->comments.ConstChars(), "first walk");
    // Not selected; selected but without a stack.
    EXPECT_EQ(scene->FindTakeRecord("Run"), nullptr);
    EXPECT_EQ(scene->FindTakeRecord("Idle"), nullptr);
    const TakeRecord* jump = scene->FindTakeRecord("Jump");
    ASSERT_NE(jump, nullptr);
    EXPECT_STREQ(jump->comments.ConstChars(), "Jump comments");

    // An unselected first namesake keeps a selected later one out.
    scene = StoreTakes(bytes, {"Walk"},
                       [](KitArray<TakeRecord*>& takes) { takes[0]->selectFlag = 0; });
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->FindTakeRecord("Walk"), nullptr);
}

// Each take of the file finds its record by name at once, and the scene its stack and held
// record, so a file of many takes is read in time proportional to them (a search through the
// list, the stacks or the held records per take did not end within seconds).
TEST_F(TakesAndMediaReadTest, ManyTakesAreMatchedByName)
{
    constexpr int kTakes = 60000;
    const std::string last = "Take " + std::to_string(kTakes - 1);
    const std::string bytes = kit_test::BinaryFile(7400, [&](BinaryFbxWriter& writer) {
        writer.Begin("Takes");
        for (int i = 0; i < kTakes - 1; ++i)
            writer.Begin("Take").String("Take " + std::to_string(i)).End();
        writer.Begin("Take").String(last);
        WriteTakeFields(writer, "last", kSecond);
        writer.End();
        writer.End();
    });
    std::vector<std::string> stacks;
    for (int i = 0; i < kTakes; ++i)
        stacks.push_back("Take " + std::to_string(i));
    FbxScene* scene = StoreTakes(bytes, stacks, [&](KitArray<TakeRecord*>& takes) {
        ASSERT_EQ(takes.Count(), kTakes);
        takes[0]->selectFlag = 0;
    });
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->TakeRecordCount(), kTakes - 1);
    EXPECT_EQ(scene->FindTakeRecord("Take 0"), nullptr);
    ASSERT_NE(scene->FindTakeRecord(last.c_str()), nullptr);
    auto* stack = static_cast<FbxAnimStack*>(scene->RootProperty().SourceObjectNamed(last.c_str(), 0));
    ASSERT_NE(stack, nullptr);
    EXPECT_STREQ(stack->description.ValueAsString().Chars(), "last");
}

TEST(PathListEntryTest, ReplacesOneToken)
{
    const struct
    {
        const char* text;
        int index;
        const char* expected;
    } rows[] = {
        {"a.png|b.png|c.png", 1, "a.png|x.png|c.png"},
        {"a.png||b.png", 1, "a.png|x.png"},
        {"a.png", 3, "a.png"},
        {"", 0, ""},
        {"a.png", -1, "a.png"},
    };
    for (const auto& row : rows)
        EXPECT_STREQ(ReplacePathListEntry(KitString(row.text), row.index, "x.png").ConstChars(),
                     row.expected)
            << row.text;
}

TEST_F(TakesAndMediaReadTest, EmbeddedMediaStayInsideTheMediaFolder)
{
    ASSERT_TRUE(ReadBinary(7400, [](BinaryFbxWriter& writer) {
        kit_test::WriteDefinitions(writer, {"Texture"});
        writer.Begin("Objects");
        BeginObject(writer, "Texture", 5, "Wood", "Texture", "");
        writer.Begin("Properties70");
        BeginP(writer, "FileName", "KString", "XRefUrl", "").String("old.png").End();
        writer.End();
        writer.End();
        writer.End();
        writer.Begin("Embedding");
        // Names from the file keep only their last component inside the media folder.
        for (const char* name : {"../escape.png", "/abs/wood.png"})
        {
            writer.Begin("File");
            writer.Begin("Filename").String(name).End();
            writer.Begin("Content").Int(3);
            writer.Begin("BinaryData").Raw("abc").End();
            writer.End();
            writer.Begin("Consumers");
            writer.Begin("Consumer").Long(5).String("FileName").Int(0).End();
            writer.End();
            writer.End();
        }
        writer.End();
    })) << status.MessageText();
    // The media folder beside the file, named after it.
    const std::string extracted = folder / "scene.fbm/";
    EXPECT_TRUE(std::filesystem::is_regular_file(extracted + "escape.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(extracted + "wood.png"));
    EXPECT_EQ(std::filesystem::file_size(extracted + "wood.png"), 3u);
    EXPECT_FALSE(std::filesystem::exists(folder / "escape.png"));
    // The consumer's path names the file as the file knows it.
    EXPECT_STREQ(ObjectById(5)->LookupProperty("FileName", true).ValueAsString().ConstChars(),
                 "/abs/wood.png");
}

TEST_F(TakesAndMediaReadTest, AnEmbeddedFileIsNeverWrittenThroughALink)
{
    // A link left in the media folder under an embedded file's name leads outside it; the
    // read neither writes through it nor removes what it points at, skips that file and reads
    // on.
    std::filesystem::create_directories(folder / "scene.fbm");
    std::ofstream(folder / "outside.txt") << "keep";
    std::filesystem::create_symlink(folder / "outside.txt", folder / "scene.fbm/wood.png");
    ASSERT_TRUE(ReadEmbedded({"wood.png", "stone.png"})) << status.MessageText();
    EXPECT_EQ(std::filesystem::file_size(folder / "outside.txt"), 4u);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "scene.fbm/wood.png"));
    EXPECT_EQ(reader->State().File()->SkippedMediaCount(), 1);
    EXPECT_EQ(std::filesystem::file_size(folder / "scene.fbm/stone.png"), 3u);
}

TEST_F(TakesAndMediaReadTest, AnEmbeddedFileReplacesTheFileThere)
{
    // The file there has a second name outside the media folder, which keeps the old content.
    std::filesystem::create_directories(folder / "scene.fbm");
    std::ofstream(folder / "scene.fbm/wood.png") << "old content";
    std::filesystem::create_hard_link(folder / "scene.fbm/wood.png", folder / "outside.png");
    ASSERT_TRUE(ReadEmbedded({"wood.png"})) << status.MessageText();
    EXPECT_EQ(std::filesystem::file_size(folder / "scene.fbm/wood.png"), 3u);
    EXPECT_EQ(std::filesystem::file_size(folder / "outside.png"), 11u);
    EXPECT_EQ(std::filesystem::hard_link_count(folder / "outside.png"), 1u);
}

TEST_F(TakesAndMediaReadTest, AMediaFolderThatIsALinkTakesNothing)
{
    std::filesystem::create_directories(folder / "elsewhere");
    std::filesystem::create_directory_symlink(folder / "elsewhere", folder / "scene.fbm");
    ASSERT_TRUE(ReadEmbedded({"wood.png"})) << status.MessageText();
    EXPECT_TRUE(std::filesystem::is_empty(folder / "elsewhere"));
    const std::string media = reader->State().File()->MediaFolderText();
    EXPECT_NE(media.find("/kestrova-media-"), std::string::npos) << media;
    EXPECT_EQ(std::filesystem::file_size(media + "wood.png"), 3u);
}

// A name that names no file skips that file alone, told to the log; the others are written and
// the read succeeds.
TEST_F(TakesAndMediaReadTest, EmbeddedFilesWhoseNamesNameNoFileAreSkippedAlone)
{
    const std::string longName = "C:\\art\\" + std::string(NAME_MAX + 1, 'n');
    const struct
    {
        std::string name;
        const char* reason;
    } unusable[] = {
        {"", "its name names no file"},   {".", "its name names no file"},
        {"..", "its name names no file"}, {"/", "its name names no file"},
        {"a/", "its name names no file"}, {longName, "its name is longer than a file name may be"},
    };
    std::vector<std::string> names;
    std::vector<std::string> notes;
    for (const auto& row : unusable)
    {
        names.push_back(row.name);
        notes.push_back("The embedded file named \"" + row.name + "\" was not written: " +
                        row.reason + ".");
    }
    names.push_back("wood.png");
    kit_test::SkippedMediaLog log;
    ASSERT_TRUE(ReadEmbedded(names)) << status.MessageText();
    EXPECT_EQ(status.Code(), 0);
    EXPECT_EQ(log.Notes(), notes);
    EXPECT_EQ(reader->State().File()->SkippedMediaCount(), 6);
    EXPECT_EQ(MediaFolderListing(), std::vector<std::string>{"wood.png"});
    EXPECT_EQ(std::filesystem::file_size(folder / "scene.fbm/wood.png"), 3u);
}

// A file that finds no room on the disk is skipped alone, nothing of it left behind.
TEST_F(TakesAndMediaReadTest, AnEmbeddedFileThatFindsNoRoomIsSkippedAlone)
{
    ASSERT_TRUE(Open(EmbeddingFile({{"large.png", std::string(4096, 'b')}, {"small.png", "abc"}})));
    kit_test::SkippedMediaLog log;
    {
        const kit_test::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.IsSet());
        ASSERT_TRUE(reader->ReadInto(document)) << status.MessageText();
    }
    EXPECT_EQ(status.Code(), 0);
    EXPECT_EQ(log.Notes(), std::vector<std::string>{"The embedded file " + folder /
                                                    "scene.fbm/large.png was not written: " +
                                                    std::strerror(EFBIG) + "."});
    EXPECT_EQ(MediaFolderListing(), std::vector<std::string>{"small.png"});
}

// Where no media folder can be made (a file in the place of the one beside the file, and no
// temporary folder), the embedded files are skipped and the read succeeds.
TEST_F(TakesAndMediaReadTest, WithoutAnyMediaFolderEmbeddedFilesAreSkipped)
{
    std::ofstream(folder / "scene.fbm") << "not a folder";
    const kit_test::TempFolderOverride temporary(folder / "missing");
    kit_test::SkippedMediaLog log;
    ASSERT_TRUE(ReadEmbedded({"wood.png", "stone.png"})) << status.MessageText();
    EXPECT_EQ(status.Code(), 0);
    EXPECT_EQ(log.Notes(),
              (std::vector<std::string>{
                  "The embedded file named \"wood.png\" was not written: no folder for embedded "
                  "media could be made.",
                  "The embedded file named \"stone.png\" was not written: no folder for embedded "
                  "media could be made."}));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    EXPECT_EQ(std::filesystem::file_size(folder / "scene.fbm"), 12u);
}

// Through the importer: the import succeeds, its log tells the skipped file, and the media
// folder that the read made and left empty goes with the reader.
TEST_F(TakesAndMediaReadTest, AnImportRemovesTheMediaFolderItMadeAndLeftEmpty)
{
    UserNotification* log = manager->GetUserNotification("", "import");
    ASSERT_NE(log, nullptr);
    path = folder.Write("scene.fbx", EmbeddingFile({{"large.png", std::string(4096, 'b')}}));
    FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
    ASSERT_TRUE(importer->PrepareFile(path.c_str(), -1, nullptr));
    {
        const kit_test::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.IsSet());
        ASSERT_TRUE(importer->RunImport(scene)) << importer->Status().MessageText();
    }
    const UserNotificationEntry* entry = log->EntryById(kit_test::SkippedMediaLog::kReadingFileEntry);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->DetailCount(), 1);
    EXPECT_EQ(std::string(entry->DetailAt(0)->ConstChars()),
              "The embedded file " + folder / "scene.fbm/large.png" + " was not written: " +
                  std::strerror(EFBIG) + ".");
    importer->DropObject(false);
    importer = nullptr;
    EXPECT_FALSE(std::filesystem::exists(folder / "scene.fbm"));
}
