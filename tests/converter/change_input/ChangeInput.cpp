// Preloaded into the converter by a test, it changes a file while the program reads it, as an
// exporter, a sync tool or cp would, at a chosen point of the reading: the
// KESTROVA_CHANGE_AT-th read of the file named by KESTROVA_CHANGE_FILE (counted from 1), where a
// read is a mapping of the file (changed right after it is made, before anything reads it) or
// an fread or pread of it (changed right before). KESTROVA_CHANGE_HOW says how:
//   cut:N    the file is cut to N bytes;
//   over:P   the bytes of the file P are written over it in place, from its start;
//   copy:P   it is cut to nothing, then the bytes of P are written into it (as cp does);
//   zeros:N  it is cut to N bytes, then extended with zeros to the size it had.
// Each read of the file adds a line to the file named by KESTROVA_CHANGE_LOG, if any, so that a
// first run can count them.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

bool IsTheFile(int descriptor, const char* path)
{
    struct stat read;
    struct stat named;
    return path && descriptor >= 0 && ::fstat(descriptor, &read) == 0 &&
           ::stat(path, &named) == 0 && read.st_dev == named.st_dev && read.st_ino == named.st_ino;
}

void Log()
{
    const char* path = std::getenv("KESTROVA_CHANGE_LOG");
    const int log = path ? ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644) : -1;
    if (log < 0)
        return;
    (void)!::write(log, "read\n", 5);
    ::close(log);
}

// The bytes of the file, read with system calls only (the hooked calls must not be re-entered).
std::string Contents(const char* path)
{
    std::string bytes;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    char chunk[65536];
    for (ssize_t got; fd >= 0 && (got = ::read(fd, chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, size_t(got));
    if (fd >= 0)
        ::close(fd);
    return bytes;
}

void WriteOver(const char* path, const std::string& bytes)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    for (size_t done = 0; fd >= 0 && done < bytes.size();)
    {
        const ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (put <= 0)
            break;
        done += size_t(put);
    }
    if (fd >= 0)
        ::close(fd);
}

void Change(const char* path, const char* how)
{
    const char* colon = std::strchr(how, ':');
    if (!colon)
        return;
    const std::string kind(how, colon);
    const char* argument = colon + 1;
    struct stat before;
    if (::stat(path, &before) != 0)
        return;
    if (kind == "cut")
        (void)::truncate(path, off_t(std::atoll(argument)));
    else if (kind == "over")
        WriteOver(path, Contents(argument));
    else if (kind == "copy")
    {
        const std::string bytes = Contents(argument);
        (void)::truncate(path, 0);
        WriteOver(path, bytes);
    }
    else if (kind == "zeros")
    {
        (void)::truncate(path, off_t(std::atoll(argument)));
        (void)::truncate(path, before.st_size);
    }
}

// Called at every read of any descriptor: counts those of the file, and changes it at the
// chosen one.
void Reading(int descriptor)
{
    static long reads = 0;
    const char* path = std::getenv("KESTROVA_CHANGE_FILE");
    if (!IsTheFile(descriptor, path))
        return;
    Log();
    const char* at = std::getenv("KESTROVA_CHANGE_AT");
    const char* how = std::getenv("KESTROVA_CHANGE_HOW");
    if (at && how && ++reads == std::atol(at))
        Change(path, how);
}

template <class Function> Function Next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// A mapping made is read from there on.
void* Mapped(void* mapping, int descriptor)
{
    if (mapping != MAP_FAILED)
        Reading(descriptor);
    return mapping;
}

using MapFunction = void* (*)(void*, size_t, int, int, int, off_t);
using PreadFunction = ssize_t (*)(int, void*, size_t, off_t);
using FreadFunction = size_t (*)(void*, size_t, size_t, FILE*);

} // namespace

extern "C" void* mmap(void* address, size_t length, int protection, int flags, int descriptor,
                      off_t offset)
{
    static const auto next = Next<MapFunction>("mmap");
    return Mapped(next(address, length, protection, flags, descriptor, offset), descriptor);
}

extern "C" void* mmap64(void* address, size_t length, int protection, int flags, int descriptor,
                        off_t offset)
{
    static const auto next = Next<MapFunction>("mmap64");
    return Mapped(next(address, length, protection, flags, descriptor, offset), descriptor);
}

extern "C" ssize_t pread(int descriptor, void* buffer, size_t count, off_t offset)
{
    static const auto next = Next<PreadFunction>("pread");
    Reading(descriptor);
    return next(descriptor, buffer, count, offset);
}

extern "C" ssize_t pread64(int descriptor, void* buffer, size_t count, off_t offset)
{
    static const auto next = Next<PreadFunction>("pread64");
    Reading(descriptor);
    return next(descriptor, buffer, count, offset);
}

extern "C" size_t fread(void* buffer, size_t size, size_t count, FILE* stream)
{
    static const auto next = Next<FreadFunction>("fread");
    Reading(stream ? ::fileno(stream) : -1);
    return next(buffer, size, count, stream);
}
