#include "engine/StringHash.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace Urho3D
{

StringHash::StringHash(const char* text) : value_(Calculate(text, text ? std::strlen(text) : 0)) {}

// Up to the first NUL, as for a C string.
StringHash::StringHash(const String& text) : StringHash(text.c_str()) {}

unsigned StringHash::Calculate(const char* data, std::size_t length)
{
    unsigned hash = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        // The C library's tolower, in the "C" locale, like the engine version we write for.
        const unsigned c = static_cast<unsigned>(std::tolower(static_cast<unsigned char>(data[i])));
        hash = c + (hash << 6) + (hash << 16) - hash;
    }
    return hash;
}

String StringHash::ToString() const
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value_);
    return text;
}

} // namespace Urho3D
