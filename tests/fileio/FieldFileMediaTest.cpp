// The folders of an open file and the extraction of embedded media, names from hostile files
// included.
#include "../foundation/ScratchFolder.h"
#include "FieldFileFixture.h"
#include "FixtureTable.h"
#include "SkippedMediaLog.h"
#include "fileio/MediaExtractionScope.h"
#include "foundation/TempFolderList.h"
#include "objects/XRefManager.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolderOverride.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <zlib.h>

using namespace kit;
using namespace kit_test;

namespace
{
// A file with one "Content" record per content (empty ones hold no value), opened by path.
class MediaFile
{
public:
    MediaFile(const ScratchFolder& scratch, const std::vector<std::string>& contents)
        : file_(&status_, false)
    {
        std::string bytes = BinaryFile(6100, [&](BinaryFbxWriter& f) {
            for (const std::string& content : contents)
            {
                f.Begin("Content");
                if (!content.empty())
                    f.Raw(content.substr(0, 2)).Raw(content.substr(2));
                f.End();
            }
        });
        path_ = scratch.Write("Scene.fbx", bytes);
        EXPECT_TRUE(file_.OpenPath(path_.c_str(), nullptr, false, true, nullptr));
    }

    // Extracts content record `index` stored under a path; the written file's path, or "".
    std::string Extract(int index, const char* storedPath, bool* written = nullptr)
    {
        EXPECT_TRUE(file_.SelectRecordOf("Content", index));
        KitString path = storedPath;
        KitString relative = "relative.png";
        if (!file_.ExtractEmbeddedMedia(path, relative, nullptr, written))
            return "";
        return std::string(path.ConstChars());
    }

    FieldFile& File() { return file_; }
    const KitStatus& Status() const { return status_; }
    const std::string& Path() const { return path_; }

private:
    KitStatus status_;
    FieldFile file_;
    std::string path_;
};

ino_t InodeOf(const std::string& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

bool Inside(const std::string& path, const std::string& folder)
{
    return path.rfind(folder, 0) == 0 && path.find("/../") == std::string::npos;
}

} // namespace

TEST(FieldFileMedia, MediaFolderUnderTheProjectFolderIsNamedByPathChecksum)
{
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch / "Data");
    std::string scene = scratch.Write("Data/Scene.FBX", BinaryFile(6100, [](BinaryFbxWriter&) {}));
    XRefManager xrefs;
    std::string project = scratch / "project";
    xrefs.SetUrl(XRefManager::kEmbeddedFileProject, project.c_str());
    KitStatus status;
    FieldFile file(&status, false);
    file.SetXRefManager(&xrefs);
    ASSERT_TRUE(file.OpenPath(scene.c_str(), nullptr, false, true, nullptr));

    std::string lower = scene;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    char checksum[32];
    std::snprintf(checksum, sizeof checksum, "%lX",
                  adler32(1, reinterpret_cast<const Bytef*>(lower.data()), uInt(lower.size())));
    std::string expected = project + "/" + checksum + "/Scene.fbm/";
    EXPECT_EQ(std::string(file.MediaFolder(true, nullptr).ConstChars()), expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    EXPECT_STREQ(file.MediaFolderText(), expected.c_str());

    // The templates folder lies in it; dotted names from files never leave it.
    EXPECT_EQ(std::string(file.TemplatesFolder("x.y", true).ConstChars()), expected + "templates/x");
    EXPECT_TRUE(std::filesystem::is_directory(expected + "templates/x"));
    EXPECT_STREQ(file.TemplatesFolder("/etc.z", true), "");

    // Closing forgets the folder; an extract folder comes first once a manager is set.
    file.CloseFile();
    ASSERT_TRUE(file.OpenPath(scene.c_str(), nullptr, false, true, nullptr));
    std::string extract = scratch / "extract";
    EXPECT_EQ(std::string(file.MediaFolder(true, extract.c_str()).ConstChars()),
              extract + "/Scene.fbm/");
}

TEST(FieldFileMedia, SameNamesFromDifferentPathsGoToNumberedFolders)
{
    ScratchFolder scratch;
    MediaFile media(scratch, {"first image", "second image", "third"});
    bool written = false;
    std::string first = media.Extract(0, "C:/textures/a/wall.png", &written);
    EXPECT_TRUE(written);
    std::string folder = scratch / "Scene.fbm/";
    EXPECT_EQ(first, folder + "wall.png");
    EXPECT_EQ(ReadWholeFile(first), "first image");
    std::string second = media.Extract(1, "C:/textures/b/wall.png", &written);
    EXPECT_TRUE(written);
    EXPECT_EQ(second, folder + "1/wall.png");
    EXPECT_EQ(ReadWholeFile(second), "second image");
    // A path extracted before gives its own file again, without writing.
    EXPECT_EQ(media.Extract(2, "C:/textures/b/wall.png", &written), second);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadWholeFile(second), "second image");
}

