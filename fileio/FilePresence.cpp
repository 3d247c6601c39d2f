#include "fileio/FilePresence.h"

#include "foundation/KitPath.h"

#include <sys/stat.h>

namespace kit
{

bool FilePresence::Exists(const char* path)
{
    std::string& system = systemPath_;
    if (!path || !KitPath::SystemPath(path, system))
        return false;
    const size_t slash = system.rfind('/');
    // A name directly in the working folder or the root has no folder worth remembering.
    const std::string_view folder = slash == std::string::npos || slash == 0
                                        ? std::string_view()
                                        : std::string_view(system).substr(0, slash);
    if (!folder.empty() && missingFolders_.find(folder) != missingFolders_.end())
        return false;
    struct stat status;
    if (::stat(system.c_str(), &status) == 0)
        return true;
    // Finding the path goes through its folder: when the folder cannot be found, no name in it
    // can. Each folder is looked at once.
    if (!folder.empty() && foundFolders_.find(folder) == foundFolders_.end())
    {
        std::string copy(folder);
        if (::stat(copy.c_str(), &status) == 0)
            foundFolders_.insert(std::move(copy));
        else
            missingFolders_.insert(std::move(copy));
    }
    return false;
}

} // namespace kit
