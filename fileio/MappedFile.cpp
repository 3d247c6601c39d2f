#include "fileio/MappedFile.h"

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
    if (mapping_)
        ::munmap(mapping_, mappedSize_);
    mapping_ = nullptr;
    mappedSize_ = 0;
}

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
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        mapping = ::mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
    // The mapping keeps the file alive; the descriptor is no longer needed.
    ::close(descriptor);
    if (mapping == MAP_FAILED)
        return false;
    mapping_ = mapping;
    mappedSize_ = uint64_t(status.st_size);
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
    return true;
}

void MappedFile::ForgetRange(uint64_t offset, uint64_t length)
{
    if (!mapping_ || offset >= mappedSize_)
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
