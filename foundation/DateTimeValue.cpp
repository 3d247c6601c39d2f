/*
 * Holds a date and time in narrow fields that are checked by range only, so any month may have day
 * 31. Set is the one writer and calls Clear on any bad field; SetDate and SetTime pass the other
 * half's current fields through it, and one fixed format is used both to print and to parse the
 * text.
 */
#include "foundation/DateTimeValue.h"

#include "foundation/KitFormat.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace kit
{

namespace
{

bool DateInRange(int day, int month, int year)
{
    // No days-per-month or leap-year check: day 31 in month 2 is accepted.
    return day >= 1 && day <= 31 && month >= 1 && month <= 12 && year >= 0 && year <= 32767;
}

bool TimeInRange(int hour, int minute, int second, int millisecond)
{
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 &&
           millisecond >= 0 && millisecond <= 999;
}

constexpr const char* kTextFormat = "%02d/%02d/%04d %02d:%02d:%02d.%03d";

} // namespace

bool DateTimeValue::Set(int day, int month, int year, int hour, int minute, int second,
                        int millisecond)
{
    if (!DateInRange(day, month, year) || !TimeInRange(hour, minute, second, millisecond))
    {
        Clear();
        return false;
    }
    day_ = static_cast<uint8_t>(day);
    month_ = static_cast<uint8_t>(month);
    year_ = static_cast<int16_t>(year);
    hour_ = static_cast<uint8_t>(hour);
    minute_ = static_cast<uint8_t>(minute);
    second_ = static_cast<uint8_t>(second);
    millisecond_ = static_cast<uint16_t>(millisecond);
    return true;
}

bool DateTimeValue::SetDate(int day, int month, int year)
{
    // A bad date also loses the time, since Set calls Clear on any failure.
    return Set(day, month, year, hour_, minute_, second_, millisecond_);
}

bool DateTimeValue::SetTime(int hour, int minute, int second, int millisecond)
{
    return Set(day_, month_, year_, hour, minute, second, millisecond);
}

bool DateTimeValue::IsValid() const
{
    return DateInRange(day_, month_, year_) && TimeInRange(hour_, minute_, second_, millisecond_);
}

KitString DateTimeValue::ToText() const
{
    if (!IsValid())
    {
        return KitString();
    }
    // A five-digit year makes the longest text, 24 characters, so 25 bytes hold it with its
    // terminator.
    char text[25];
    KitFormatText(text, sizeof text, kTextFormat, day_, month_, year_, hour_, minute_, second_,
                  millisecond_);
    return KitString(text);
}

bool DateTimeValue::FromText(const char* text)
{
    if (text == nullptr)
    {
        return false;
    }
    // Every field has a width limit, so no number can overflow its int.
    int day, month, year, hour, minute, second, millisecond;
    if (std::sscanf(text, kTextFormat, &day, &month, &year, &hour, &minute, &second,
                    &millisecond) != 7)
    {
        return false;
    }
    // Parsing into a separate value leaves this one unchanged when a field is out of range.
    DateTimeValue parsed;
    if (!parsed.Set(day, month, year, hour, minute, second, millisecond))
    {
        return false;
    }
    *this = parsed;
    return true;
}

DateTimeValue DateTimeValue::NowUtc()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The sub-second part of the epoch count in milliseconds, taken modulo 1000.
    const auto millisecond =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    std::tm utc{};
    DateTimeValue value;
    // If the conversion fails the default-constructed value is returned.
    if (gmtime_r(&seconds, &utc) != nullptr)
    {
        // tm counts months from 0 and years from 1900, hence the +1 and +1900.
        value.Set(utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec, static_cast<int>(millisecond.count()));
    }
    return value;
}

bool DateTimeValue::operator==(const DateTimeValue& other) const
{
    // Fields are compared as stored, so two invalid values with the same fields are equal.
    return year_ == other.year_ && month_ == other.month_ && day_ == other.day_ &&
           hour_ == other.hour_ && minute_ == other.minute_ && second_ == other.second_ &&
           millisecond_ == other.millisecond_;
}

} // namespace kit
