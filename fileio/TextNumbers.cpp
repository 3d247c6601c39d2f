#include "fileio/TextNumbers.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace kit::TextNumbers
{

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Skips white space and reads the sign; false when no digit follows.
bool ReadMagnitude(const char*& text, const char* end, bool& negative, uint64_t& magnitude,
                   bool& overflow)
{
    while (text < end && IsSpace(*text))
        ++text;
    negative = false;
    if (text < end && (*text == '+' || *text == '-'))
        negative = *text++ == '-';
    magnitude = 0;
    overflow = false;
    if (text >= end || *text < '0' || *text > '9')
        return false;
    for (; text < end && *text >= '0' && *text <= '9'; ++text)
    {
        uint64_t digit = uint64_t(*text - '0');
        if (magnitude > (UINT64_MAX - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    return true;
}

// strtod under the C locale, for the rare texts that from_chars reports out of range.
double ParseWithCLocale(const char* text, size_t length)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    std::string copy(text, length);
    return cLocale ? strtod_l(copy.c_str(), nullptr, cLocale) : std::strtod(copy.c_str(), nullptr);
}
} // namespace

int64_t ParseSigned(const char* text, size_t length)
{
    bool negative, overflow;
    uint64_t magnitude;
    if (!ReadMagnitude(text, text + length, negative, magnitude, overflow))
        return 0;
    if (negative)
        return overflow || magnitude > uint64_t(INT64_MAX) + 1 ? INT64_MIN
                                                               : int64_t(0 - magnitude);
    return overflow || magnitude > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(magnitude);
}

uint64_t ParseUnsigned(const char* text, size_t length)
{
    bool negative, overflow;
    uint64_t magnitude;
    if (!ReadMagnitude(text, text + length, negative, magnitude, overflow))
        return 0;
    if (overflow)
        return UINT64_MAX;
    return negative ? 0 - magnitude : magnitude;
}

double ParseDouble(const char* text, size_t length)
{
    const char* end = text + length;
    while (text < end && IsSpace(*text))
        ++text;
    // from_chars takes a minus sign but no plus sign.
    if (text < end && *text == '+')
    {
        ++text;
        if (text < end && *text == '-')
            return 0.0;
    }
    double value = 0.0;
    auto [stop, error] = std::from_chars(text, end, value);
    if (error == std::errc::result_out_of_range)
        return ParseWithCLocale(text, size_t(end - text));
    return error == std::errc() ? value : 0.0;
}

} // namespace kit::TextNumbers
