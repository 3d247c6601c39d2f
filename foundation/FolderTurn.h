// Runs of this program that change one folder at the same time take turns through it: a turn is
// an abstract socket name made of the folder's device and inode, which one process at a time can
// bind. The system gives it up when its holder ends, however it ends, and it leaves no file
// behind; a lock on the folder itself would also wait on any other program that locks it (a
// caller's `flock` on its output folder). Processes in different network namespaces do not see
// each other's turns; where the system offers no such names, callers go without.
#pragma once

#include <chrono>
#include <functional>

namespace kit
{

class FolderTurn
{
public:
    FolderTurn() = default;
    // Gives the turn up.
    ~FolderTurn();
    FolderTurn(const FolderTurn&) = delete;
    FolderTurn& operator=(const FolderTurn&) = delete;

    // How long a turn is waited for before `waiting` is told.
    static constexpr std::chrono::milliseconds kPatience{1000};

    // Waits for the turn on the open folder (a descriptor), giving up after `limit` (negative:
    // never). `waiting`, when given, is called once when the wait passes kPatience. True once
    // the turn is held; false when the wait was given up, or at once where the system offers no
    // turns. A thread must not wait for a turn its process already holds.
    bool Take(int folder, std::chrono::milliseconds limit,
              const std::function<void()>& waiting = nullptr);
    void Release();
    bool Held() const { return socket_ >= 0; }

private:
    int socket_ = -1;
};

} // namespace kit
