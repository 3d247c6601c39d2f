#include "fileio/PageWarmer.h"

#include <algorithm>
#include <system_error>

namespace kit
{

namespace
{
// Smaller than any page size Linux uses, so that every page is read.
constexpr size_t kStep = 4096;
// Pages touched between looks at whether the range is still wanted.
constexpr size_t kPagesPerLook = 16;
} // namespace

PageWarmer::~PageWarmer()
{
    {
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
        nextLength_ = std::min(length, kMaxRange);
        ++named_;
    }
    if (!thread_.joinable())
    {
        try
        {
            thread_ = std::thread(&PageWarmer::Run, this);
        }
        catch (const std::system_error&)
        {
            std::lock_guard<std::mutex> lock(mutex_);
            next_ = nullptr;
            return false;
        }
    }
    changed_.notify_all();
    return true;
}

void PageWarmer::WaitIdle()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !next_ && !busy_; });
}

void PageWarmer::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;)
    {
        changed_.wait(lock, [this] { return next_ || stopping_; });
        if (stopping_)
            return;
        const volatile uint8_t* bytes = next_;
        const size_t length = nextLength_;
        const uint64_t range = named_;
        next_ = nullptr;
        busy_ = true;
        lock.unlock();
        for (size_t offset = 0; offset < length; offset += kStep * kPagesPerLook)
        {
            const size_t end = std::min(length, offset + kStep * kPagesPerLook);
            for (size_t page = offset; page < end; page += kStep)
                (void)bytes[page];
            (void)bytes[end - 1];
            lock.lock();
            const bool wanted = named_ == range && !stopping_;
            lock.unlock();
            if (!wanted)
                break;
        }
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

} // namespace kit
