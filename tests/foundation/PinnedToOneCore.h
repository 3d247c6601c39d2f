// Runs the calling thread on one processor for the scope (the first its affinity allows), as
// taskset -c would, and gives it back the processors it had when the scope ends.
#pragma once

#include <sched.h>

class PinnedToOneCore
{
public:
    PinnedToOneCore()
    {
        pinned_ = sched_getaffinity(0, sizeof before_, &before_) == 0;
        if (!pinned_)
            return;
        int first = 0;
        while (!CPU_ISSET(first, &before_))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~PinnedToOneCore()
    {
        if (pinned_)
            sched_setaffinity(0, sizeof before_, &before_);
    }
    PinnedToOneCore(const PinnedToOneCore&) = delete;
    PinnedToOneCore& operator=(const PinnedToOneCore&) = delete;

    bool Pinned() const { return pinned_; }
    // The processors the thread had before.
    int CoresBefore() const { return CPU_COUNT(&before_); }

private:
    cpu_set_t before_;
    bool pinned_ = false;
};
