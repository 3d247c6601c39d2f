// Faults in the heap's fresh pages on a thread of its own while a large read fills a scene. On
// virtual machines the system clears and maps each fresh page far slower than the reader fills
// it: a third of an object-heavy read went there. While a warmer of the program break lives,
// glibc's heap grows kGrowthAhead beyond each request, and the thread makes that room resident
// before the allocator hands it out, so the reader finds its pages ready. The usual room comes
// back when it ends: threads' heaps made later would each keep a share of it resident. The thread only asks the system
// to fault pages in, which never changes what they hold, so it needs no lock with the
// allocator. Where the system cannot do that, the thread ends and the reader faults as before.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace kit
{

class HeapWarmer
{
public:
    // Where the heap ends now: the growth beyond the end seen at start is warmed. The program
    // break by default; tests name a region of their own.
    using HeapEnd = uintptr_t (*)();

    static constexpr size_t kGrowthAhead = size_t(8) << 20;

    // Starts the thread; without one (it cannot be started) nothing is warmed.
    explicit HeapWarmer(HeapEnd heapEnd = ProgramBreak);
    HeapWarmer(const HeapWarmer&) = delete;
    HeapWarmer& operator=(const HeapWarmer&) = delete;
    // Stops the thread and waits for it.
    ~HeapWarmer();

    static uintptr_t ProgramBreak();
    // Faults in the pages of [begin, end) with one call, now, on the calling thread: the
    // pages must be writable memory of the caller's. False when the system cannot fault
    // pages in on request.
    static bool FaultInNow(uintptr_t begin, uintptr_t end);

private:
    void Run();
    // Faults in [begin, end) a block at a time, unless asked to stop; false when the system
    // cannot fault pages in on request.
    bool FaultIn(uintptr_t begin, uintptr_t end);

    HeapEnd heapEnd_;
    // Where the heap ended when the warmer was made: only growth beyond it is warmed.
    uintptr_t warmedEnd_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace kit