TEST(FieldFileMedia, MediaOfOneNameTakeTheSmallestFreeNumber)
{
    // The k-th media of one name takes folder k, remembered per name: trying 1, 2, ... again for
    // each would try count^2 / 2 numbers. A number left free by a failed extraction is taken
    // next.
    const int count = 300;
    ScratchFolder scratch;
    std::vector<std::string> contents(count, "image");
    contents[2] = "";
    MediaFile media(scratch, contents);
    std::string folder = scratch / "Scene.fbm/";
    for (int i = 0; i < count; ++i)
    {
        std::string stored = "C:/textures/" + std::to_string(i) + "/Wall.png";
        std::string extracted = media.Extract(i, stored.c_str());
        // Record 2 has no content: its number stays free for the next one.
        int number = i < 2 ? i : i - 1;
        std::string expected = folder + (number ? std::to_string(number) + "/" : "") + "Wall.png";
        ASSERT_EQ(extracted, i == 2 ? "" : expected);
    }
    EXPECT_LE(media.File().MediaNumbersTried(), 2 * count);
    // The numbers are the same whatever the case of the name.
    EXPECT_EQ(media.Extract(0, "C:/other/WALL.PNG"),
              folder + std::to_string(count - 1) + "/WALL.PNG");
}

TEST(FieldFileMedia, NamesFromTheFileStayInsideTheMediaFolder)
{
    ScratchFolder scratch;
    std::vector<std::string> contents(6, "payload");
    MediaFile media(scratch, contents);
    std::string folder = scratch / "Scene.fbm/";
    const char* hostile[] = {"../evil", "/abs/x", "C:\\x", "a\\..\\..\\b"};
    int index = 0;
    for (const char* name : hostile)
    {
        SCOPED_TRACE(name);
        std::string written = media.Extract(index++, name);
        ASSERT_FALSE(written.empty());
        EXPECT_TRUE(Inside(written, folder)) << written;
        EXPECT_EQ(ReadWholeFile(written), "payload");
    }
    EXPECT_FALSE(std::filesystem::exists(scratch / "evil"));
    EXPECT_FALSE(std::filesystem::exists("/abs/x"));
    EXPECT_FALSE(std::filesystem::exists(scratch / "b"));
    for (const char* unusable : {"..", "dir/.", "bad\x01name.png"})
    {
        SCOPED_TRACE(unusable);
        EXPECT_EQ(media.Extract(index, unusable), "");
    }
}

TEST(FieldFileMedia, ALinkUnderAMediaNameSkipsThatFileAlone)
{
    ScratchFolder scratch;
    MediaFile media(scratch, {"new content", "other content"});
    std::string folder = scratch / "Scene.fbm";
    std::filesystem::create_directories(folder);
    std::string victim = scratch.Write("victim.txt", "untouched");
    std::filesystem::create_symlink(victim, folder + "/link.png");

    bool written = true;
    KitString path = "C:/textures/link.png";
    KitString relative = "textures/link.png";
    ASSERT_TRUE(media.File().SelectRecordOf("Content", 0));
    EXPECT_FALSE(media.File().ExtractEmbeddedMedia(path, relative, nullptr, &written));
    EXPECT_FALSE(written);
    EXPECT_STREQ(path, "C:/textures/link.png");
    EXPECT_STREQ(relative, "textures/link.png");
    EXPECT_EQ(media.File().SkippedMediaCount(), 1);
    EXPECT_EQ(ReadWholeFile(victim), "untouched");
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/link.png"));
    // The next file is written as usual.
    EXPECT_EQ(media.Extract(1, "next.png", &written), folder + "/next.png");
    EXPECT_TRUE(written);
}

