// Fresh anonymous pages for the page-warming tests: none is resident until read, and mincore
// tells which are.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit_test
{

struct FreshPages
{
    explicit FreshPages(size_t count)
        : size(count * size_t(::sysconf(_SC_PAGESIZE))),
          bytes(static_cast<uint8_t*>(
              ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)))
    {
        // One huge zero page would make a whole run of them resident at the first read.
        if (bytes != MAP_FAILED)
            ::madvise(bytes, size, MADV_NOHUGEPAGE);
    }
    ~FreshPages() { ::munmap(bytes, size); }
    size_t Resident(size_t from, size_t length) const
    {
        const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> resident(size / page);
        ::mincore(bytes, size, resident.data());
        size_t count = 0;
        for (size_t i = from / page; i < (from + length + page - 1) / page; ++i)
            count += resident[i] & 1;
        return count;
    }
    size_t size;
    uint8_t* bytes;
};

} // namespace kit_test
