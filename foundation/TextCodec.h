// Conversions between UTF-8, UTF-16 and the ANSI code page, which on this platform is UTF-8.
// Each takes a NUL-terminated source, stores a new NUL-terminated block (released with KitFree)
// or null in *result, and the block's size in characters of the result in *size when size is
// not null. A null source leaves *result null and *size untouched. Malformed sequences become
// U+FFFD; nothing is read past the source's terminator.
#pragma once

#include <cstddef>

namespace kit
{

namespace TextCodec
{
// Size reported: n + 1 wide characters, n the source's byte length.
void Utf8ToUtf16(const char* source, char16_t** result, size_t* size = nullptr);
// Size reported: 8 x (w + 1) bytes, w the source's length in 16-bit units.
void Utf16ToUtf8(const char16_t* source, char** result, size_t* size = nullptr);
// Size reported: the block's byte size, room for the UTF-8 form of every unit.
void Utf16ToAnsi(const char16_t* source, char** result, size_t* size = nullptr);
// Size reported: n + 1 wide characters.
void AnsiToUtf16(const char* source, char16_t** result, size_t* size = nullptr);
// Size reported: the bytes of the result, terminator included (malformed input is normalised).
void AnsiToUtf8(const char* source, char** result, size_t* size = nullptr);
void Utf8ToAnsi(const char* source, char** result, size_t* size = nullptr);
} // namespace TextCodec

} // namespace kit
