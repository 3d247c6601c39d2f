/*
 * Lock retries test-and-set, yielding with KitSleep(0) between tries; Unlock stores zero.
 */
#include "foundation/SpinLock.h"

#include "foundation/HighResClock.h"

namespace kit
{

void SpinLock::Lock()
{
    while (AtomicOps::TestAndSet(word_) != 0)
        KitSleep(0);
}

void SpinLock::Unlock()
{
    word_.store(0);
}

} // namespace kit
