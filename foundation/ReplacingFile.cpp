#include "foundation/ReplacingFile.h"

#include "foundation/FolderHandle.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace kit
{

namespace
{
// Temporary names already taken (by another process, or left by one that died) are passed over;
// this many tries find a free one.
constexpr int kNameTries = 100;
std::atomic<unsigned> gNextTemporary{0};
} // namespace

ReplacingFile::ReplacingFile(const FolderHandle& folder, const char* name)
    : folder_(folder.Descriptor()), name_(name)
{
}

ReplacingFile::~ReplacingFile()
{
    Discard();
}

bool ReplacingFile::Begin()
{
    Discard();
    if (folder_ < 0)
    {
        error_ = EBADF;
        return false;
    }
    for (int attempt = 0; attempt < kNameTries; ++attempt)
    {
        std::snprintf(temporary_, sizeof temporary_, ".kestrova-%ld-%u.part", long(::getpid()),
                      gNextTemporary.fetch_add(1, std::memory_order_relaxed));
        descriptor_ = ::openat(folder_, temporary_,
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (descriptor_ >= 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    error_ = errno;
    temporary_[0] = '\0';
    return false;
}

bool ReplacingFile::Write(const void* bytes, size_t length)
{
    if (descriptor_ < 0)
    {
        error_ = EBADF;
        return false;
    }
    const char* next = static_cast<const char*>(bytes);
    while (length > 0)
    {
        const ssize_t written = ::write(descriptor_, next, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            // A write that takes nothing without saying why found no room.
            error_ = written < 0 ? errno : ENOSPC;
            return false;
        }
        next += written;
        length -= size_t(written);
    }
    return true;
}

bool ReplacingFile::Commit()
{
    if (descriptor_ < 0)
    {
        error_ = EBADF;
        return false;
    }
    const bool closed = ::close(descriptor_) == 0;
    descriptor_ = -1;
    if (!closed || ::renameat(folder_, temporary_, folder_, name_.ConstChars()) != 0)
    {
        error_ = errno;
        Discard();
        return false;
    }
    temporary_[0] = '\0';
    return true;
}

void ReplacingFile::Discard()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
    if (temporary_[0])
        ::unlinkat(folder_, temporary_, 0);
    temporary_[0] = '\0';
}

} // namespace kit
