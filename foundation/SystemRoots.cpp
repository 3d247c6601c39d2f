#include "foundation/SystemRoots.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace kit
{

namespace
{
constexpr std::string_view kSystemRoots[] = {"/proc", "/sys", "/dev"};

// The path with every link resolved, or false when it leads nowhere.
bool Resolved(const std::string& path, std::string& resolved)
{
    char buffer[PATH_MAX];
    if (path.empty() || !realpath(path.c_str(), buffer))
        return false;
    resolved = buffer;
    return true;
}
} // namespace

std::span<const std::string_view> SystemRoots()
{
    return kSystemRoots;
}

bool LiesInSystemRoot(std::string_view resolved, std::span<const std::string_view> roots)
{
    return std::any_of(roots.begin(), roots.end(),
                       [&](std::string_view root)
                       {
                           return resolved.substr(0, root.size()) == root &&
                                  (resolved.size() == root.size() || resolved[root.size()] == '/');
                       });
}

bool MayMakeFolderBeside(const char* path, std::span<const std::string_view> roots)
{
    struct stat info;
    if (!path || stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const std::string given = path;
    const std::size_t slash = given.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : given.substr(0, slash == 0 ? 1 : slash);
    std::string file;
    std::string resolvedFolder;
    return Resolved(given, file) && Resolved(folder, resolvedFolder) &&
           !LiesInSystemRoot(file, roots) && !LiesInSystemRoot(resolvedFolder, roots);
}

} // namespace kit
