#include "fileio/PropertyRecordFlags.h"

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

// The channel code after the first occurrence of the letter (the end reads as any other
// character); 0 without the letter.
uint32_t ChannelsAfter(std::string_view text, char letter)
{
    const size_t at = text.find(letter);
    if (at == std::string_view::npos)
        return 0;
    return ChannelCode(at + 1 < text.size() ? text[at + 1] : '\0');
}

} // namespace

PropertyRecordFlags PropertyRecordFlags::Parse(const char* text)
{
    return text ? Parse(std::string_view(text)) : PropertyRecordFlags();
}

PropertyRecordFlags PropertyRecordFlags::Parse(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    PropertyRecordFlags flags;
    flags.animatable = text.find('A') != std::string_view::npos;
    flags.animated = text.find('+') != std::string_view::npos;
    flags.userDefined = text.find('U') != std::string_view::npos;
    flags.hidden = text.find('H') != std::string_view::npos;
    flags.lockBits = ChannelsAfter(text, 'L') << 7;
    flags.muteBits = ChannelsAfter(text, 'M') << 11;
    return flags;
}

} // namespace kit
