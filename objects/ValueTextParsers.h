#pragma once

#include "foundation/HalfFloat.h"

#include <cstdint>

namespace kit
{

// Text to value for the base property types. Like the C run-time number readers they read
// the leading number in base 10 under the current C locale, give 0 for text without one
// (or a null text), and report true; nothing is refused as malformed. Integers too large for
// their reader saturate instead of overflowing; the narrow readers then keep the low bits of
// that 32-bit number ("300" read as an unsigned byte is 44).
bool ParseByteText(int8_t& out, const char* text);
bool ParseUByteText(uint8_t& out, const char* text);
bool ParseShortText(int16_t& out, const char* text);
bool ParseUShortText(uint16_t& out, const char* text);
// Unsigned 32-bit reading: a leading minus negates modulo 2^32, a magnitude above 2^32 - 1
// gives 2^32 - 1.
bool ParseUIntText(uint32_t& out, const char* text);
bool ParseInt64Text(int64_t& out, const char* text);
bool ParseUInt64Text(uint64_t& out, const char* text);
bool ParseHalfText(HalfFloat& out, const char* text);
// True exactly for the text "true", byte for byte; every other text reads as false.
bool ParseBoolText(bool& out, const char* text);
bool ParseIntText(int32_t& out, const char* text);
bool ParseDoubleText(double& out, const char* text);

} // namespace kit
