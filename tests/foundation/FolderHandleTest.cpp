// Files made through an opened folder: the folder is a real one, and a file there is replaced by
// a new one renamed over it, never written into or through, unless it holds the same bytes; the
// temporary files go however their process ends.
#include "foundation/FolderHandle.h"
#include "foundation/ReplacingFile.h"

#include "ScratchFolder.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace kit;
namespace fs = std::filesystem;

namespace
{
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ino_t InodeOf(const std::string& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The names in a folder, sorted, as one text.
std::string Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& name : names)
        out += name + " ";
    return out;
}

bool WriteReplacing(const FolderHandle& folder, const char* name, const std::string& content)
{
    ReplacingFile file(folder, name);
    return file.Begin() && file.Write(content.data(), content.size()) && file.Commit();
}
} // namespace

TEST(FolderHandle, OnlyARealFolderOpens)
{
    ScratchFolder scratch;
    fs::create_directories(scratch / "real");
    fs::create_directory_symlink(scratch / "real", scratch / "link");
    scratch.Write("file", "x");
    FolderHandle folder;
    EXPECT_TRUE(folder.Open((scratch / "real/").c_str()));
    // A trailing separator does not have the link followed after all.
    for (const char* name : {"link", "link/", "file", "missing"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(folder.Open((scratch / name).c_str()));
        EXPECT_FALSE(folder.IsOpen());
    }
    EXPECT_FALSE(folder.Open("C:/drive/names/reach/nothing"));
}

TEST(FolderHandle, NamesAreLookedUpWithoutFollowingLinks)
{
    ScratchFolder scratch;
    scratch.Write("file", "x");
    fs::create_directories(scratch / "folder");
    fs::create_symlink(scratch / "file", scratch / "link");
    fs::create_directory_symlink(scratch / "folder", scratch / "folder-link");
    FolderHandle folder;
    ASSERT_TRUE(folder.Open(scratch.Path().c_str()));
    EXPECT_EQ(folder.KindOf("file"), FolderHandle::EntryKind::File);
    EXPECT_EQ(folder.KindOf("link"), FolderHandle::EntryKind::Link);
    EXPECT_EQ(folder.KindOf("folder"), FolderHandle::EntryKind::Other);
    EXPECT_EQ(folder.KindOf("missing"), FolderHandle::EntryKind::Missing);

    // Subfolders are made when missing and taken only when they are real folders.
    FolderHandle subfolder;
    EXPECT_TRUE(folder.OpenSubfolder("new", subfolder));
    EXPECT_TRUE(fs::is_directory(scratch / "new"));
    EXPECT_TRUE(folder.OpenSubfolder("folder", subfolder));
    EXPECT_FALSE(folder.OpenSubfolder("folder-link", subfolder));
    EXPECT_FALSE(folder.OpenSubfolder("file", subfolder));
    EXPECT_FALSE(FolderHandle().OpenSubfolder("new", subfolder));
}

TEST(FolderHandle, FilesAreMadeInTheFolderOpenedWhateverItsPathBecomes)
{
    ScratchFolder scratch;
    fs::create_directories(scratch / "media");
    fs::create_directories(scratch / "elsewhere");
    FolderHandle folder;
    ASSERT_TRUE(folder.Open((scratch / "media").c_str()));
    fs::rename(scratch / "media", scratch / "moved");
    fs::create_directory_symlink(scratch / "elsewhere", scratch / "media");
    ASSERT_TRUE(WriteReplacing(folder, "a.png", "image"));
    EXPECT_EQ(ReadAll(scratch / "moved/a.png"), "image");
    EXPECT_EQ(Listing(scratch / "elsewhere"), "");
}

// A folder "media" of a scratch folder, opened.
class ReplacingFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(scratch / "media");
        ASSERT_TRUE(folder.Open((scratch / "media").c_str()));
    }

    ScratchFolder scratch;
    FolderHandle folder;
};

TEST_F(ReplacingFileTest, AFileThereIsReplacedNeverWrittenInto)
{
    scratch.Write("media/old.png", "old content");
    // Another name of the same file, outside the folder.
    fs::create_hard_link(scratch / "media/old.png", scratch / "other-name");
    const ino_t before = InodeOf(scratch / "media/old.png");

    ASSERT_TRUE(WriteReplacing(folder, "old.png", "new content"));
    EXPECT_EQ(ReadAll(scratch / "media/old.png"), "new content");
    EXPECT_NE(InodeOf(scratch / "media/old.png"), before);
    EXPECT_EQ(ReadAll(scratch / "other-name"), "old content");
    EXPECT_EQ(Listing(scratch / "media"), "old.png ");
}

TEST_F(ReplacingFileTest, ALinkThereIsReplacedNotFollowed)
{
    scratch.Write("victim", "untouched");
    fs::create_symlink(scratch / "victim", scratch / "media/a.png");
    ASSERT_TRUE(WriteReplacing(folder, "a.png", "image"));
    EXPECT_FALSE(fs::is_symlink(scratch / "media/a.png"));
    EXPECT_EQ(ReadAll(scratch / "media/a.png"), "image");
    EXPECT_EQ(ReadAll(scratch / "victim"), "untouched");
}

