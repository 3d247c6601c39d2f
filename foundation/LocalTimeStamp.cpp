/*
 * Fills a calendar stamp from the real-time clock in local time, or zeroes it when the clock or
 * the conversion fails.
 */
#include "foundation/LocalTimeStamp.h"

#include <ctime>

namespace kit
{

void LocalTimeStamp::CaptureNow()
{
    timespec now{};
    tm local{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0 || localtime_r(&now.tv_sec, &local) == nullptr)
    {
        Zero();
        return;
    }
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
    // tv_nsec is below one billion, so the result is 0 to 999: 123456789 ns gives 123.
    millisecond = static_cast<int32_t>(now.tv_nsec / 1000000);
}

void LocalTimeStamp::Zero()
{
    *this = LocalTimeStamp();
}

} // namespace kit
