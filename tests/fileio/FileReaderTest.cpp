/*
 * Tests the reader base class through a subclass that only records the path it is asked to open
 * and that file's bytes. It covers what the base answers before any file is read, how it keeps the
 * first missing extension and tells the notification log of it, and how it turns a stream object
 * into a path: a file stream gives its own path, while other streams are copied into a temporary
 * file that goes away with the reader.
 */
#include "FileIoManagerFixture.h"

#include "fileio/FileReader.h"
#include "foundation/KitFile.h"
#include "foundation/KitPath.h"
#include "foundation/MemoryStream.h"
#include "foundation/ScratchFolder.h"
#include "foundation/UserNotification.h"
#include "foundation/UserNotificationEntry.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace kit;

namespace
{

// Remembers what it was asked to open and what that file held.
class RecordingReader : public FileReader
{
public:
    using FileReader::FileReader;

    // The path is stored before opening, so even a path that cannot be opened stays visible to the
    // test; the result is false when the file could not be opened.
    bool OpenPath(const char* path) override
    {
        openedPath = path;
        std::ifstream file(path, std::ios::binary);
        contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return file.good() || file.eof();
    }
    bool ClosePath() override { return true; }
    bool HasOpenPath() override { return !openedPath.empty(); }
    bool LoadReadOptions(bool) override { return true; }
    bool ReadInto(FbxDocument*) override { return true; }

    std::string openedPath;
    std::string contents;
};

// A memory stream that counts the bytes of each read.
class CountingStream : public MemoryStream
{
public:
    // Every call's count is kept, the final read of zero bytes included, so a test can check how
    // the stream was drained.
    uint64_t ReadBytes(void* buffer, uint64_t count) override
    {
        uint64_t read = MemoryStream::ReadBytes(buffer, count);
        reads.push_back(read);
        return read;
    }
    std::vector<uint64_t> reads;
};

class FileReaderTest : public FileIoManagerTest
{
protected:
    KitStatus status;
};

// Names only, in the order the directory iterator gives, which the standard leaves unspecified;
// the tests here only count them or look at a lone entry.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

TEST_F(FileReaderTest, BaseAnswersWithoutAFile)
{
    RecordingReader reader(manager, 0, &status);
    // Each output starts non-zero, so seeing them reset shows the base wrote them even while
    // failing.
    int major = 1, minor = 2, revision = 3;
    EXPECT_FALSE(reader.FileVersion(major, minor, revision));
    EXPECT_EQ(major + minor + revision, 0);
    int32_t mode = 5;
    EXPECT_FALSE(reader.FileTimeMode(mode));
    EXPECT_EQ(mode, 0);
    EXPECT_FALSE(reader.AxisAndUnit(nullptr, nullptr));
    EXPECT_FALSE(reader.TypeStatistics(nullptr));
    EXPECT_EQ(reader.HeaderSceneInfo(), nullptr);
    EXPECT_EQ(reader.TakeInfos(), nullptr);
    EXPECT_FALSE(reader.AcceptsStreams());
    EXPECT_FALSE(reader.OpenCallerStream(nullptr, nullptr));
    EXPECT_TRUE(reader.IsBuiltInFormat());
    // Format 0 counts as built in; a reader made with 99 does not.
    EXPECT_FALSE(RecordingReader(manager, 99, &status).IsBuiltInFormat());
    // Opening with flags still goes through OpenPath, which fails for a missing file but keeps the
    // path it was given.
    EXPECT_FALSE(reader.OpenPathWithFlags("/no/such/file", 3));
    EXPECT_EQ(reader.openedPath, "/no/such/file");

    FbxIOSettings* settings = FbxIOSettings::MakeInManager(manager, "s");
    reader.SetIOSettings(settings);
    EXPECT_EQ(reader.IOSettings(), settings);
}

TEST_F(FileReaderTest, OnlyTheFirstMissingExtensionIsNoted)
{
    RecordingReader reader(manager, 0, &status);
    KitString name, version;
    double number = 0.0;
    void* object = nullptr;
    EXPECT_FALSE(reader.PluginExtension(name, version, number, object));
    int marker = 0;
    reader.NoteMissingExtension("Hair", "2.1", 3.5, &marker);
    // Noted after Hair, Cloth is not what PluginExtension reports below: the first note is kept.
    reader.NoteMissingExtension("Cloth", "1.0", 1.0, nullptr);
    ASSERT_TRUE(reader.PluginExtension(name, version, number, object));
    EXPECT_STREQ(name, "Hair");
    EXPECT_STREQ(version, "2.1");
    EXPECT_EQ(number, 3.5);
    EXPECT_EQ(object, &marker);
}

TEST_F(FileReaderTest, MissingExtensionIsToldToTheNotificationLog)
{
    RecordingReader reader(manager, 0, &status);
    // Without a log there is nobody to tell.
    reader.ReportMissingExtension("Hair", "2.1");
    ScratchFolder folder;
    // Temporary files, the log's among them, go to the scratch folder; the trailing slash makes it
    // a folder prefix. The override is undone at the end of the test.
    ASSERT_TRUE(KitPath::OverrideTempFolder((folder.Path() + "/").c_str()));
    UserNotification* log = manager->GetUserNotification("import.log", "test");
    ASSERT_NE(log, nullptr);
    reader.ReportMissingExtension("Hair", "2.1");
    // The log's own entry 7 (reading or writing a file) keeps its texts and takes the detail.
    UserNotificationEntry* entry = log->EntryById(7);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->Title(), "Reading or writing file.");
    ASSERT_EQ(entry->DetailCount(), 1);
    EXPECT_STREQ(*entry->DetailAt(0),
                 "The FBX plug-in cannot locate FBX plug-in extension Hair version 2.1 that is "
                 "associated with this file. The import process will continue without it, which "
                 "may cause unexpected results.");
    manager->DestroyUserNotification();
    KitPath::OverrideTempFolder(nullptr);
}

