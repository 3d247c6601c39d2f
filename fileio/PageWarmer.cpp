/*
 * Runs one background thread, started on first need. The thread reads a byte of each page of the
 * latest range handed to Warm, and drops the whole pages of spans queued by Drop or DropSpans. The
 * calling side and the thread share next_, current_, busy_, leaving_, drops_ and named_ under
 * mutex_, and changed_ is notified on each change. Only the calling side updates claimedBegin_ and
 * claimedEnd_, the extent the thread may still read, so Leave can skip the lock for spans outside
 * it.
 */
#include "fileio/PageWarmer.h"

#include "fileio/PageTouchStep.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace kit
{

namespace
{
// Pages touched between looks at whether the range is still wanted.
constexpr size_t kPagesPerLook = 16;
} // namespace

PageWarmer::~PageWarmer()
{
    {
        // Run returns as soon as it sees stopping_, so queued drops and any range not yet taken
        // are abandoned.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

bool PageWarmer::Warm(const uint8_t* bytes, size_t length)
{
    if (!bytes || length == 0)
        return true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        next_ = bytes;
        // A range the thread has not yet taken is replaced, not queued. The change to named_ tells
        // a thread touching an older range to stop.
        nextLength_ = std::min(length, kMaxRange);
        ++named_;
    }
    // If the thread cannot start, the range is withdrawn so that WaitIdle does not wait for it.
    if (!StartThread())
    {
        std::lock_guard<std::mutex> lock(mutex_);
        next_ = nullptr;
        return false;
    }
    changed_.notify_all();
    // The claim widens to cover this range as well as whatever the thread may still be reading.
    Claim(bytes, std::min(length, kMaxRange));
    return true;
}

bool PageWarmer::StartThread()
{
    if (thread_.joinable())
        return true;
    try
    {
        thread_ = std::thread(&PageWarmer::Run, this);
    }
    catch (const std::exception&)
    {
        return false;
    }
    return true;
}

bool PageWarmer::Drop(const uint8_t* bytes, size_t length)
{
    const PageSpan span{bytes, length};
    return DropSpans(&span, 1);
}

bool PageWarmer::DropSpans(const PageSpan* spans, size_t count)
{
    size_t named = 0;
    for (size_t i = 0; i < count; ++i)
        if (spans[i].bytes && spans[i].length > 0)
        {
            // Leaving first ensures the thread is no longer reading a span when its pages are
            // dropped.
            Leave(spans[i].bytes, spans[i].length);
            ++named;
        }
    if (named == 0)
        return true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const int before = drops_.Count();
        for (size_t i = 0; i < count; ++i)
            if (spans[i].bytes && spans[i].length > 0 && drops_.Append(spans[i]) < 0)
            {
                // On a failed append, only this call's spans are removed, and drops queued earlier
                // stay.
                drops_.RemoveRange(before, drops_.Count() - before);
                return false;
            }
    }
    if (!StartThread())
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // With no thread to run the queue, every queued drop is discarded.
        drops_.Clear();
        return false;
    }
    changed_.notify_all();
    return true;
}

void PageWarmer::Leave(const uint8_t* bytes, size_t length)
{
    const uintptr_t begin = reinterpret_cast<uintptr_t>(bytes);
    LeaveSpan(begin, begin + length);
}

void PageWarmer::LeaveAll()
{
    LeaveSpan(0, UINTPTR_MAX);
}

void PageWarmer::LeaveSpan(uintptr_t begin, uintptr_t end)
{
    const auto overlaps = [begin, end](const uint8_t* bytes, size_t length) {
        const uintptr_t from = reinterpret_cast<uintptr_t>(bytes);
        return bytes && from < end && begin < from + length;
    };
    // The claim bounds every range the thread may touch, so a span outside it needs neither the
    // lock nor a wait.
    if (claimedBegin_ >= end || begin >= claimedEnd_)
        return;
    std::unique_lock<std::mutex> lock(mutex_);
    if (overlaps(next_, nextLength_))
        next_ = nullptr;
    // leaving_ makes the thread stop after its current group of pages. Run clears it and notifies,
    // which ends this wait.
    if (busy_ && overlaps(current_, currentLength_))
    {
        leaving_ = true;
        changed_.wait(lock, [this] { return !leaving_; });
    }
    // What the thread may touch from now on: the range it is in and the one it takes next.
    claimedBegin_ = claimedEnd_ = 0;
    if (busy_)
        Claim(current_, currentLength_);
    Claim(next_, nextLength_);
}

void PageWarmer::Claim(const uint8_t* bytes, size_t length)
{
    if (!bytes)
        return;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(bytes);
    // An empty claim is replaced rather than widened, so it does not stretch down to zero.
    claimedBegin_ = claimedBegin_ == claimedEnd_ ? begin : std::min(claimedBegin_, begin);
    claimedEnd_ = std::max(claimedEnd_, begin + length);
}

void PageWarmer::WaitIdle()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !next_ && !busy_ && drops_.Count() == 0; });
}

void PageWarmer::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;)
    {
        changed_.wait(lock, [this] { return next_ || drops_.Count() > 0 || stopping_; });
        if (stopping_)
            return;
        if (drops_.Count() > 0)
        {
            // Dropped before anything named later is touched, all that waits at once. Busy
            // while at it, for WaitIdle.
            const KitArray<PageSpan> dropping = std::move(drops_);
            // No range is being touched meanwhile: Leave has nothing to wait for.
            current_ = nullptr;
            busy_ = true;
            lock.unlock();
            // The lock is released while dropping, so callers can queue more drops or name a range
            // meanwhile.
            DropWholePages(dropping.begin(), size_t(dropping.Count()));
            lock.lock();
            busy_ = false;
            changed_.notify_all();
            continue;
        }
        // Because the reads below are volatile, they are not optimized away although their values
        // are discarded.
        const volatile uint8_t* bytes = next_;
        const size_t length = nextLength_;
        const uint64_t range = named_;
        current_ = next_;
        currentLength_ = nextLength_;
        next_ = nullptr;
        busy_ = true;
        lock.unlock();
        // Example: a length of 70000 reads offsets 0 to 61440 in steps of 4096 plus 65535, checks
        // whether it is still wanted, then reads 65536 and 69999.
        for (size_t offset = 0; offset < length; offset += kPageTouchStep * kPagesPerLook)
        {
            const size_t end = std::min(length, offset + kPageTouchStep * kPagesPerLook);
            for (size_t page = offset; page < end; page += kPageTouchStep)
                (void)bytes[page];
            (void)bytes[end - 1];
            lock.lock();
            // Touching stops once Warm names another range, a Leave overlaps this one, or the
            // destructor runs.
            const bool wanted = named_ == range && !leaving_ && !stopping_;
            lock.unlock();
            if (!wanted)
                break;
        }
        lock.lock();
        busy_ = false;
        // Clearing leaving_ here releases a waiting LeaveSpan, whether the loop broke early or
        // finished.
        leaving_ = false;
        changed_.notify_all();
    }
}

} // namespace kit
