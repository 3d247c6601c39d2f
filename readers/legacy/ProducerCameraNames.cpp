/*
 * Strips "Model::" only when the rest matches a short name exactly, and the result is then built
 * from the caller's short name.
 */
#include "readers/legacy/ProducerCameraNames.h"

#include <cstring>

namespace kit
{

KitString WithoutModelPrefix(const char* name, std::initializer_list<const char*> shortNames)
{
    const char* text = name ? name : "";
    constexpr size_t kPrefixLength = 7; // "Model::"
    if (std::strncmp(text, "Model::", kPrefixLength) == 0)
        for (const char* shortName : shortNames)
            if (std::strcmp(text + kPrefixLength, shortName) == 0)
                return KitString(shortName);
    // Any other name, such as "Model::" followed by a name outside the list, keeps its prefix.
    return KitString(text);
}

} // namespace kit
