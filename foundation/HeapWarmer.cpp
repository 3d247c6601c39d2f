#include "foundation/HeapWarmer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace kit
{

namespace
{
constexpr uintptr_t kPage = 4096;
// One huge page per request: the thread looks between blocks whether to stop.
constexpr uintptr_t kBlock = uintptr_t(2) << 20;
// How often the thread looks for growth: this soon after the heap grew, and twice as late
// after each look that found none, up to kLookAtMost. A reader fills the heap's room ahead
// (megabytes) in tens of milliseconds, so even the longest pause keeps ahead of it, while a
// read that stops growing the heap (building links, say) does not cost a wake-up every few
// hundred microseconds.
constexpr std::chrono::microseconds kLookSoon(200);
constexpr std::chrono::microseconds kLookAtMost(3200);
// glibc's own room beyond each request.
constexpr int kUsualGrowthAhead = 128 << 10;
} // namespace

HeapWarmer::HeapWarmer(HeapEnd heapEnd)
    : heapEnd_(heapEnd), warmedEnd_(heapEnd() & ~(kPage - 1))
{
    if (heapEnd_ == ProgramBreak)
        mallopt(M_TOP_PAD, int(kGrowthAhead));
    try
    {
        thread_ = std::thread(&HeapWarmer::Run, this);
    }
    catch (const std::exception&)
    {
    }
}

HeapWarmer::~HeapWarmer()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    if (thread_.joinable())
        thread_.join();
    if (heapEnd_ == ProgramBreak)
        mallopt(M_TOP_PAD, kUsualGrowthAhead);
}

uintptr_t HeapWarmer::ProgramBreak()
{
    // The system call, not sbrk(0): the allocator moves the break on another thread.
    return uintptr_t(syscall(SYS_brk, 0));
}

bool HeapWarmer::FaultInNow(uintptr_t begin, uintptr_t end)
{
    begin &= ~(kPage - 1);
    // Other failures (a heap that shrank meanwhile) leave the rest to first touches.
    return begin >= end ||
           madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0 ||
           errno != EINVAL;
}

void HeapWarmer::Run()
{
    // What lies below the end at start was faulted in by whoever used it.
    uintptr_t warmed = warmedEnd_;
    std::chrono::microseconds pause = kLookSoon;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_.wait_for(lock, pause, [this] { return stopping_; }))
    {
        lock.unlock();
        // The region's last page is mapped whole.
        const uintptr_t end = (heapEnd_() + kPage - 1) & ~(kPage - 1);
        // A heap that shrank is warmed again from its new end when it grows.
        const bool faulted = end <= warmed || FaultIn(warmed, end);
        pause = end > warmed ? kLookSoon : std::min(2 * pause, kLookAtMost);
        warmed = end;
        lock.lock();
        if (!faulted)
            return;
    }
}

bool HeapWarmer::FaultIn(uintptr_t begin, uintptr_t end)
{
    for (uintptr_t block = begin; block < end; block += kBlock)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return true;
        }
        const uintptr_t length = end - block < kBlock ? end - block : kBlock;
        if (!FaultInNow(block, block + length))
            return false;
    }
    return true;
}

} // namespace kit
