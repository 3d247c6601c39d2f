#pragma once

#include "foundation/TimeValue.h"

namespace kit
{

// A span of time from start to stop. Either order is allowed: a stop before the start makes a
// reversed span, and every operation treats the pair as the half-open range they bound.
struct TimeSpan
{
    TimeValue start;
    TimeValue stop;

    constexpr TimeSpan() = default;
    constexpr TimeSpan(TimeValue spanStart, TimeValue spanStop) : start(spanStart), stop(spanStop)
    {
    }

    // start <= time < stop, or stop <= time < start for a reversed span.
    bool Contains(TimeValue time) const;
    // Direction 1 takes the smaller start and the larger stop of the two spans; any other
    // direction the larger start and the smaller stop.
    void Widen(const TimeSpan& other, int32_t direction);
    // The common part of two spans of the same direction (reversed for reversed spans); two
    // zeros when the directions differ or nothing is common.
    TimeSpan Overlap(const TimeSpan& other) const;

    bool operator==(const TimeSpan&) const = default;
};

} // namespace kit
