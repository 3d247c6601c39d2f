/*
 * Implements File on POSIX calls. A file read is a std::FILE stream over a descriptor that has
 * been checked to be a regular file. A file written is a bare descriptor fed from an in-memory
 * buffer. Each open closes the previous file first and, on success, sets one of handle_ or
 * descriptor_, which Read, Write and Seek test. position_ and size_ are tracked here, and error_
 * keeps the first errno until the next open.
 */
#include "engine/File.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Urho3D
{

File::File(Context* context) : Object(context) {}

File::File(Context* context, const String& fileName, FileMode mode) : Object(context)
{
    Open(fileName, mode);
}

File::~File()
{
    Close();
}

bool File::Open(const String& fileName, FileMode mode)
{
    return OpenInDirectory(AT_FDCWD, fileName, mode);
}

bool File::OpenInDirectory(int directory, const String& fileName, FileMode mode)
{
    // Closing first flushes and releases any previous file; error_ is cleared only after that, so
    // a failure closing the old file is not reported for this open.
    Close();
    error_ = 0;
    if (fileName.empty())
    {
        error_ = ENOENT;
        return false;
    }
    if (mode == FILE_READ)
    {
        handle_ = OpenForReading(directory, fileName);
        if (!handle_)
            return false;
    }
    else
    {
        // No check of its kind, nor its size: a file written is opened with one call, closed on
        // exec.
        descriptor_ =
            ::openat(directory, fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (descriptor_ < 0)
        {
            error_ = errno;
            return false;
        }
        size_ = 0;
    }
    fileName_ = fileName;
    mode_ = mode;
    position_ = 0;
    return true;
}

std::FILE* File::OpenForReading(int directory, const String& fileName)
{
    // Non-blocking open, so that naming a FIFO cannot hang the reader before the type check.
    const int fd = ::openat(directory, fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        error_ = errno;
        return nullptr;
    }
    struct stat info;
    // error_ is still 0 here, so only an fstat failure or a refused type sets it: EISDIR for a
    // directory, EINVAL for any other file that is not regular.
    if (fstat(fd, &info) != 0)
        error_ = errno;
    else if (!S_ISREG(info.st_mode))
        error_ = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    if (error_)
    {
        ::close(fd);
        return nullptr;
    }
    // Clears O_NONBLOCK so that reads block as usual.
    fcntl(fd, F_SETFL, O_RDONLY);
    std::FILE* handle = fdopen(fd, "rb");
    if (!handle)
    {
        error_ = errno;
        ::close(fd);
        return nullptr;
    }
    // The size is taken at open; Read never goes past it, even if the file grows.
    size_ = static_cast<std::size_t>(info.st_size);
    return handle;
}

bool File::Close()
{
    bool flushed = true;
    if (handle_)
    {
        flushed = std::fclose(handle_) == 0;
        if (!flushed && !error_)
            error_ = errno;
        handle_ = nullptr;
    }
    if (descriptor_ >= 0)
    {
        flushed = Flush();
        // A close error counts only when the flush succeeded, so the first failure stays the one
        // reported.
        if (::close(descriptor_) != 0 && flushed)
        {
            flushed = false;
            if (!error_)
                error_ = errno;
        }
        descriptor_ = -1;
        buffer_ = PODVector<unsigned char>();
    }
    position_ = 0;
    size_ = 0;
    return flushed;
}

bool File::Flush()
{
    const std::size_t pending = buffer_.size();
    // The buffer is emptied even after a partial write, so bytes that did not reach the file are
    // not retried.
    const bool flushed = pending == 0 || WriteThrough(buffer_.data(), pending) == pending;
    buffer_.clear();
    return flushed;
}

std::size_t File::WriteThrough(const unsigned char* data, std::size_t size)
{
    std::size_t written = 0;
    while (written < size)
    {
        // Writes interrupted by a signal are retried; a write of nothing counts as ENOSPC.
        const ssize_t part = ::write(descriptor_, data + written, size - written);
        if (part < 0 && errno == EINTR)
            continue;
        if (part <= 0)
        {
            if (!error_)
                error_ = part < 0 ? errno : ENOSPC;
            break;
        }
        written += std::size_t(part);
    }
    return written;
}

std::size_t File::Write(const void* data, std::size_t size)
{
    if (descriptor_ < 0 || !size)
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t written = 0;
    // Data that would overflow flushes the buffer first, which keeps byte order: 8000 bytes
    // buffered plus 500 exceeds 8192, so the 8000 go out and the 500 are buffered. A failed flush
    // takes nothing, and the call returns 0.
    if (buffer_.size() + size <= WRITE_BUFFER_SIZE || Flush())
    {
        if (size >= WRITE_BUFFER_SIZE)
            written = WriteThrough(bytes, size);
        else
        {
            if (buffer_.capacity() < WRITE_BUFFER_SIZE)
                buffer_.reserve(WRITE_BUFFER_SIZE);
            buffer_.insert(buffer_.end(), bytes, bytes + size);
            written = size;
        }
    }
    // Buffered bytes already count, so position_ and size_ run ahead of the file until a flush.
    position_ += written;
    if (position_ > size_)
        size_ = position_;
    return written;
}

std::size_t File::Read(void* dest, std::size_t size)
{
    if (!handle_ || mode_ != FILE_READ)
        return 0;
    const std::size_t available = size_ - position_;
    if (size > available)
        size = available;
    const std::size_t read = size ? std::fread(dest, 1, size, handle_) : 0;
    position_ += read;
    return read;
}

std::size_t File::Seek(std::size_t position)
{
    // A read seek clamps to the size. A written file flushes first, so that buffered bytes land at
    // the old position. A failed flush or seek keeps position_ unchanged.
    if (handle_)
    {
        if (mode_ == FILE_READ && position > size_)
            position = size_;
        if (std::fseek(handle_, static_cast<long>(position), SEEK_SET) == 0)
            position_ = position;
    }
    else if (descriptor_ >= 0 && Flush() &&
             ::lseek(descriptor_, static_cast<off_t>(position), SEEK_SET) >= 0)
        position_ = position;
    return position_;
}

} // namespace Urho3D
