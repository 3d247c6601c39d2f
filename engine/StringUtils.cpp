#include "engine/StringUtils.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Urho3D
{

namespace
{

// "%g" of a value that is an integer below 1e6, or such an integer over a power of ten up to
// 1e5 (0.5, 0.25, 81.25): its digits as they are, without exponent or rounding; null for any
// other value. Most values a scene or material holds are such. The test is exact, since a
// float times at most 1e5 is exact in double.
char* ShortDecimalText(char* text, float value)
{
    constexpr long powers[] = {1, 10, 100, 1000, 10000, 100000};
    const double magnitude = std::fabs(static_cast<double>(value));
    for (int places = 0; places < 6; ++places)
    {
        const double scaled = magnitude * static_cast<double>(powers[places]);
        if (!(scaled < 1e6))
            return nullptr;
        if (scaled != std::floor(scaled))
            continue;
        const long digits = static_cast<long>(scaled);
        if (std::signbit(value))
            *text++ = '-';
        text = std::to_chars(text, text + 8, digits / powers[places]).ptr;
        if (places)
        {
            // The fewest places: the last digit is not 0.
            *text++ = '.';
            long fraction = digits % powers[places];
            for (int i = places - 1; i >= 0; --i, fraction /= 10)
                text[i] = static_cast<char>('0' + fraction % 10);
            text += places;
        }
        return text;
    }
    return nullptr;
}

} // namespace

String FloatToText(float value)
{
    // What "%g" writes (six significant digits, ties to even), without the cost of printf:
    // writing a scene or a material formats a float for every value it holds.
    char text[32];
    if (char* end = ShortDecimalText(text, value))
        return String(text, end);
    const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                   std::chars_format::general, 6);
    return String(text, end.ptr);
}

String DoubleToText(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

String IntToText(int value)
{
    char text[16];
    return String(text, std::to_chars(text, text + sizeof text, value).ptr);
}

String UIntToText(unsigned value)
{
    char text[16];
    return String(text, std::to_chars(text, text + sizeof text, value).ptr);
}

String BoolToText(bool value)
{
    return value ? "true" : "false";
}

float ToFloat(const String& text)
{
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

double ToDouble(const String& text)
{
    return std::strtod(text.c_str(), nullptr);
}

int ToInt(const String& text)
{
    // Out-of-range text saturates rather than wrapping.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

unsigned ToUInt(const String& text)
{
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    return value > UINT_MAX ? UINT_MAX : static_cast<unsigned>(value);
}

bool ToBool(const String& text)
{
    for (const char c : text)
    {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower == 't' || lower == 'y' || lower == '1';
    }
    return false;
}

StringVector SplitText(const String& text, char separator)
{
    StringVector segments;
    std::size_t start = 0;
    while (start <= text.size())
    {
        std::size_t end = text.find(separator, start);
        if (end == String::npos)
            end = text.size();
        if (end > start)
            segments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

bool EqualsNoCase(const String& a, const String& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace Urho3D
