/*
 * Exercises the engine's FileSystem, File and process helpers against real folders on disk. Each
 * FileSystemTest gets its own folder, named from gtest's temp directory, the test name and the
 * process id; the folder is wiped, created before the test and removed recursively afterwards.
 * Tests build awkward cases with POSIX calls (symlink, mkfifo, open, fork, /dev/full). They then
 * check the outcome through std::ifstream and std::filesystem, which do not depend on the code
 * under test. The ErrorExit test uses death tests and a forked child to see exactly what reaches
 * standard error and standard output before the process ends.
 */
#include "engine/FileSystem.h"
#include "engine/Context.h"
#include "engine/File.h"
#include "engine/ProcessUtils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Urho3D;

namespace
{

// Writes the text byte for byte through a temporary stream. The temporary is flushed and closed at
// the end of the statement, so a read right after sees the whole text.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file leaves the stream failed and the iterator range empty, so the result is an
    // empty string rather than an error.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

class FileSystemTest : public ::testing::Test
{
protected:
    FileSystemTest()
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps runs of the same test in separate processes from sharing, and
        // deleting, one folder.
        root_ = ::testing::TempDir() + "fs_" + info->name() + "_" + std::to_string(getpid());
        // Clears anything a killed earlier run with the same name left behind, so CreateDir and
        // every later check start from an empty folder.
        fs_->RemoveDir(root_, true);
        // EXPECT rather than ASSERT because gtest's fatal assertions cannot be used in a
        // constructor.
        EXPECT_TRUE(fs_->CreateDir(root_));
    }
    // Recursive removal runs even when the test failed halfway, so no folder is left for a later
    // run.
    ~FileSystemTest() override { fs_->RemoveDir(root_, true); }

    SharedPtr<Context> context_{new Context()};
    SharedPtr<FileSystem> fs_{new FileSystem(context_)};
    std::string root_;
};

TEST_F(FileSystemTest, CreateDirMakesParentsAndExistenceChecksTellKinds)
{
    const std::string deep = root_ + "/a/b/c/";
    // One call creates all three missing levels, and the trailing slash is accepted.
    EXPECT_TRUE(fs_->CreateDir(deep));
    // Creating a folder that already exists counts as success, not as an error.
    EXPECT_TRUE(fs_->CreateDir(deep)); // already there
    EXPECT_TRUE(fs_->DirExists(deep));
    WriteText(root_ + "/a/file.txt", "x");
    EXPECT_TRUE(fs_->FileExists(root_ + "/a/file.txt"));
    // The two existence checks tell kinds apart: a file is not a directory, and a directory is not
    // a file.
    EXPECT_FALSE(fs_->DirExists(root_ + "/a/file.txt"));
    EXPECT_FALSE(fs_->FileExists(root_ + "/a"));
    // A path through an existing file can never be created, nor can a directory over the file
    // itself.
    EXPECT_FALSE(fs_->CreateDir(root_ + "/a/file.txt/sub"));
    EXPECT_FALSE(fs_->CreateDir(root_ + "/a/file.txt"));
    // Names are what they are: a blank or a backslash is part of one.
    EXPECT_TRUE(fs_->CreateDir(root_ + "/ b\\c /d//"));
    // Checked through std::filesystem: the doubled slash collapses, while the blank and the
    // backslash stay part of the name.
    EXPECT_TRUE(std::filesystem::is_directory(root_ + "/ b\\c /d"));
    EXPECT_TRUE(fs_->DirExists(root_ + "/ b\\c /"));
    // Proves the backslash was not treated as a separator that would have made b and c.
    EXPECT_FALSE(fs_->DirExists(root_ + "/b/c"));
    EXPECT_TRUE(fs_->RemoveDir(root_ + "/ b\\c ", true));
}

