/*
 * Takes the device, inode, size, and the modification and status-change times (seconds and
 * nanoseconds) from stat data for an open descriptor or a path. A failed stat, or a null path,
 * gives no stamp.
 */
#include "foundation/FileStamp.h"

#include <sys/stat.h>

namespace kit
{

FileStamp FileStamp::Of(const struct stat& info)
{
    return {uint64_t(info.st_dev),         uint64_t(info.st_ino),
            int64_t(info.st_size),         int64_t(info.st_mtim.tv_sec),
            int64_t(info.st_mtim.tv_nsec), int64_t(info.st_ctim.tv_sec),
            int64_t(info.st_ctim.tv_nsec)};
}

std::optional<FileStamp> FileStamp::OfDescriptor(int descriptor)
{
    struct stat info;
    if (::fstat(descriptor, &info) != 0)
        return std::nullopt;
    return Of(info);
}

std::optional<FileStamp> FileStamp::OfPath(const char* path)
{
    struct stat info;
    if (!path || ::stat(path, &info) != 0)
        return std::nullopt;
    return Of(info);
}

} // namespace kit
