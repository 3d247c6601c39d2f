// Touches the pages of byte ranges that a reader will soon read, on a thread of its own. On
// virtual machines the first touch of each page of a mapped file costs microseconds; the thread
// spends them while the reader works on what it already has. Touching only reads, so the bytes
// need only stay mapped until the warmer is destroyed (which waits for its thread). A range the
// thread has not finished when the next one is named is left where it stands. Touching makes
// pages resident again, so a reader that drops pages from memory has the thread leave them first
// (Leave). The thread also drops pages from resident memory for the reader (Drop), so that the
// reader does not wait for the system to unmap them. Warm, Leave and Drop are called from one
// thread, the reader's.
#pragma once

#include "fileio/PageDrops.h"
#include "foundation/KitArray.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace kit
{

class PageWarmer
{
public:
    // At most this many bytes of a range are touched, which bounds what a range never read
    // after all (a walk that stops early) brings into memory.
    static constexpr size_t kMaxRange = size_t(16) << 20;

    PageWarmer() = default;
    PageWarmer(const PageWarmer&) = delete;
    PageWarmer& operator=(const PageWarmer&) = delete;
    ~PageWarmer();

    // Starts touching the pages of [bytes, bytes + length) (its first kMaxRange bytes) instead
    // of any range before it; the thread starts with the first range. False when no thread can
    // be started: the bytes are then read cold.
    bool Warm(const uint8_t* bytes, size_t length);
    // Returns once the thread touches nothing in [bytes, bytes + length) any more, nor will:
    // the pages there can then leave memory. Ranges elsewhere are still warmed. Costs nothing
    // when no range named since the thread was last asked overlaps.
    void Leave(const uint8_t* bytes, size_t length);
    // Leave for every range: the reader will not read what it named.
    void LeaveAll();
    // Has the thread drop the whole pages of [bytes, bytes + length) from resident memory,
    // before it touches any range named later; the range is left first (Leave). The bytes must
    // be a read-only file mapping, whose dropped pages read the same when touched again. False
    // when no thread can take the range: the caller drops the pages itself.
    bool Drop(const uint8_t* bytes, size_t length);
    // Drop for many spans at once: the thread drops every span waiting with as few calls as
    // the system allows (see DropWholePages).
    bool DropSpans(const PageSpan* spans, size_t count);
    // Waits until the thread has finished or left every range named so far, and dropped every
    // range given to Drop.
    void WaitIdle();

private:
    void Run();
    // Starts the thread unless it runs; false when it cannot be started.
    bool StartThread();
    void LeaveSpan(uintptr_t begin, uintptr_t end);
    // Widens the claimed span to hold [bytes, bytes + length).
    void Claim(const uint8_t* bytes, size_t length);

    std::mutex mutex_;
    std::condition_variable changed_;
    const uint8_t* next_ = nullptr;
    size_t nextLength_ = 0;
    // The range the thread is touching while busy_.
    const uint8_t* current_ = nullptr;
    size_t currentLength_ = 0;
    // Counts the ranges named; the thread leaves its range as soon as the count moves on.
    uint64_t named_ = 0;
    bool busy_ = false;
    // Set by Leave when the range the thread is in must be left; the thread clears it when it
    // leaves or finishes a range.
    bool leaving_ = false;
    bool stopping_ = false;
    // Ranges to drop, in the order given; the thread takes them all at once.
    KitArray<PageSpan> drops_;
    std::thread thread_;
    // The reader's own view, without the lock: a span holding every range the thread may still
    // touch, so that Leave elsewhere need not ask the thread.
    uintptr_t claimedBegin_ = 0;
    uintptr_t claimedEnd_ = 0;
};

} // namespace kit
