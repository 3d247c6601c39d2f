/*
 * Loops symlink_status and remove_all until the path is gone or the deadline passes, since files
 * written during a pass can make that pass fail.
 */
#include "foundation/FolderRemoval.h"

#include <filesystem>
#include <system_error>

namespace kit
{

bool RemoveFolderUntilGone(const std::string& path)
{
    namespace fs = std::filesystem;
    const auto deadline = std::chrono::steady_clock::now() + kFolderRemovalTime;
    for (;;)
    {
        std::error_code error;
        // symlink_status looks at a link itself, not its target.
        const bool there = fs::exists(fs::symlink_status(path, error));
        if (!there)
            return true;
        fs::remove_all(path, error);
        if (!error)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
    }
}

} // namespace kit