TEST_F(ReplacingFileTest, AFileNotCommittedLeavesNothingBehind)
{
    fs::create_directories(scratch / "media/taken.png");
    scratch.Write("media/kept.png", "kept");
    {
        ReplacingFile file(folder, "kept.png");
        ASSERT_TRUE(file.Begin());
        ASSERT_TRUE(file.Write("partial", 7));
        // Begun again: the first temporary file goes.
        ASSERT_TRUE(file.Begin());
        ASSERT_TRUE(file.Write("partial", 7));
    }
    EXPECT_EQ(ReadAll(scratch / "media/kept.png"), "kept");
    // A folder under the name takes no file: the commit fails and cleans up.
    ReplacingFile file(folder, "taken.png");
    ASSERT_TRUE(file.Begin());
    EXPECT_FALSE(file.Commit());
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_EQ(Listing(scratch / "media"), "kept.png taken.png ");
    EXPECT_FALSE(ReplacingFile(FolderHandle(), "x").Begin());
}

// A file that cannot be written says why, as the system told it, and leaves nothing behind.
TEST_F(ReplacingFileTest, AFailureKeepsTheSystemsReason)
{
    {
        const std::string longName(NAME_MAX + 1, 'n');
        ReplacingFile named(folder, longName.c_str());
        ASSERT_TRUE(named.Begin());
        EXPECT_EQ(named.Error(), 0);
        ASSERT_TRUE(named.Write("abc", 3));
        EXPECT_FALSE(named.Commit());
        EXPECT_EQ(named.Error(), ENAMETOOLONG);

        ReplacingFile large(folder, "large.png");
        const kit_test::FileSizeLimit limit(2);
        ASSERT_TRUE(limit.IsSet());
        ASSERT_TRUE(large.Begin());
        EXPECT_FALSE(large.Write("abc", 3));
        EXPECT_EQ(large.Error(), EFBIG);

        ReplacingFile unopened(FolderHandle(), "x");
        EXPECT_FALSE(unopened.Begin());
        EXPECT_EQ(unopened.Error(), EBADF);
    }
    EXPECT_EQ(Listing(scratch / "media"), "");
}

// A file that already holds the very bytes is left as it is: a run writing the same file beside
// another never swaps it under the other. One with other bytes is replaced.
TEST_F(ReplacingFileTest, AFileThereWithTheSameBytesStays)
{
    scratch.Write("media/same.png", "image bytes");
    scratch.Write("media/other.png", "image byteZ");
    const ino_t same = InodeOf(scratch / "media/same.png");
    const ino_t other = InodeOf(scratch / "media/other.png");
    ASSERT_TRUE(WriteReplacing(folder, "same.png", "image bytes"));
    ASSERT_TRUE(WriteReplacing(folder, "other.png", "image bytes"));
    EXPECT_EQ(InodeOf(scratch / "media/same.png"), same);
    EXPECT_NE(InodeOf(scratch / "media/other.png"), other);
    EXPECT_EQ(ReadAll(scratch / "media/other.png"), "image bytes");
    EXPECT_EQ(Listing(scratch / "media"), "other.png same.png ");
}

// A temporary file that nobody holds was left by a process that was killed: it goes. One held
// by a living process, this one's own included, and names of any other form stay.
TEST_F(ReplacingFileTest, StaleTemporaryFilesGoAndLiveOnesStay)
{
    scratch.Write("media/.kestrova-4194304-0.part", "left by a killed run");
    scratch.Write("media/.kestrova-4194304-1.part", "held by a living run");
    for (const char* kept : {".kestrova-x-0.part", ".kestrova-1-2.partial", "a.part"})
        scratch.Write(std::string("media/") + kept, "not a temporary file");
    fs::create_directories(scratch / "media/.kestrova-4194304-2.part");
    const int held = open((scratch / "media/.kestrova-4194304-1.part").c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    ReplacingFile begun(folder, "begun.png");
    ASSERT_TRUE(begun.Begin());
    const std::string listed = Listing(scratch / "media");

    ReplacingFile::RemoveStale(folder);
    std::string expected = listed;
    expected.erase(expected.find(".kestrova-4194304-0.part "), 25);
    EXPECT_EQ(Listing(scratch / "media"), expected);
    close(held);
    ASSERT_TRUE(begun.Commit());
}

// A stop removes the temporary files of every file begun, and no file is begun after it. The
// stop keeps files from being made until the process ends: it runs in a process of its own.
TEST_F(ReplacingFileTest, AStopRemovesEveryTemporaryFile)
{
    EXPECT_EXIT(
        {
            ReplacingFile first(folder, "first.png");
            ReplacingFile second(folder, "second.png");
            const bool begun = first.Begin() && second.Begin() && first.Write("x", 1);
            ReplacingFile::RemoveAllForStop();
            std::_Exit(begun && Listing(scratch / "media").empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
