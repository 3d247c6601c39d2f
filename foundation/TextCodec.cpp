#include "foundation/TextCodec.h"

#include "foundation/KitMemory.h"

#include <cstring>

namespace kit
{

namespace
{

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point of a NUL-terminated UTF-8 text and advances past it. A malformed
// sequence yields U+FFFD and consumes only its longest valid prefix, so the terminator (which
// is never a continuation byte) always stops the walk.
char32_t DecodeUtf8(const unsigned char*& p)
{
    unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    int extra;
    unsigned char low = 0x80, high = 0xBF;
    char32_t value;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        extra = 1;
        value = lead & 0x1F;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        extra = 2;
        value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        extra = 3;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90; // overlong
        else if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF
    }
    else
        return kReplacement;

    for (int i = 0; i < extra; ++i)
    {
        unsigned char next = *p;
        if (next < low || next > high)
            return kReplacement;
        value = (value << 6) | (next & 0x3F);
        ++p;
        low = 0x80;
        high = 0xBF;
    }
    return value;
}

char32_t DecodeUtf16(const char16_t*& p)
{
    char32_t unit = *p++;
    if (unit < 0xD800 || unit > 0xDFFF)
        return unit;
    if (unit <= 0xDBFF && *p >= 0xDC00 && *p <= 0xDFFF)
        return 0x10000 + ((unit - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
    return kReplacement;
}

size_t EncodeUtf8(char32_t c, char* out)
{
    if (c < 0x80)
    {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800)
    {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000)
    {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

size_t WideLength(const char16_t* text)
{
    size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

// Writes the UTF-16 form of a UTF-8 text into a block of n + 1 units: each source byte yields
// at most one unit (a four-byte sequence yields two).
char16_t* Utf8ToUtf16Block(const char* source, size_t* units)
{
    size_t n = std::strlen(source);
    size_t bytes;
    if (!KitSizeMul(n + 1, sizeof(char16_t), &bytes))
        return nullptr;
    char16_t* out = static_cast<char16_t*>(KitMalloc(bytes));
    if (!out)
        return nullptr;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(source);
    size_t used = 0;
    while (*p)
    {
        char32_t c = DecodeUtf8(p);
        if (c >= 0x10000)
        {
            c -= 0x10000;
            out[used++] = char16_t(0xD800 + (c >> 10));
            out[used++] = char16_t(0xDC00 + (c & 0x3FF));
        }
        else
            out[used++] = char16_t(c);
    }
    std::memset(out + used, 0, bytes - used * sizeof(char16_t));
    *units = n + 1;
    return out;
}

// The bytes of the UTF-8 form of a UTF-16 text, terminator included.
size_t Utf8SizeOf(const char16_t* source)
{
    char scratch[4];
    size_t bytes = 1;
    while (*source)
        bytes += EncodeUtf8(DecodeUtf16(source), scratch);
    return bytes;
}

// Writes the UTF-8 form of a UTF-16 text into a block of the given byte capacity, which the
// caller has sized for it; the rest of the block is zero.
char* Utf16ToUtf8Block(const char16_t* source, size_t capacity)
{
    char* out = static_cast<char*>(KitMalloc(capacity));
    if (!out)
        return nullptr;
    size_t used = 0;
    while (*source)
        used += EncodeUtf8(DecodeUtf16(source), out + used);
    std::memset(out + used, 0, capacity - used);
    return out;
}

void Utf16ToNarrow(const char16_t* source, char** result, size_t* size, size_t unitsPerChar)
{
    *result = nullptr;
    if (!source)
        return;
    // Every unit yields at most three bytes (a surrogate pair yields four for two units).
    size_t capacity;
    if (!KitSizeMul(WideLength(source) + 1, unitsPerChar, &capacity))
        return;
    *result = Utf16ToUtf8Block(source, capacity);
    if (*result && size)
        *size = capacity;
}

// UTF-8 to UTF-16 and back, in a block of exactly the result's size.
void Utf8RoundTrip(const char* source, char** result, size_t* size)
{
    *result = nullptr;
    if (!source)
        return;
    size_t units;
    char16_t* wide = Utf8ToUtf16Block(source, &units);
    if (!wide)
        return;
    size_t bytes = Utf8SizeOf(wide);
    *result = Utf16ToUtf8Block(wide, bytes);
    KitFree(wide);
    if (*result && size)
        *size = bytes;
}

} // namespace

namespace TextCodec
{

void Utf8ToUtf16(const char* source, char16_t** result, size_t* size)
{
    *result = nullptr;
    if (!source)
        return;
    size_t units;
    *result = Utf8ToUtf16Block(source, &units);
    if (*result && size)
        *size = units;
}

void Utf16ToUtf8(const char16_t* source, char** result, size_t* size)
{
    Utf16ToNarrow(source, result, size, 8);
}

void Utf16ToAnsi(const char16_t* source, char** result, size_t* size)
{
    Utf16ToNarrow(source, result, size, 3);
}

void AnsiToUtf16(const char* source, char16_t** result, size_t* size)
{
    Utf8ToUtf16(source, result, size);
}

void AnsiToUtf8(const char* source, char** result, size_t* size)
{
    Utf8RoundTrip(source, result, size);
}

void Utf8ToAnsi(const char* source, char** result, size_t* size)
{
    Utf8RoundTrip(source, result, size);
}

} // namespace TextCodec

} // namespace kit
