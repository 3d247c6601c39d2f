#include "foundation/FolderTurn.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace kit
{

namespace
{
// The first and the longest pause between tries: a turn is held for a few renames, so a short
// first pause finds it free; a held-up holder is not polled more than a few times a second.
constexpr std::chrono::milliseconds kFirstPause{1};
constexpr std::chrono::milliseconds kLongestPause{50};
} // namespace

FolderTurn::~FolderTurn()
{
    Release();
}

bool FolderTurn::Take(int folder, std::chrono::milliseconds limit,
                      const std::function<void()>& waiting)
{
    Release();
    struct stat info;
    if (folder < 0 || fstat(folder, &info) != 0)
        return false;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // Abstract: the name starts with a zero byte and lives in no folder.
    const int length = std::snprintf(
        address.sun_path + 1, sizeof address.sun_path - 1, "kestrova-turn-%llx-%llx",
        static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino));
    const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::size_t(length));

    const auto start = std::chrono::steady_clock::now();
    auto pause = kFirstPause;
    bool told = false;
    for (;;)
    {
        const int candidate = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (candidate < 0)
            return false;
        if (bind(candidate, reinterpret_cast<const sockaddr*>(&address), size) == 0)
        {
            socket_ = candidate;
            return true;
        }
        const int error = errno;
        close(candidate);
        if (error != EADDRINUSE)
            return false;
        const auto waited = std::chrono::steady_clock::now() - start;
        if (limit.count() >= 0 && waited >= limit)
            return false;
        if (!told && waiting && waited >= kPatience)
        {
            told = true;
            waiting();
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLongestPause);
    }
}

void FolderTurn::Release()
{
    if (socket_ >= 0)
        close(socket_);
    socket_ = -1;
}

} // namespace kit
