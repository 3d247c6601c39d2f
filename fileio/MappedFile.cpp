#include "fileio/MappedFile.h"

#include "fileio/FileChangeWatch.h"
#include "foundation/KitMemory.h"
#include "foundation/KitPath.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit
{

MappedFile::~MappedFile()
{
    MemoryStream::CloseFile();
    Unmap();
}

void MappedFile::Unmap()
{
    if (copied_)
        KitFree(mapping_);
    else if (mapping_)
    {
        UnregisterMappedFile(registration_);
        ::munmap(mapping_, mappedSize_);
    }
    registration_ = -1;
    mapping_ = nullptr;
    mappedSize_ = 0;
    copied_ = false;
}

namespace
{
// A small file is read whole into the heap: mapping it, faulting its few pages in and
// unmapping it cost more than the copy, and an import opens its file several times.
constexpr uint64_t kCopiedBytes = uint64_t(64) << 10;

// The file's first size bytes, or null when they cannot all be read.
void* ReadWhole(int descriptor, size_t size)
{
    auto* bytes = static_cast<uint8_t*>(KitMalloc(size));
    size_t done = 0;
    while (bytes && done < size)
    {
        const ssize_t got = ::pread(descriptor, bytes + done, size - done, off_t(done));
        if (got <= 0)
        {
            KitFree(bytes);
            return nullptr;
        }
        done += size_t(got);
    }
    return bytes;
}
} // namespace

bool MappedFile::OpenPath(const char* path, int mode, bool)
{
    std::string system;
    if (IsOpened() || mode != 1 || !path || !KitPath::SystemPath(path, system))
        return false;
    int descriptor = ::open(system.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status;
    void* mapping = MAP_FAILED;
    bool copied = false;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
    {
        copied = uint64_t(status.st_size) <= kCopiedBytes;
        void* bytes = copied ? ReadWhole(descriptor, size_t(status.st_size))
                             : ::mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_PRIVATE,
                                      descriptor, 0);
        mapping = bytes ? bytes : MAP_FAILED;
    }
    // The mapping keeps the file alive; the descriptor is no longer needed.
    ::close(descriptor);
    if (mapping == MAP_FAILED)
        return false;
    int registration = -1;
    if (!copied)
    {
        // A read past the end of a file cut short meanwhile would end the process unless the
        // fault is caught: a file whose faults cannot be is read through a buffer instead.
        registration = RegisterMappedFile(mapping, size_t(status.st_size));
        if (registration < 0)
        {
            ::munmap(mapping, size_t(status.st_size));
            return false;
        }
    }
    mapping_ = mapping;
    registration_ = registration;
    mappedSize_ = uint64_t(status.st_size);
    // As the file was when its size was taken: a change from here on shows.
    openedStamp_ = FileStamp::Of(status);
    copied_ = copied;
    if (!copied_)
        ::madvise(mapping_, mappedSize_, MADV_SEQUENTIAL);
    AttachBuffer(mapping_, mappedSize_);
    mode_ = 1;
    path_ = path;
    return true;
}

bool MappedFile::CloseFile()
{
    MemoryStream::CloseFile();
    Unmap();
    path_ = KitString();
    openedStamp_.reset();
    return true;
}

void MappedFile::ForgetRange(uint64_t offset, uint64_t length)
{
    if (!mapping_ || copied_ || offset >= mappedSize_)
        return;
    length = std::min(length, mappedSize_ - offset);
    const uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));
    const uint64_t first = (offset + page - 1) / page * page;
    const uint64_t end = (offset + length) / page * page;
    // The mapping is private and never written, so dropping its pages loses nothing.
    if (end > first)
        ::madvise(static_cast<uint8_t*>(mapping_) + first, size_t(end - first), MADV_DONTNEED);
}

uint64_t MappedFile::WriteBytes(const void*, uint64_t)
{
    return 0;
}

bool MappedFile::WriteFormattedV(const char*, va_list)
{
    return false;
}

bool MappedFile::Resize(uint64_t)
{
    return false;
}

} // namespace kit
