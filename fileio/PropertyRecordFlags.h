// The flags text of a "P" record: letters in any order, "A" animatable, "+" animated, "U"
// user-defined, "H" hidden, "L" and "M" each followed by a character giving the locked and the
// muted channels ('1'..'9' are 1..9, 'a'..'e' 10..14, anything else, the end included, 15).
#pragma once

#include <cstdint>
#include <string_view>

namespace kit
{

struct PropertyRecordFlags
{
    bool animatable = false;
    bool animated = false;
    bool userDefined = false;
    bool hidden = false;
    // Already in place in the property flag word (0x780 and 0x7800).
    uint32_t lockBits = 0;
    uint32_t muteBits = 0;

    // Null reads as no flags; a view ends at its first NUL, as the same C string would.
    static PropertyRecordFlags Parse(const char* text);
    static PropertyRecordFlags Parse(std::string_view text);
};

} // namespace kit
