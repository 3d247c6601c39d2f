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
    Close();
    error_ = 0;
    if (fileName.empty())
    {
        error_ = ENOENT;
        return false;
    }
    std::FILE* handle = mode == FILE_READ ? OpenForReading(fileName) : OpenForWriting(fileName);
    if (!handle)
        return false;
    handle_ = handle;
    fileName_ = fileName;
    mode_ = mode;
    position_ = 0;
    return true;
}

std::FILE* File::OpenForReading(const String& fileName)
{
    // Non-blocking open, so that naming a FIFO cannot hang the reader before the type check.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        error_ = errno;
        return nullptr;
    }
    struct stat info;
    if (fstat(fd, &info) != 0)
        error_ = errno;
    else if (!S_ISREG(info.st_mode))
        error_ = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    if (error_)
    {
        ::close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, O_RDONLY);
    std::FILE* handle = fdopen(fd, "rb");
    if (!handle)
    {
        error_ = errno;
        ::close(fd);
        return nullptr;
    }
    size_ = static_cast<std::size_t>(info.st_size);
    return handle;
}

std::FILE* File::OpenForWriting(const String& fileName)
{
    // A written file needs no check of its kind, nor its size: the stream opens it at once
    // ("e": closed on exec), a system call or two fewer for each of a run's many small files.
    std::FILE* handle = std::fopen(fileName.c_str(), "wbe");
    if (!handle)
        error_ = errno;
    size_ = 0;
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
    position_ = 0;
    size_ = 0;
    return flushed;
}

std::size_t File::Write(const void* data, std::size_t size)
{
    if (!handle_ || mode_ != FILE_WRITE || !size)
        return 0;
    const std::size_t written = std::fwrite(data, 1, size, handle_);
    if (written < size && !error_)
        error_ = errno;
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
    if (!handle_)
        return 0;
    if (mode_ == FILE_READ && position > size_)
        position = size_;
    if (std::fseek(handle_, static_cast<long>(position), SEEK_SET) == 0)
        position_ = position;
    return position_;
}

} // namespace Urho3D
