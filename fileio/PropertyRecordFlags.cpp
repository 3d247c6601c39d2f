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

} // namespace

PropertyRecordFlags PropertyRecordFlags::Parse(const char* text)
{
    return text ? Parse(std::string_view(text)) : PropertyRecordFlags();
}

PropertyRecordFlags PropertyRecordFlags::Parse(std::string_view text)
{
    // One pass: the first "L" and the first "M" give the channels (the end, or a NUL, reads as
    // any other character after them); a NUL ends the text.
    PropertyRecordFlags flags;
    bool lockSeen = false;
    bool muteSeen = false;
    for (size_t i = 0; i < text.size() && text[i] != '\0'; ++i)
    {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (text[i])
        {
        case 'A': flags.animatable = true; break;
        case '+': flags.animated = true; break;
        case 'U': flags.userDefined = true; break;
        case 'H': flags.hidden = true; break;
        case 'L':
            if (!lockSeen)
                flags.lockBits = ChannelCode(next) << 7;
            lockSeen = true;
            break;
        case 'M':
            if (!muteSeen)
                flags.muteBits = ChannelCode(next) << 11;
            muteSeen = true;
            break;
        default: break;
        }
    }
    return flags;
}

} // namespace kit
