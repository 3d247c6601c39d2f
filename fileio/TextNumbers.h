// Numbers of ASCII FBX text, read from a token that need not end with a NUL, as the C library's
// atoi/strtol/strtoul/strtod read them under the "C" locale, whatever the process locale is:
// leading white space and a sign are taken, reading stops at the first character that does not
// fit, and a token without a number gives 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit::TextNumbers
{

// strtoll: saturates at the 64-bit limits.
int64_t ParseSigned(const char* text, size_t length);
// strtoull: a too large magnitude gives the largest value; a minus sign negates modulo 2^64.
uint64_t ParseUnsigned(const char* text, size_t length);
// strtod: out-of-range magnitudes give infinity or (near) zero as strtod does.
double ParseDouble(const char* text, size_t length);

} // namespace kit::TextNumbers