TEST(FieldFileMedia, AFileThereIsReplacedByANewOne)
{
    // A file left by an earlier run, with a second name outside the folder: the new content
    // goes into a new file, and the other name keeps the old content.
    ScratchFolder scratch;
    MediaFile media(scratch, {"new content"});
    std::filesystem::create_directories(scratch / "Scene.fbm");
    std::string old = scratch.Write("Scene.fbm/kept.png", "earlier run");
    std::string otherName = scratch / "other-name.png";
    std::filesystem::create_hard_link(old, otherName);
    const ino_t oldInode = InodeOf(old);

    bool written = false;
    EXPECT_EQ(media.Extract(0, "kept.png", &written), old);
    EXPECT_TRUE(written);
    EXPECT_EQ(ReadWholeFile(old), "new content");
    EXPECT_NE(InodeOf(old), oldInode);
    EXPECT_EQ(ReadWholeFile(otherName), "earlier run");
    EXPECT_EQ(InodeOf(otherName), oldInode);
    // Nothing else is left in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratch / "Scene.fbm"))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(FieldFileMedia, AMediaFolderThatIsALinkIsPassedOver)
{
    // Whether a manager's candidates are tried or only the folder beside the file, a link in
    // that folder's place takes nothing: the media go to the private temporary folder.
    for (bool withManager : {false, true})
    {
        SCOPED_TRACE(withManager);
        ScratchFolder scratch;
        std::filesystem::create_directories(scratch / "elsewhere");
        std::filesystem::create_directory_symlink(scratch / "elsewhere", scratch / "Scene.fbm");
        XRefManager xrefs;
        std::string written;
        std::string folder;
        {
            MediaFile media(scratch, {"payload"});
            if (withManager)
                media.File().SetXRefManager(&xrefs);
            folder = media.File().MediaFolder(true, nullptr).ConstChars();
            EXPECT_NE(folder.find("/kestrova-media-"), std::string::npos) << folder;
            EXPECT_EQ(folder.substr(folder.size() - 11), "/Scene.fbm/");
            written = media.Extract(0, "image.png");
            EXPECT_EQ(written, folder + "image.png");
            EXPECT_EQ(ReadWholeFile(written), "payload");
            EXPECT_TRUE(std::filesystem::is_empty(scratch / "elsewhere"));
        }
        // The private folder goes with the file read outside any import.
        EXPECT_FALSE(std::filesystem::exists(folder));
    }
}

TEST(FieldFileMedia, RecordsWithoutContentLeaveNoFile)
{
    ScratchFolder scratch;
    MediaFile media(scratch, {""});
    EXPECT_EQ(media.Extract(0, "empty.png"), "");
    EXPECT_FALSE(std::filesystem::exists(scratch / "Scene.fbm/empty.png"));
}

TEST(FieldFileMedia, FilesWithoutAPathUseAPrivateTemporaryFolder)
{
    std::string bytes = BinaryFile(6100, [](BinaryFbxWriter& f) { f.Begin("Content").Raw("data").End(); });
    std::filesystem::path written;
    {
        KitStatus status;
        FieldFile file(&status, false);
        ASSERT_TRUE(file.OpenMemory(bytes.data(), bytes.size(), nullptr, false, true, nullptr));
        EXPECT_STREQ(file.DataFolder(true, ".fbm"), "");
        ASSERT_TRUE(file.SelectField("Content"));
        KitString path = "image.png";
        KitString relative;
        ASSERT_TRUE(file.ExtractEmbeddedMedia(path, relative, nullptr, nullptr));
        written = path.ConstChars();
        EXPECT_EQ(ReadWholeFile(written.string()), "data");
        auto rights = std::filesystem::status(written.parent_path()).permissions();
        EXPECT_EQ(rights & std::filesystem::perms::all, std::filesystem::perms::owner_all);
        // Closing keeps it: names in what was read may lead there.
        file.CloseFile();
        EXPECT_TRUE(std::filesystem::is_regular_file(written));
    }
    EXPECT_FALSE(std::filesystem::exists(written.parent_path()));
}

TEST(FieldFileMedia, InsideAnImportThePrivateFoldersAreTheImports)
{
    std::string bytes = BinaryFile(6100, [](BinaryFbxWriter& f) { f.Begin("Content").Raw("data").End(); });
    TempFolderList importFolders;
    std::string written;
    {
        MediaExtractionScope scope(importFolders, nullptr);
        KitStatus status;
        FieldFile file(&status, false);
        ASSERT_TRUE(file.OpenMemory(bytes.data(), bytes.size(), nullptr, false, true, nullptr));
        ASSERT_TRUE(file.SelectField("Content"));
        KitString path = "image.png";
        KitString relative;
        ASSERT_TRUE(file.ExtractEmbeddedMedia(path, relative, nullptr, nullptr));
        written = path.ConstChars();
    }
    ASSERT_EQ(importFolders.Count(), 1);
    EXPECT_EQ(written, importFolders.PathAt(0) + "/image.png");
    EXPECT_EQ(ReadWholeFile(written), "data");
    importFolders.RemoveAll();
    EXPECT_FALSE(std::filesystem::exists(written));
}

// Content that cannot be written (a name that names no file, no room on the disk) skips its file
// alone, told to the log with the reason; nothing of it is left and the next file is written.
TEST(FieldFileMedia, ContentThatCannotBeWrittenSkipsThatFileAlone)
{
    ScratchFolder scratch;
    const std::string longName = "C:/art/" + std::string(NAME_MAX + 1, 'n');
    const struct
    {
        std::string stored;
        std::string note;
    } unnamed[] = {
        {"", "named \"\" was not written: its name names no file"},
        {"art/", "named \"art/\" was not written: its name names no file"},
        {"..", "named \"..\" was not written: its name names no file"},
        {longName, "named \"" + longName + "\" was not written: its name is longer than a file "
                                             "name may be"},
    };
    MediaFile media(scratch, {"payload", "payload", "payload", "payload",
                              std::string(4096, 'b'), "payload"});
    SkippedMediaLog log;
    std::vector<std::string> expected;
    int index = 0;
    for (const auto& row : unnamed)
    {
        EXPECT_EQ(media.Extract(index++, row.stored.c_str()), "") << row.stored;
        expected.push_back("The embedded file " + row.note + ".");
    }
    const std::string folder = scratch / "Scene.fbm/";
    {
        const FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.IsSet());
        EXPECT_EQ(media.Extract(index++, "C:/art/large.png"), "");
    }
    expected.push_back("The embedded file " + folder + "large.png was not written: " +
                       std::strerror(EFBIG) + ".");
    EXPECT_EQ(media.Extract(index++, "C:/art/next.png"), folder + "next.png");
    EXPECT_EQ(log.Notes(), expected);
    EXPECT_EQ(media.File().SkippedMediaCount(), 5);
    EXPECT_EQ(media.Status().Code(), 0);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"next.png"});
}

