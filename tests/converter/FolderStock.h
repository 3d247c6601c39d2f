#pragma once
// Takes stock of a folder's tree, to tell what a run changed, and finds the staging folders a
// run left behind.

#include "support/FileContents.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace converter_test
{

// Every entry below the folder (links not followed) with what it is: "dir", the link's
// target, a hash of a regular file's bytes (the size and time of change of one over 1 MiB),
// or the kind and inode of a device, pipe or socket (which is never opened). Entries below the
// skipped folder (relative to the folder) are left out, that folder itself not.
inline std::map<std::string, std::string> StockOf(const std::string& folder,
                                                  const std::string& skipped = "")
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> stock;
    for (auto entry = fs::recursive_directory_iterator(folder);
         entry != fs::recursive_directory_iterator(); ++entry)
    {
        const std::string name = entry->path().lexically_relative(folder).string();
        struct stat info;
        lstat(entry->path().c_str(), &info);
        std::string& kind = stock[name];
        if (S_ISLNK(info.st_mode))
            kind = "link to " + fs::read_symlink(entry->path()).string();
        else if (S_ISDIR(info.st_mode))
        {
            kind = "dir";
            if (name == skipped)
                entry.disable_recursion_pending();
        }
        else if (S_ISREG(info.st_mode) && info.st_size > (1 << 20))
            // Large (sparse) files are told by size and time of change, not read.
            kind = "file of " + std::to_string(info.st_size) + " bytes changed at " +
                   std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
        else if (S_ISREG(info.st_mode))
            kind = "file " +
                   std::to_string(std::hash<std::string>()(kit_test::FileContents(entry->path())));
        else
            kind = "special " + std::to_string(info.st_mode & S_IFMT) + " inode " +
                   std::to_string(info.st_ino);
    }
    return stock;
}

// The hidden staging folders in the folder (".<name>_Data.<16 hex digits>").
inline std::vector<std::string> StagingFoldersIn(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        if (name.size() > 17 && name[0] == '.' && name[name.size() - 17] == '.' &&
            name.find("_Data.") != std::string::npos)
            found.push_back(name);
    }
    return found;
}

} // namespace converter_test
