// Files made through an opened folder: the folder is a real one, and a file there is replaced by
// a new one renamed over it, never written into or through.
#include "foundation/FolderHandle.h"
#include "foundation/ReplacingFile.h"

#include "ScratchFolder.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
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
