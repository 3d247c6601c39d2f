/*
 * Wraps std::recursive_mutex. LockSpinning polls try_lock, sleeping zero between tries, instead of
 * blocking.
 */
#include "foundation/Mutex.h"

#include "foundation/HighResClock.h"

namespace kit
{

Mutex::Mutex(bool initiallyLocked)
{
    if (initiallyLocked)
        mutex_.lock();
}

void Mutex::Lock()
{
    mutex_.lock();
}

void Mutex::Unlock()
{
    mutex_.unlock();
}

bool Mutex::LockSpinning()
{
    while (!mutex_.try_lock())
        KitSleep(0);
    return true;
}

} // namespace kit
