/*
 * Tests membership in spans and merges or intersects spans that may run in either direction,
 * choosing each bound by comparing the two spans' starts and stops.
 */
#include "foundation/TimeSpan.h"

#include <algorithm>

namespace kit
{

bool TimeSpan::Contains(TimeValue time) const
{
    if (start <= stop)
        return start <= time && time < stop;
    return stop <= time && time < start;
}

void TimeSpan::Widen(const TimeSpan& other, int32_t direction)
{
    if (direction == 1)
    {
        start = std::min(start, other.start);
        stop = std::max(stop, other.stop);
    }
    else
    {
        start = std::max(start, other.start);
        stop = std::min(stop, other.stop);
    }
}

TimeSpan TimeSpan::Overlap(const TimeSpan& other) const
{
    const bool forward = start <= stop;
    // Spans of mixed direction have no common part.
    if (forward != (other.start <= other.stop))
        return TimeSpan();
    if (forward)
    {
        // Example: (0, 10) and (5, 20) give (5, 10), while reversed (10, 0) and (20, 5) give (10,
        // 5).
        const TimeSpan common(std::max(start, other.start), std::min(stop, other.stop));
        return common.start < common.stop ? common : TimeSpan();
    }
    const TimeSpan common(std::min(start, other.start), std::max(stop, other.stop));
    return common.stop < common.start ? common : TimeSpan();
}

} // namespace kit
