#pragma once

#include <cstdint>

namespace kit
{

// A calendar time read from the local clock: month 1 to 12, day 1 to 31, hour 0 to 23,
// millisecond 0 to 999. All zero stands for no time.
struct LocalTimeStamp
{
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t millisecond = 0;

    // Fills the fields from the local time now; all zero when the clock cannot be read.
    void CaptureNow();
    void Zero();
};

} // namespace kit
