#include "foundation/HighResClock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace kit
{

void KitSleep(uint32_t milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace HighResClock
{

int64_t Ticks()
{
    return static_cast<int64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

int64_t Frequency()
{
    // Every thread that fills the cache stores the same value, so a relaxed store suffices.
    static std::atomic<int64_t> cached{0};
    int64_t frequency = cached.load(std::memory_order_relaxed);
    if (frequency == 0)
    {
        using Period = std::chrono::steady_clock::period;
        frequency = Period::num == 1 && Period::den > 0 ? static_cast<int64_t>(Period::den) : 1;
        cached.store(frequency, std::memory_order_relaxed);
    }
    return frequency;
}

} // namespace HighResClock
} // namespace kit
