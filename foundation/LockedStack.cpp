#include "foundation/LockedStack.h"

#include <cstring>

namespace kit
{

void LockedStack::Push(void* block)
{
    lock_.Lock();
    std::memcpy(block, &top_, sizeof top_);
    top_ = block;
    lock_.Unlock();
}

void* LockedStack::Pop()
{
    // The top is read only under the lock: a peek without it races with Push.
    lock_.Lock();
    void* block = top_;
    if (block)
        std::memcpy(&top_, block, sizeof top_);
    lock_.Unlock();
    return block;
}

} // namespace kit
