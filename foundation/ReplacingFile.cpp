#include "foundation/ReplacingFile.h"

#include "foundation/FolderHandle.h"
#include "foundation/FolderTurn.h"
#include "foundation/TestHold.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kit
{

namespace
{
// Temporary names already taken (by another process, or left by one that died) are passed over;
// this many tries find a free one.
constexpr int kNameTries = 100;
std::atomic<unsigned> gNextTemporary{0};

// A turn on a folder lasts a few file operations. A process held up inside one (stopped) is not
// waited for longer than this: the files are then made and renamed without the turn.
constexpr std::chrono::milliseconds kTurnLimit{5000};

constexpr char kTemporaryPrefix[] = ".kestrova-";
constexpr char kTemporarySuffix[] = ".part";

// The files of the process begun and not committed, and the stop, take turns here: a temporary
// file exists under its name only while it is listed.
std::mutex& BegunMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<ReplacingFile*>& BegunFiles()
{
    static std::vector<ReplacingFile*> files;
    return files;
}

// "<digits>" then `end`, from text on; the text after it, or null.
const char* SkipDigits(const char* text, char end)
{
    const char* digit = text;
    while (*digit >= '0' && *digit <= '9')
        ++digit;
    return digit > text && *digit == end ? digit + 1 : nullptr;
}

// ".kestrova-<digits>-<digits>.part"
bool IsTemporaryName(const char* name)
{
    const size_t prefix = sizeof kTemporaryPrefix - 1;
    if (std::strncmp(name, kTemporaryPrefix, prefix) != 0)
        return false;
    const char* next = SkipDigits(name + prefix, '-');
    next = next ? SkipDigits(next, '.') : nullptr;
    return next && std::strcmp(next - 1, kTemporarySuffix) == 0;
}

// Up to `length` bytes from the offset on, fewer only at the end of the file; -1 on failure.
ssize_t ReadAt(int descriptor, char* bytes, size_t length, off_t offset)
{
    size_t done = 0;
    while (done < length)
    {
        const ssize_t count =
            ::pread(descriptor, bytes + done, length - done, offset + off_t(done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return -1;
        if (count == 0)
            break;
        done += size_t(count);
    }
    return ssize_t(done);
}
} // namespace

ReplacingFile::ReplacingFile(const FolderHandle& folder, const char* name)
    : folder_(folder.Descriptor()), name_(name)
{
}

ReplacingFile::~ReplacingFile()
{
    if (descriptor_ < 0 && !temporary_[0])
        return;
    const std::lock_guard<std::mutex> begun(BegunMutex());
    Discard();
}

bool ReplacingFile::Begin()
{
    if (folder_ < 0)
    {
        error_ = EBADF;
        return false;
    }
    // Made and locked in one turn: no other process finds the file before it is locked.
    FolderTurn turn;
    turn.Take(folder_, kTurnLimit);
    const std::lock_guard<std::mutex> begun(BegunMutex());
    Discard();
    for (int attempt = 0; attempt < kNameTries; ++attempt)
    {
        std::snprintf(temporary_, sizeof temporary_, "%s%ld-%u%s", kTemporaryPrefix,
                      long(::getpid()), gNextTemporary.fetch_add(1, std::memory_order_relaxed),
                      kTemporarySuffix);
        // Readable too: the commit compares it with the file under the final name.
        descriptor_ =
            ::openat(folder_, temporary_, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (descriptor_ >= 0)
        {
            ::flock(descriptor_, LOCK_EX | LOCK_NB);
            BegunFiles().push_back(this);
            return true;
        }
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
    HoldHereForTest("media");
    // Another process may be putting a file under the same name: one at a time looks and renames.
    FolderTurn turn;
    turn.Take(folder_, kTurnLimit);
    const std::lock_guard<std::mutex> begun(BegunMutex());
    const bool same = FinalNameHoldsSameBytes();
    const bool closed = ::close(descriptor_) == 0;
    descriptor_ = -1;
    if (!closed || (same ? ::unlinkat(folder_, temporary_, 0)
                         : ::renameat(folder_, temporary_, folder_, name_.ConstChars())) != 0)
    {
        error_ = errno;
        Discard();
        return false;
    }
    temporary_[0] = '\0';
    Discard();
    return true;
}

bool ReplacingFile::FinalNameHoldsSameBytes() const
{
    struct stat mine;
    if (::fstat(descriptor_, &mine) != 0)
        return false;
    const int other =
        ::openat(folder_, name_.ConstChars(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (other < 0)
        return false;
    struct stat theirs;
    bool same =
        ::fstat(other, &theirs) == 0 && S_ISREG(theirs.st_mode) && theirs.st_size == mine.st_size;
    constexpr size_t kChunk = 64 << 10;
    const std::unique_ptr<char[]> bytes(same ? new char[2 * kChunk] : nullptr);
    for (off_t offset = 0; same && offset < mine.st_size; offset += off_t(kChunk))
    {
        const ssize_t ours = ReadAt(descriptor_, bytes.get(), kChunk, offset);
        const ssize_t found = ReadAt(other, bytes.get() + kChunk, kChunk, offset);
        same = ours > 0 && ours == found &&
               std::memcmp(bytes.get(), bytes.get() + kChunk, size_t(ours)) == 0;
    }
    ::close(other);
    return same;
}

void ReplacingFile::Discard()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
    if (temporary_[0])
        ::unlinkat(folder_, temporary_, 0);
    temporary_[0] = '\0';
    auto& files = BegunFiles();
    files.erase(std::remove(files.begin(), files.end(), this), files.end());
}

void ReplacingFile::RemoveStale(const FolderHandle& folder)
{
    if (!folder.IsOpen())
        return;
    FolderTurn turn;
    turn.Take(folder.Descriptor(), kTurnLimit);
    const int listing = ::openat(folder.Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir)
    {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir))
    {
        if (!IsTemporaryName(entry->d_name))
            continue;
        const int file = ::openat(folder.Descriptor(), entry->d_name,
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file < 0)
            continue;
        // A lock that can be taken has no living holder. The name must still be the file locked.
        struct stat opened;
        struct stat named;
        if (::fstat(file, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::flock(file, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folder.Descriptor(), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(folder.Descriptor(), entry->d_name, 0);
        ::close(file);
    }
    ::closedir(dir);
}

void ReplacingFile::RemoveAllForStop()
{
    // Held until the process ends.
    BegunMutex().lock();
    for (const ReplacingFile* file : BegunFiles())
        if (file->temporary_[0])
            ::unlinkat(file->folder_, file->temporary_, 0);
}

} // namespace kit
