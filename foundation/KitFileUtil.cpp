/*
 * Filesystem helpers that take kit paths, turn them into system paths with KitPath::SystemPath,
 * and call the POSIX or C library function. Each helper reports a failure of either step as false,
 * 0 or null. The status queries share one stat wrapper, so a missing path reads as size 0, time 0
 * or not read-only.
 */
#include "foundation/KitFileUtil.h"

#include "foundation/KitMemory.h"
#include "foundation/KitPath.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace kit::KitFileUtil
{

namespace
{
// Copies pass through a 1 MiB heap chunk.
constexpr size_t kCopyChunk = 1048576;

bool Stat(const char* path, FileStatus& status)
{
    std::string system;
    return KitPath::SystemPath(path, system) && ::stat(system.c_str(), &status) == 0;
}
} // namespace

bool PathExists(const char* path)
{
    FileStatus status;
    return Stat(path, status);
}

bool DeleteFile(const char* path)
{
    std::string system;
    return KitPath::SystemPath(path, system) && ::unlink(system.c_str()) == 0;
}

bool RenameFile(const char* oldPath, const char* newPath)
{
    std::string from;
    std::string to;
    return KitPath::SystemPath(oldPath, from) && KitPath::SystemPath(newPath, to) &&
           std::rename(from.c_str(), to.c_str()) == 0;
}

bool DuplicateFile(const char* destination, const char* source)
{
    std::string from;
    std::string to;
    if (!PathExists(source) || !KitPath::SystemPath(source, from) ||
        !KitPath::SystemPath(destination, to))
        return false;
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in)
        return false;
    // "wb" creates or empties the destination before any byte is copied.
    FILE* out = std::fopen(to.c_str(), "wb");
    if (!out)
    {
        std::fclose(in);
        return false;
    }
    bool copied = false;
    // If the chunk cannot be allocated, the result stays false and the destination has already
    // been created empty.
    if (void* chunk = KitMalloc(kCopyChunk))
    {
        for (;;)
        {
            size_t read = std::fread(chunk, 1, kCopyChunk, in);
            if (read == 0)
            {
                // The end of the source, or a read error: only the first is a copy.
                copied = !std::ferror(in);
                break;
            }
            if (std::fwrite(chunk, 1, read, out) != read)
                break;
        }
        KitFree(chunk);
    }
    std::fclose(in);
    // Buffered bytes reach the file at the close: a failed close is a failed write.
    if (std::fclose(out) != 0)
        copied = false;
    return copied;
}

int64_t FileByteSize(const char* path)
{
    FileStatus status;
    return Stat(path, status) ? static_cast<int64_t>(status.st_size) : 0;
}

bool IsReadOnly(const char* path)
{
    FileStatus status;
    // Only the owner's write bit is tested: a file that only its group or others may write still
    // counts as read-only.
    return Stat(path, status) && (status.st_mode & S_IWUSR) == 0;
}

uint32_t ModificationSeconds(const char* path)
{
    FileStatus status;
    // The modification time is cut to 32 bits of seconds.
    return Stat(path, status) ? static_cast<uint32_t>(status.st_mtime) : 0;
}

bool TouchModified(const char* path, int32_t time)
{
    FileTimes times;
    times.access = time;
    times.modification = time;
    // Both times get the same value, and the path is made absolute first.
    return SetFileTimes(KitPath::Absolutize(path), times);
}

bool StatPath(FileStatus& status, const char* path)
{
    return Stat(path, status);
}

bool SetFileTimes(const char* path, const FileTimes& times)
{
    std::string system;
    if (!KitPath::SystemPath(path, system))
        return false;
    // The array is zeroed so the nanosecond fields are 0 and the file gets whole seconds; flags 0
    // makes utimensat follow a symbolic link.
    timespec stamps[2] = {};
    stamps[0].tv_sec = static_cast<time_t>(times.access);
    stamps[1].tv_sec = static_cast<time_t>(times.modification);
    return ::utimensat(AT_FDCWD, system.c_str(), stamps, 0) == 0;
}

FILE* CreateTempFile(const char* folder, const char* prefix, KitString& name)
{
    name = KitString();
    KitString base = folder && *folder ? KitString(folder) : KitPath::TempFolder();
    std::string system;
    if (!KitPath::SystemPath(base, system))
        return nullptr;
    if (system.back() != '/')
        system += '/';
    system += prefix ? prefix : "";
    // mkstemp replaces the six X characters in place, so system holds the created file's name
    // afterwards: a prefix "scene" in /tmp gives a name such as /tmp/sceneAb12Cd.
    system += "XXXXXX";
    // mkstemp creates the file exclusively with mode 0600: no other process can slip in
    // between choosing the name and opening it.
    int descriptor = ::mkstemp(system.data());
    if (descriptor < 0)
        return nullptr;
    FILE* stream = ::fdopen(descriptor, "w+b");
    // When fdopen fails, the descriptor is closed and the new empty file removed, so no stray file
    // remains.
    if (!stream)
    {
        ::close(descriptor);
        ::unlink(system.c_str());
        return nullptr;
    }
    name = system.c_str();
    return stream;
}

} // namespace kit::KitFileUtil