// Where no media folder can be made beside the file, the private one takes the media; where that
// cannot be made either, the content is skipped, and the read is not failed for it.
TEST(FieldFileMedia, WithoutAnyMediaFolderContentIsSkipped)
{
    for (bool temporaryUsable : {true, false})
    {
        SCOPED_TRACE(temporaryUsable);
        ScratchFolder scratch;
        scratch.Write("Scene.fbm", "not a folder");
        const TempFolderOverride temporary(temporaryUsable ? scratch.Path()
                                                                : scratch / "missing");
        MediaFile media(scratch, {"payload"});
        SkippedMediaLog log;
        const std::string folder = media.File().MediaFolder(true, nullptr).ConstChars();
        const std::string written = media.Extract(0, "image.png");
        if (temporaryUsable)
        {
            EXPECT_EQ(folder.find(scratch / "kestrova-media-"), 0u) << folder;
            EXPECT_EQ(written, folder + "image.png");
            EXPECT_EQ(log.Notes(), std::vector<std::string>{});
        }
        else
        {
            EXPECT_EQ(folder, "");
            EXPECT_EQ(written, "");
            EXPECT_EQ(log.Notes(),
                      std::vector<std::string>{"The embedded file named \"image.png\" was not "
                                               "written: no folder for embedded media could be "
                                               "made."});
            EXPECT_FALSE(std::filesystem::exists(scratch / "missing"));
        }
        EXPECT_EQ(media.Status().Code(), 0);
        EXPECT_EQ(ReadWholeFile(scratch / "Scene.fbm"), "not a folder");
    }
}

// A media folder that the file made and nothing was written into goes when the file closes; one
// that was there before stays.
TEST(FieldFileMedia, AMediaFolderMadeAndLeftEmptyIsRemovedOnClose)
{
    for (bool wasThere : {false, true})
    {
        SCOPED_TRACE(wasThere);
        ScratchFolder scratch;
        if (wasThere)
            std::filesystem::create_directory(scratch / "Scene.fbm");
        MediaFile media(scratch, {std::string(4096, 'b')});
        {
            const FileSizeLimit limit(1024);
            ASSERT_TRUE(limit.IsSet());
            EXPECT_EQ(media.Extract(0, "large.png"), "");
        }
        EXPECT_TRUE(std::filesystem::is_empty(scratch / "Scene.fbm"));
        media.File().CloseFile();
        EXPECT_EQ(std::filesystem::exists(scratch / "Scene.fbm"), wasThere);
    }
}
