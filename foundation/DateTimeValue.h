#pragma once

#include "foundation/KitString.h"

#include <cstdint>

namespace kit
{

// A calendar date and time without time zone (UTC where the kit fills it), the value of
// "DateTime" properties. The zero value (every field 0) means "no date"; every operation that
// would make a value with a field out of range makes the zero value instead. Years run from 0
// to 32767; days are not checked against the month.
class DateTimeValue
{
public:
    DateTimeValue() = default;

    void Clear() { *this = DateTimeValue(); }
    // All fields at once; false, and the zero value, when any is out of range.
    bool Set(int day, int month, int year, int hour, int minute, int second, int millisecond);
    // Each keeps the other half of the value, then checks the whole: false, and the zero
    // value, when it is not valid.
    bool SetDate(int day, int month, int year);
    bool SetTime(int hour, int minute, int second, int millisecond);
    bool IsValid() const;

    int Day() const { return day_; }
    int Month() const { return month_; }
    int Year() const { return year_; }
    int Hour() const { return hour_; }
    int Minute() const { return minute_; }
    int Second() const { return second_; }
    int Millisecond() const { return millisecond_; }

    // "DD/MM/YYYY hh:mm:ss.mmm" for a valid value, the empty text otherwise.
    KitString ToText() const;
    // Reads the form that ToText writes; false, the value unchanged, for a null text, a text
    // that does not hold all seven numbers, or a field out of range.
    bool FromText(const char* text);

    static DateTimeValue NowUtc();

    bool operator==(const DateTimeValue& other) const;
    bool operator!=(const DateTimeValue& other) const { return !(*this == other); }

private:
    uint16_t millisecond_ = 0;
    int16_t year_ = 0;
    uint8_t month_ = 0;
    uint8_t day_ = 0;
    uint8_t hour_ = 0;
    uint8_t minute_ = 0;
    uint8_t second_ = 0;
};

static_assert(sizeof(DateTimeValue) == 10);

} // namespace kit
