#pragma once
// Sleeping and the monotonic high-resolution clock.
// KitSleep(0) gives up the rest of the time slice; Ticks / Frequency gives seconds.

#include <cstdint>

namespace kit
{

void KitSleep(uint32_t milliseconds);

namespace HighResClock
{

// Current counter value; counts only forwards.
int64_t Ticks();

// Counter ticks per second, asked once and then cached; never 0.
int64_t Frequency();

} // namespace HighResClock
} // namespace kit
