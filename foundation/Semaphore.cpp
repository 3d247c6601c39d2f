/*
 * Counts units under one mutex: Release adds units and wakes all waiters, and Acquire waits on the
 * condition variable for each unit in turn and takes it.
 */
#include "foundation/Semaphore.h"

namespace kit
{

namespace
{
constexpr int64_t kMaxUnits = 2147483647;
}

bool Semaphore::Acquire(int32_t count)
{
    std::unique_lock<std::mutex> hold(mutex_);
    for (int32_t i = 0; i < count; ++i)
    {
        available_.wait(hold, [this] { return units_ > 0; });
        --units_;
    }
    return true;
}

bool Semaphore::Release(int32_t count)
{
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // Rejects counts below 1 and totals past kMaxUnits; units_ is 64-bit, so the sum cannot
        // overflow before the check.
        if (count < 1 || units_ + count > kMaxUnits)
            return false;
        units_ += count;
    }
    available_.notify_all();
    return true;
}

} // namespace kit
