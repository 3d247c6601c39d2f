// Tick arithmetic of the key storage that cannot overflow: differences of two times are formed
// in 128 bits before they become seconds.
#pragma once

#include "foundation/TimeValue.h"

#include <algorithm>
#include <cstdint>

namespace kit
{

constexpr double kKeyTicksPerSecond = double(TimeValue::TicksPerSecond);

inline double TicksToSecondsExact(__int128 ticks)
{
    return double(ticks) / kKeyTicksPerSecond;
}

inline double SecondsOfTicks(int64_t ticks)
{
    return double(ticks) / kKeyTicksPerSecond;
}

// seconds(later - earlier); the 128-bit path only when the difference leaves 64 bits.
inline double SecondsBetween(int64_t later, int64_t earlier)
{
    int64_t difference;
    if (__builtin_sub_overflow(later, earlier, &difference))
        return TicksToSecondsExact(__int128(later) - earlier);
    return SecondsOfTicks(difference);
}

// The change per second from the earlier key to the later; keys of one time (a file may give
// them) have no slope between them rather than an infinite one.
inline double SlopeBetween(double change, int64_t later, int64_t earlier)
{
    return later != earlier ? change / SecondsBetween(later, earlier) : 0.0;
}

// a + b in ticks, held at the infinities instead of wrapping.
inline TimeValue AddTicksSaturating(TimeValue a, int64_t ticks)
{
    int64_t sum;
    if (__builtin_add_overflow(a.Ticks(), ticks, &sum))
        return ticks > 0 ? TimeValue::Infinite() : TimeValue::MinusInfinite();
    return TimeValue(std::max(sum, TimeValue::MinusInfiniteTicks));
}

} // namespace kit
