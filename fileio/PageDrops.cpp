#include "fileio/PageDrops.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>

namespace kit
{

namespace
{

// The most ranges one call takes (the kernel's limit on a vector of ranges).
constexpr size_t kRangesPerCall = 1024;

uintptr_t PageSize()
{
    static const uintptr_t size = uintptr_t(::sysconf(_SC_PAGESIZE));
    return size;
}

// The whole pages inside a span, as a range a call takes; empty when it holds no whole page.
iovec WholePages(const PageSpan& span)
{
    const uintptr_t page = PageSize();
    const uintptr_t begin = reinterpret_cast<uintptr_t>(span.bytes);
    const uintptr_t first = (begin + page - 1) / page * page;
    const uintptr_t end = (begin + span.length) / page * page;
    return {reinterpret_cast<void*>(first), end > first ? size_t(end - first) : 0};
}

// Drops the ranges with one call; false when the kernel refuses (too old, or not allowed).
bool DropInOneCall(const iovec* ranges, size_t count)
{
#if defined(SYS_pidfd_open) && defined(SYS_process_madvise)
    const long self = ::syscall(SYS_pidfd_open, ::getpid(), 0);
    if (self < 0)
        return false;
    const long dropped =
        ::syscall(SYS_process_madvise, int(self), ranges, count, MADV_DONTNEED, 0u);
    ::close(int(self));
    return dropped >= 0;
#else
    (void)ranges;
    (void)count;
    return false;
#endif
}

// One page of its own, read and then dropped in one call.
bool ProbeBatchedDrops()
{
    const size_t page = size_t(PageSize());
    void* bytes = ::mmap(nullptr, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED)
        return false;
    (void)*static_cast<volatile const uint8_t*>(bytes);
    const iovec range{bytes, page};
    const bool batched = DropInOneCall(&range, 1);
    ::munmap(bytes, page);
    return batched;
}

} // namespace

bool BatchedPageDrops()
{
    static const bool batched = ProbeBatchedDrops();
    return batched;
}

void DropWholePages(const PageSpan* spans, size_t count)
{
    const bool batched = BatchedPageDrops();
    iovec ranges[kRangesPerCall];
    size_t held = 0;
    const auto dropHeld = [&] {
        if (held == 0)
            return;
        // Dropping is only a saving: a call refused after all leaves each range to one call.
        if (!batched || !DropInOneCall(ranges, held))
            for (size_t i = 0; i < held; ++i)
                ::madvise(ranges[i].iov_base, ranges[i].iov_len, MADV_DONTNEED);
        held = 0;
    };
    for (size_t i = 0; i < count; ++i)
    {
        const iovec range = WholePages(spans[i]);
        if (range.iov_len == 0)
            continue;
        ranges[held++] = range;
        if (held == kRangesPerCall)
            dropHeld();
    }
    dropHeld();
}

} // namespace kit
