#pragma once
// A test-and-set lock that yields the time slice between tries; no fairness, not reentrant.
// Meant for very short critical sections (progress counters, free lists).

#include "foundation/AtomicOps.h"

namespace kit
{

class SpinLock
{
public:
    SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void Lock();
    void Unlock();

private:
    AtomicWord word_{0};
};

} // namespace kit
