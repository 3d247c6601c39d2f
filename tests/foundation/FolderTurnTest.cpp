// Turns on a folder: one process holds a folder's turn at a time, whoever else locks the folder,
// and a holder that dies, killed or not, gives it up.
#include "foundation/FolderTurn.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kit;
namespace fs = std::filesystem;

namespace
{
constexpr std::chrono::milliseconds kAtOnce{0};

class Folder
{
public:
    explicit Folder(const std::string& path)
        : fd_(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~Folder() { close(fd_); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// A process that takes the folder's turn and then waits to be killed.
pid_t HoldTurnInChild(const Folder& folder)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0)
    {
        FolderTurn turn;
        const char taken = turn.Take(folder.Get(), kAtOnce) ? 'y' : 'n';
        [[maybe_unused]] const ssize_t written = write(ready[1], &taken, 1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char taken = 'n';
    [[maybe_unused]] const ssize_t got = read(ready[0], &taken, 1);
    close(ready[0]);
    return taken == 'y' ? child : -1;
}
} // namespace

TEST(FolderTurn, OneHolderAtATimeAndTheTurnGoesWithIt)
{
    ScratchFolder scratch;
    fs::create_directories(scratch / "a");
    fs::create_directories(scratch / "b");
    const Folder a(scratch / "a");
    const Folder b(scratch / "b");
    FolderTurn first;
    ASSERT_TRUE(first.Take(a.Get(), kAtOnce));
    EXPECT_TRUE(first.Held());
    FolderTurn second;
    EXPECT_FALSE(second.Take(a.Get(), kAtOnce));
    EXPECT_FALSE(second.Held());
    // Another spelling of the same folder is the same turn; another folder is another turn.
    const Folder again(scratch.Path() + "/./a/");
    EXPECT_FALSE(second.Take(again.Get(), kAtOnce));
    FolderTurn other;
    EXPECT_TRUE(other.Take(b.Get(), kAtOnce));
    first.Release();
    EXPECT_TRUE(second.Take(a.Get(), kAtOnce));
    EXPECT_FALSE(FolderTurn().Take(-1, kAtOnce));
}

// Whoever else locks the folder (a caller's `flock` on it) does not hold its turn.
TEST(FolderTurn, ALockOnTheFolderIsNoTurn)
{
    ScratchFolder scratch;
    const Folder folder(scratch.Path());
    const Folder locked(scratch.Path());
    ASSERT_EQ(flock(locked.Get(), LOCK_EX), 0);
    FolderTurn turn;
    EXPECT_TRUE(turn.Take(folder.Get(), kAtOnce));
}

// A waiter is told once that it waits; a holder killed outright gives the turn up.
TEST(FolderTurn, AKilledHolderGivesTheTurnUp)
{
    ScratchFolder scratch;
    const Folder folder(scratch.Path());
    const pid_t holder = HoldTurnInChild(folder);
    ASSERT_GT(holder, 0);
    FolderTurn turn;
    int told = 0;
    EXPECT_FALSE(turn.Take(folder.Get(), FolderTurn::kPatience + std::chrono::milliseconds(200),
                           [&] { ++told; }));
    EXPECT_EQ(told, 1);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(turn.Take(folder.Get(), kAtOnce));
}
