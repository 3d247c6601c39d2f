// What a file is at one moment, as far as a change to it shows: which file it is (device and
// inode), its size, and when its bytes and its inode last changed, to the nanosecond. A file
// written, cut, extended or put in another's place between two looks gives two different
// stamps, however quickly it was done, as long as the file system's clock moved between the
// first look and the change (the system gives a change made right after a look a later time).
#pragma once

#include <cstdint>
#include <optional>

struct stat;

namespace kit
{

struct FileStamp
{
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    int64_t changedSeconds = 0;
    int64_t changedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;

    static FileStamp Of(const struct stat& info);
    // The file an open descriptor reads; none when it cannot be asked.
    static std::optional<FileStamp> OfDescriptor(int descriptor);
    // The file the system path leads to now, links followed; none when it leads nowhere.
    static std::optional<FileStamp> OfPath(const char* path);
};

} // namespace kit