TEST_F(FileReaderTest, StreamObjectWithAPathOpensThatPath)
{
    ScratchFolder folder;
    std::string path = folder.Write("scene.fbx", "; FBX text");
    KitFile file;
    ASSERT_TRUE(file.OpenPath(path.c_str(), 1, true));
    RecordingReader reader(manager, 0, &status);
    // A stream already open on a path is opened by that path rather than copied, and the stream is
    // left open for its owner.
    EXPECT_TRUE(reader.OpenStreamObject(&file));
    EXPECT_EQ(reader.openedPath, path);
    EXPECT_TRUE(file.IsOpened()); // still its owner's
    EXPECT_FALSE(reader.OpenStreamObject(nullptr));
}

TEST_F(FileReaderTest, OtherStreamsAreCopiedToATemporaryFileRemovedWithTheReader)
{
    ScratchFolder folder;
    ASSERT_TRUE(KitPath::OverrideTempFolder((folder.Path() + "/").c_str()));
    // 65537 bytes are 32768 + 32768 + 1, so the copy takes two full chunks, a one-byte read, and a
    // read of 0 that ends it.
    std::string bytes(65537, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    CountingStream stream;
    ASSERT_TRUE(stream.AttachBuffer(bytes.data(), bytes.size()));
    // The position is moved to 100 first, yet the copy matches every byte, so copying starts from
    // the stream's beginning.
    stream.SetPosition(100, 0);
    {
        RecordingReader reader(manager, 0, &status);
        ASSERT_TRUE(reader.OpenStreamObject(&stream));
        EXPECT_EQ(stream.reads, (std::vector<uint64_t>{32768, 32768, 1, 0}));
        EXPECT_EQ(reader.contents, bytes);
        std::vector<std::string> files = FilesIn(folder.Path());
        ASSERT_EQ(files.size(), 1u);
        // rfind at position 0 tests only whether the name begins with that prefix.
        EXPECT_EQ(files[0].rfind("kfbxreader", 0), 0u);
        // The copy must give no permissions at all to group or others.
        EXPECT_EQ(std::filesystem::status(reader.openedPath).permissions() &
                      (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
                  std::filesystem::perms::none);
        // A second stream replaces the first copy.
        MemoryStream second;
        ASSERT_TRUE(second.AttachBuffer(bytes.data(), 10));
        ASSERT_TRUE(reader.OpenStreamObject(&second));
        // Still one file: the second copy takes the first one's place rather than adding to it.
        EXPECT_EQ(FilesIn(folder.Path()).size(), 1u);
    }
    // Once the reader is destroyed, its temporary copy is gone too.
    EXPECT_TRUE(FilesIn(folder.Path()).empty());
    KitPath::OverrideTempFolder(nullptr);
}
