/*
 * Turns text into numbers using the C run-time readers strtoll, strtoull and strtod. The 8-, 16-
 * and 32-bit signed readers first clamp through ReadInt32 and then keep the low bits. The unsigned
 * 32-bit reader handles its sign and overflow itself, and the half reader reads a double and
 * narrows it.
 */
#include "objects/ValueTextParsers.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace kit
{

namespace
{

// The signed 32-bit reading of a text, clamped to the int32 range.
int32_t ReadInt32(const char* text)
{
    if (text == nullptr)
    {
        return 0;
    }
    // strtoll already saturates at the 64-bit limits, and the checks below clamp again to 32 bits.
    // For example, "3000000000" gives INT32_MAX.
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
    {
        return INT32_MAX;
    }
    if (value < INT32_MIN)
    {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

} // namespace

bool ParseByteText(int8_t& out, const char* text)
{
    // The cast passes through uint8_t so that only the low 8 bits are kept. For example, "200"
    // gives -56.
    out = static_cast<int8_t>(static_cast<uint8_t>(ReadInt32(text)));
    return true;
}

bool ParseUByteText(uint8_t& out, const char* text)
{
    out = static_cast<uint8_t>(ReadInt32(text));
    return true;
}

bool ParseShortText(int16_t& out, const char* text)
{
    out = static_cast<int16_t>(static_cast<uint16_t>(ReadInt32(text)));
    return true;
}

bool ParseUShortText(uint16_t& out, const char* text)
{
    out = static_cast<uint16_t>(ReadInt32(text));
    return true;
}

bool ParseUIntText(uint32_t& out, const char* text)
{
    out = 0;
    if (text == nullptr)
    {
        return true;
    }
    const char* p = text;
    // Whitespace and the sign are consumed here so that strtoull only ever sees a magnitude. This
    // lets overflow be judged on that magnitude alone.
    while (std::isspace(static_cast<unsigned char>(*p)))
    {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
    {
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p)))
    {
        return true;
    }
    // errno is saved and restored, so the caller's errno survives the range check.
    const int savedErrno = errno;
    errno = 0;
    const unsigned long long magnitude = std::strtoull(p, nullptr, 10);
    const bool overflow = errno == ERANGE || magnitude > UINT32_MAX;
    errno = savedErrno;
    if (overflow)
    {
        out = UINT32_MAX;
    }
    else
    {
        // "-1" gives magnitude 1, which becomes 0u - 1 = 4294967295. A negative number that
        // overflows, such as "-5000000000", still gives UINT32_MAX.
        out = negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(magnitude))
                       : static_cast<uint32_t>(magnitude);
    }
    return true;
}

bool ParseInt64Text(int64_t& out, const char* text)
{
    out = text != nullptr ? static_cast<int64_t>(std::strtoll(text, nullptr, 10)) : 0;
    return true;
}

bool ParseUInt64Text(uint64_t& out, const char* text)
{
    out = text != nullptr ? static_cast<uint64_t>(std::strtoull(text, nullptr, 10)) : 0;
    return true;
}

bool ParseHalfText(HalfFloat& out, const char* text)
{
    double value = 0.0;
    ParseDoubleText(value, text);
    // The double is narrowed to float and then to half, so the precision is lost in two steps.
    out = HalfFloat::FromFloat(static_cast<float>(value));
    return true;
}

bool ParseBoolText(bool& out, const char* text)
{
    out = text != nullptr && std::strcmp(text, "true") == 0;
    return true;
}

bool ParseIntText(int32_t& out, const char* text)
{
    out = ReadInt32(text);
    return true;
}

bool ParseDoubleText(double& out, const char* text)
{
    out = text != nullptr ? std::strtod(text, nullptr) : 0.0;
    return true;
}

} // namespace kit
