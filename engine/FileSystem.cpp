#include "engine/FileSystem.h"

#include "engine/PathUtils.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Urho3D
{

namespace
{

// Deeper trees than this are not removed (each level holds one descriptor open).
constexpr unsigned maxRemoveDepth = 256;

// The path less its trailing "/" (the root keeps its one). Nothing else changes: on this
// platform "\" and blanks are part of file names.
String WithoutTrailingSlash(const String& pathName)
{
    String path = pathName;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Removes every entry below the open directory; links are unlinked, never entered.
bool RemoveContents(int dirFd, unsigned depth)
{
    if (depth > maxRemoveDepth)
        return false;
    const int listFd = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (listFd < 0)
        return false;
    DIR* dir = fdopendir(listFd);
    if (!dir)
    {
        close(listFd);
        return false;
    }
    // Names are gathered first: removing entries while reading the directory may skip some.
    StringVector names;
    while (const dirent* entry = readdir(dir))
    {
        const String name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);

    bool ok = true;
    for (const String& name : names)
    {
        struct stat info;
        if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            ok = false;
            continue;
        }
        if (S_ISDIR(info.st_mode))
        {
            const int childFd =
                openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0)
            {
                ok = false;
                continue;
            }
            ok &= RemoveContents(childFd, depth + 1);
            close(childFd);
            ok &= unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0;
        }
        else
            ok &= unlinkat(dirFd, name.c_str(), 0) == 0;
    }
    return ok;
}

} // namespace

bool FileSystem::DirExists(const String& pathName) const
{
    const String path = WithoutTrailingSlash(pathName);
    struct stat info;
    return stat(path.empty() ? "/" : path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileSystem::FileExists(const String& fileName) const
{
    struct stat info;
    return !fileName.empty() && stat(fileName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool FileSystem::CreateDir(const String& pathName)
{
    const String path = WithoutTrailingSlash(pathName);
    if (path.empty())
        return false;
    // Mostly the parent is there and one call does.
    if (mkdir(path.c_str(), 0777) == 0)
        return true;
    if (errno == ENOENT)
    {
        // Each prefix ending before a '/' is a parent to create first.
        for (std::size_t slash = path.find('/', 1); slash != String::npos;
             slash = path.find('/', slash + 1))
        {
            const String parent = path.substr(0, slash);
            if (mkdir(parent.c_str(), 0777) != 0 && errno != EEXIST)
                return false;
        }
        if (mkdir(path.c_str(), 0777) == 0)
            return true;
    }
    return errno == EEXIST && DirExists(path);
}

bool FileSystem::RemoveDir(const String& pathName, bool recursive)
{
    const String path = WithoutTrailingSlash(pathName);
    struct stat info;
    if (path.empty() || lstat(path.c_str(), &info) != 0)
        return false;
    if (S_ISLNK(info.st_mode))
        return unlink(path.c_str()) == 0;
    if (!S_ISDIR(info.st_mode))
        return false;
    if (recursive)
    {
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool emptied = RemoveContents(fd, 0);
        close(fd);
        if (!emptied)
            return false;
    }
    return rmdir(path.c_str()) == 0;
}

bool FileSystem::Rename(const String& srcFileName, const String& destFileName)
{
    return !srcFileName.empty() && !destFileName.empty() &&
           rename(srcFileName.c_str(), destFileName.c_str()) == 0;
}

String FileSystem::GetProgramDir() const
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return GetCurrentDir();
    return GetPath(String(path, static_cast<std::size_t>(length)));
}

String FileSystem::GetCurrentDir() const
{
    char path[PATH_MAX];
    if (!getcwd(path, sizeof path))
        return String();
    return AddTrailingSlash(path);
}

} // namespace Urho3D
