#include "foundation/ProcessHashKey.h"

#include <chrono>
#include <sys/random.h>

namespace kit
{

uint64_t DrawProcessHashKey()
{
    uint64_t key = 0;
    if (::getrandom(&key, sizeof key, GRND_NONBLOCK) == ssize_t(sizeof key))
        return key;
    // No entropy yet (early boot): the clock and a stack address still differ between runs.
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           uint64_t(reinterpret_cast<uintptr_t>(&key));
}

} // namespace kit
