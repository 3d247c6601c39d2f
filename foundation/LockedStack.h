#pragma once
// An intrusive stack of free blocks guarded by a spin lock: a stacked block holds the
// pointer to the next one in its first pointer-sized bytes, so every block must be at
// least that large. The stack owns nothing.

#include "foundation/SpinLock.h"

namespace kit
{

class LockedStack
{
public:
    LockedStack() = default;
    LockedStack(const LockedStack&) = delete;
    LockedStack& operator=(const LockedStack&) = delete;

    void Push(void* block);
    // The most recently pushed block, or null when the stack is empty.
    void* Pop();

private:
    SpinLock lock_;
    void* top_ = nullptr;
};

} // namespace kit
