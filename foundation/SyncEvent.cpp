/*
 * Guards one flag with a mutex: Set raises it and wakes every waiter, Reset lowers it without
 * waking anyone, and Wait blocks until the flag is seen raised.
 */
#include "foundation/SyncEvent.h"

namespace kit
{

bool SyncEvent::Set()
{
    {
        std::lock_guard<std::mutex> hold(mutex_);
        set_ = true;
    }
    changed_.notify_all();
    return true;
}

bool SyncEvent::Reset()
{
    std::lock_guard<std::mutex> hold(mutex_);
    set_ = false;
    return true;
}

bool SyncEvent::IsSet()
{
    std::lock_guard<std::mutex> hold(mutex_);
    return set_;
}

bool SyncEvent::Wait()
{
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [this] { return set_; });
    return true;
}

} // namespace kit
