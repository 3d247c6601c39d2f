// Tick arithmetic of the key storage that cannot overflow: differences of two times are formed
// in 128 bits before they become seconds.
#pragma once

#include "foundation/TimeValue.h"

#include <cstdint>

namespace kit
{

constexpr double kKeyTicksPerSecond = double(TimeValue::TicksPerSecond);

inline double TicksToSecondsExact(__int128 ticks)
{
    return double(ticks) / kKeyTicksPerSecond;
}

// seconds(later - earlier); the 128-bit path only when the difference leaves 64 bits.
inline double SecondsBetween(int64_t later, int64_t earlier)
{
    int64_t difference;
    if (__builtin_sub_overflow(later, earlier, &difference))
        return TicksToSecondsExact(__int128(later) - earlier);
    return double(difference) / kKeyTicksPerSecond;
}

} // namespace kit
