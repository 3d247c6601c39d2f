#pragma once
// A manual-reset event, initially clear: once set it releases every waiter until reset.

#include <condition_variable>
#include <mutex>

namespace kit
{

class SyncEvent
{
public:
    SyncEvent() = default;
    SyncEvent(const SyncEvent&) = delete;
    SyncEvent& operator=(const SyncEvent&) = delete;
    virtual ~SyncEvent() = default;

    bool Set();
    bool Reset();
    bool IsSet();
    // Blocks until the event is set; true then.
    bool Wait();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
};

} // namespace kit
