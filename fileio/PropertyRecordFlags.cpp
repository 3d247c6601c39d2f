#include "fileio/PropertyRecordFlags.h"

#include <cstring>

namespace kit
{

namespace
{

uint32_t ChannelCode(char c)
{
    if (c >= '1' && c <= '9')
        return uint32_t(c - '0');
    if (c >= 'a' && c <= 'e')
        return uint32_t(c - 'a' + 10);
    return 15;
}

// The channel code after the first occurrence of the letter; 0 without the letter.
uint32_t ChannelsAfter(const char* text, char letter)
{
    const char* at = std::strchr(text, letter);
    return at ? ChannelCode(at[1]) : 0;
}

} // namespace

PropertyRecordFlags PropertyRecordFlags::Parse(const char* text)
{
    PropertyRecordFlags flags;
    if (!text)
        return flags;
    flags.animatable = std::strchr(text, 'A') != nullptr;
    flags.animated = std::strchr(text, '+') != nullptr;
    flags.userDefined = std::strchr(text, 'U') != nullptr;
    flags.hidden = std::strchr(text, 'H') != nullptr;
    flags.lockBits = ChannelsAfter(text, 'L') << 7;
    flags.muteBits = ChannelsAfter(text, 'M') << 11;
    return flags;
}

} // namespace kit
