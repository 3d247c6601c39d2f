#include "foundation/SystemRoots.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kit
{

namespace
{
constexpr std::string_view kSystemRoots[] = {"/proc", "/sys", "/dev"};
// The links the system follows on one path before it gives up (ELOOP).
constexpr int kMaxLinkHops = 40;

// The root the path with no link left in it lies in or is; empty for none.
std::string_view RootOf(std::string_view resolved, std::span<const std::string_view> roots)
{
    const auto root = std::find_if(roots.begin(), roots.end(),
                                   [&](std::string_view candidate)
                                   {
                                       return resolved.substr(0, candidate.size()) == candidate &&
                                              (resolved.size() == candidate.size() ||
                                               resolved[candidate.size()] == '/');
                                   });
    return root == roots.end() ? std::string_view() : *root;
}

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
    return !RootOf(resolved, roots).empty();
}

std::string_view SystemRootOnTheWay(const std::string& path,
                                    std::span<const std::string_view> roots)
{
    if (path.empty())
        return {};
    // Where the walk stands, with no link in it; "" is the root folder.
    std::string place;
    if (path[0] != '/')
    {
        char folder[PATH_MAX];
        if (!getcwd(folder, sizeof folder))
            return {};
        place = folder;
        if (place == "/")
            place.clear();
        if (const std::string_view root = RootOf(place, roots); !root.empty())
            return root;
    }
    std::string rest = path;
    int hops = 0;
    for (std::size_t start = 0; start < rest.size();)
    {
        const std::size_t end = std::min(rest.find('/', start), rest.size());
        const std::string name = rest.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".")
            continue;
        if (name == "..")
        {
            // The place has no link in it: its parent is the one the system goes to.
            place.resize(std::min(place.rfind('/'), place.size()));
            continue;
        }
        const std::string next = place + "/" + name;
        if (const std::string_view root = RootOf(next, roots); !root.empty())
            return root;
        struct stat info;
        if (lstat(next.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        {
            // A missing name is made as a plain folder or file, so the walk goes on lexically.
            place = next;
            continue;
        }
        // Beyond the limit the system follows the link no further, so it leads nowhere.
        char target[PATH_MAX];
        const ssize_t length = readlink(next.c_str(), target, sizeof target);
        if (++hops > kMaxLinkHops || length <= 0 || std::size_t(length) >= sizeof target)
            return {};
        rest = std::string(target, std::size_t(length)) + "/" +
               (start < rest.size() ? rest.substr(start) : std::string());
        start = 0;
        if (target[0] == '/')
            place.clear();
    }
    return {};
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
