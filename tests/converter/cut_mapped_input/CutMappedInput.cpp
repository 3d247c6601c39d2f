// Preloaded into the converter by a test, it cuts a file short while the program has it mapped,
// as an exporter or a sync tool rewriting the file in place would: right after the program maps
// the file named by KESTROVA_CUT_FILE for the KESTROVA_CUT_MAPPING-th time (counted from 1), the
// file is cut to KESTROVA_CUT_SIZE bytes. Each mapping of the file adds a line to the file named
// by KESTROVA_CUT_LOG, if any, so that a first run can count them.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace
{

bool IsTheFile(int descriptor, const char* path)
{
    struct stat mapped;
    struct stat named;
    return path && ::fstat(descriptor, &mapped) == 0 && ::stat(path, &named) == 0 &&
           mapped.st_dev == named.st_dev && mapped.st_ino == named.st_ino;
}

void Log()
{
    const char* path = std::getenv("KESTROVA_CUT_LOG");
    const int log = path ? ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644) : -1;
    if (log < 0)
        return;
    (void)!::write(log, "mapped\n", 7);
    ::close(log);
}

void Mapped(int descriptor)
{
    static long mappings = 0;
    const char* path = std::getenv("KESTROVA_CUT_FILE");
    if (descriptor < 0 || !IsTheFile(descriptor, path))
        return;
    Log();
    const char* cutMapping = std::getenv("KESTROVA_CUT_MAPPING");
    const char* cutSize = std::getenv("KESTROVA_CUT_SIZE");
    if (cutMapping && cutSize && ++mappings == std::atol(cutMapping))
        (void)::truncate(path, off_t(std::atoll(cutSize)));
}

using MapFunction = void* (*)(void*, size_t, int, int, int, off_t);

} // namespace

extern "C" void* mmap(void* address, size_t length, int protection, int flags, int descriptor,
                      off_t offset)
{
    static const auto next = reinterpret_cast<MapFunction>(::dlsym(RTLD_NEXT, "mmap"));
    void* mapping = next(address, length, protection, flags, descriptor, offset);
    if (mapping != MAP_FAILED)
        Mapped(descriptor);
    return mapping;
}

extern "C" void* mmap64(void* address, size_t length, int protection, int flags, int descriptor,
                        off_t offset)
{
    static const auto next = reinterpret_cast<MapFunction>(::dlsym(RTLD_NEXT, "mmap64"));
    void* mapping = next(address, length, protection, flags, descriptor, offset);
    if (mapping != MAP_FAILED)
        Mapped(descriptor);
    return mapping;
}