TEST_F(FileSystemTest, RemoveDirNeverFollowsLinksOutOfTheFolder)
{
    const std::string outside = root_ + "/outside";
    ASSERT_TRUE(fs_->CreateDir(outside + "/keep"));
    WriteText(outside + "/precious.txt", "data");
    const std::string target = root_ + "/res";
    ASSERT_TRUE(fs_->CreateDir(target + "/Models/deeper"));
    WriteText(target + "/Models/deeper/m.mdl", "m");
    WriteText(target + "/stale.png", "p");
    // The link sits two levels down and points at a folder outside the target; a remover that
    // followed it would empty that folder.
    ASSERT_EQ(symlink(outside.c_str(), (target + "/Models/dirlink").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/precious.txt").c_str(), (target + "/filelink").c_str()), 0);

    // Without the recursive flag a non-empty folder is refused and left as it is.
    EXPECT_FALSE(fs_->RemoveDir(target, false)); // not empty
    EXPECT_TRUE(fs_->RemoveDir(target, true));
    EXPECT_FALSE(fs_->DirExists(target));
    // The file behind both links still holds its text, so only the links themselves were removed.
    EXPECT_EQ(ReadText(outside + "/precious.txt"), "data");
    EXPECT_TRUE(fs_->DirExists(outside + "/keep"));

    // A folder path that is itself a link loses only the link.
    const std::string linked = root_ + "/linked";
    ASSERT_EQ(symlink(outside.c_str(), linked.c_str()), 0);
    // Removing a path that is itself a link to a directory removes just the link and leaves the
    // folder it points to.
    EXPECT_TRUE(fs_->RemoveDir(linked, true));
    EXPECT_EQ(ReadText(outside + "/precious.txt"), "data");
    // A missing path fails, and a regular file is not accepted as a folder to remove.
    EXPECT_FALSE(fs_->RemoveDir(root_ + "/missing", true));
    EXPECT_FALSE(fs_->RemoveDir(outside + "/precious.txt", true));
}

// A link moves as the link; a directory replaces only an empty one.
TEST_F(FileSystemTest, RenameMovesEntriesAndReplacesOnlyFilesAndEmptyDirectories)
{
    const std::string outside = root_ + "/outside";
    ASSERT_TRUE(fs_->CreateDir(outside));
    WriteText(outside + "/precious.txt", "data");
    ASSERT_EQ(symlink(outside.c_str(), (root_ + "/link").c_str()), 0);
    // Renaming a link moves the link itself; reading through the new name still reaches the
    // outside file.
    EXPECT_TRUE(fs_->Rename(root_ + "/link", root_ + "/moved"));
    EXPECT_EQ(ReadText(root_ + "/moved/precious.txt"), "data");
    EXPECT_TRUE(std::filesystem::is_symlink(root_ + "/moved"));

    ASSERT_TRUE(fs_->CreateDir(root_ + "/new/Models"));
    ASSERT_TRUE(fs_->CreateDir(root_ + "/empty"));
    // A directory may replace an existing directory only when that one is empty; here empty is
    // replaced and keeps the moved Models folder.
    EXPECT_TRUE(fs_->Rename(root_ + "/new", root_ + "/empty"));
    EXPECT_TRUE(fs_->DirExists(root_ + "/empty/Models"));
    // Fails because outside still holds precious.txt, so a non-empty target is never replaced.
    EXPECT_FALSE(fs_->Rename(root_ + "/empty", outside));
    WriteText(root_ + "/scene.tmp", "new");
    // A file replaces an existing file outright, which is how a temporary file can be swapped over
    // its final name.
    EXPECT_TRUE(fs_->Rename(root_ + "/scene.tmp", outside + "/precious.txt"));
    EXPECT_EQ(ReadText(outside + "/precious.txt"), "new");
    EXPECT_FALSE(fs_->Rename(root_ + "/missing", root_ + "/elsewhere"));
    // An empty source name fails like a missing one.
    EXPECT_FALSE(fs_->Rename("", root_ + "/elsewhere"));
}

TEST_F(FileSystemTest, FileReadsRegularFilesOnly)
{
    WriteText(root_ + "/a.txt", "hello");
    File file(context_, root_ + "/a.txt");
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetSize(), 5u);
    char buffer[16] = {};
    // Asks for 16 bytes but gets the 5 that exist, after which the file reports end of file.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u);
    EXPECT_TRUE(file.IsEof());
    // A directory cannot be opened as a file.
    EXPECT_FALSE(file.Open(root_));
    const std::string fifo = root_ + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO must be refused. A blocking open of one for reading would wait for a writer, so this
    // call also has to return for the test to end.
    EXPECT_FALSE(file.Open(fifo));
    EXPECT_FALSE(file.Open(root_ + "/missing"));
    // Opening for writing creates no missing parent folders.
    EXPECT_FALSE(file.Open(root_ + "/no/dir/out", FILE_WRITE));
}

TEST_F(FileSystemTest, ProgramDirEndsWithSlash)
{
    const String dir = fs_->GetProgramDir();
    ASSERT_FALSE(dir.empty());
    // The trailing slash lets callers append a name directly, as MaterialTest does with "Data".
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(fs_->DirExists(dir));
}

TEST(ProcessUtilsTest, ErrorExitWritesLineToStandardErrorThenExits)
{
    // The regex is anchored at both ends, so standard error must hold the message and one newline
    // and nothing else.
    EXPECT_EXIT(ErrorExit("Failed to open input file x.fbx", 1), ::testing::ExitedWithCode(1),
                "^Failed to open input file x.fbx\n$");
    // An empty message writes nothing at all, not even a newline.
    EXPECT_EXIT(ErrorExit("", 3), ::testing::ExitedWithCode(3), "^$");
    // Buffered standard output is written before the end.
    const std::string captured = ::testing::TempDir() + "error_exit_" + std::to_string(getpid());
    // Without this flush, output still buffered in the parent would be copied into the child at
    // fork and written a second time.
    std::fflush(stdout); // the child writes only its own line
    const pid_t child = fork();
    if (child == 0)
    {
        // If the redirect fails, _Exit ends the child at once without running gtest or atexit
        // handlers. Its status 9 then cannot be mistaken for the expected 2.
        if (!std::freopen(captured.c_str(), "w", stdout))
            std::_Exit(9);
        // Standard output now goes to a file, so this line stays buffered. It reaches the file
        // only if ErrorExit flushes before ending the process.
        PrintLine("Can't find texture: 'a.png'");
        ErrorExit("", 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WIFEXITED rules out death by a signal; the raw status is printed if the check fails.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_EQ(ReadText(captured), "Can't find texture: 'a.png'\n");
    std::remove(captured.c_str());
    ::testing::internal::CaptureStdout();
    PrintLine("Can't find texture: 'a.png'");
    // PrintLine adds exactly one newline to its text.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Can't find texture: 'a.png'\n");
}

TEST_F(FileSystemTest, CloseReportsBytesThatCouldNotBeWritten)
{
    // /dev/full can be opened for writing, but every write to it fails with ENOSPC.
    File full(context_, "/dev/full", FILE_WRITE);
    ASSERT_TRUE(full.IsOpen());
    const char byte = 'x';
    EXPECT_EQ(full.Write(&byte, 1), 1u); // buffered: the loss shows only when flushed
    // Close returns false because flushing the buffered byte fails, so a caller that checks Close
    // learns the data was lost.
    EXPECT_FALSE(full.Close());

    File out(context_, root_ + "/ok.bin", FILE_WRITE);
    ASSERT_TRUE(out.IsOpen());
    EXPECT_EQ(out.Write(&byte, 1), 1u);
    // On a normal file the same byte flushes, and Close reports success.
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(ReadText(root_ + "/ok.bin"), "x");
}

// A file opened in a directory held open lands there by its name alone, even once the path that
// directory was opened by names another one; its bytes come out in the order written, whatever
// mix of small (gathered) and large (passed straight on) writes made them.
TEST_F(FileSystemTest, FileOpenedInADirectoryKeepsWritesInOrder)
{
    ASSERT_TRUE(fs_->CreateDir(root_ + "/held"));
    const int directory = open((root_ + "/held").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    // After the rename the held descriptor refers to moved, while the path held is recreated as a
    // fresh, empty folder.
    ASSERT_TRUE(fs_->Rename(root_ + "/held", root_ + "/moved"));
    ASSERT_TRUE(fs_->CreateDir(root_ + "/held"));

    std::string expected;
    File file(context_);
    // The file is created relative to the descriptor, so it must land in moved and not in the new
    // held.
    ASSERT_TRUE(file.OpenInDirectory(directory, "out.bin", FILE_WRITE));
    // Each part is filled with a letter chosen from the running length modulo 26, so neighbouring
    // parts differ. For example: 3 bytes of a, then 20000 of d, then 5 of j (20003 % 26 = 9). Any
    // reordering or dropped part would change the bytes.
    for (const std::size_t size : {3u, 20000u, 5u, 8000u, 8192u, 1u, 70000u, 2u})
    {
        const std::string part(size, char('a' + expected.size() % 26));
        EXPECT_EQ(file.Write(part.data(), part.size()), size);
        expected += part;
        // The position counts every byte accepted so far, including bytes still held in a buffer.
        EXPECT_EQ(file.GetPosition(), expected.size());
    }
    EXPECT_TRUE(file.Close());
    // The directory descriptor is closed only after the file has been closed.
    close(directory);
    EXPECT_EQ(ReadText(root_ + "/moved/out.bin"), expected);
    EXPECT_FALSE(fs_->FileExists(root_ + "/held/out.bin"));

    // Read back the same way; a name that leaves nothing to open fails with the reason.
    const int moved = open((root_ + "/moved").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(moved, 0);
    ASSERT_TRUE(file.OpenInDirectory(moved, "out.bin"));
    EXPECT_EQ(file.GetSize(), expected.size());
    EXPECT_FALSE(file.OpenInDirectory(moved, "missing.bin"));
    // A failed open leaves errno's reason readable through GetError. A missing intermediate folder
    // also gives ENOENT, because write mode creates no parents.
    EXPECT_EQ(file.GetError(), ENOENT);
    EXPECT_FALSE(file.OpenInDirectory(moved, "no/dir/out", FILE_WRITE));
    EXPECT_EQ(file.GetError(), ENOENT);
    close(moved);
}
