#include "engine/StringUtils.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace Urho3D
{

String FloatToText(float value)
{
    // What "%g" writes (six significant digits, ties to even), without the cost of printf:
    // writing a scene or a material formats a float for every value it holds.
    char text[32];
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
