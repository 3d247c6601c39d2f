// Small services of the 6.x read that its settings and take readers share.
#include "readers/legacy/Fbx6Reader.h"

#include <cstring>

namespace kit
{

KitString Fbx6Reader::ProducerCameraShortName(const char* name)
{
    static const char* const kShortNames[] = {
        "Producer Perspective", "Producer Top",   "Producer Bottom", "Producer Front",
        "Producer Back",        "Producer Right", "Producer Left",   "Camera Switcher"};
    const char* text = name ? name : "";
    constexpr size_t kPrefixLength = 7; // "Model::"
    if (std::strncmp(text, "Model::", kPrefixLength) == 0)
        for (const char* shortName : kShortNames)
            if (std::strcmp(text + kPrefixLength, shortName) == 0)
                return KitString(shortName);
    return KitString(text);
}

} // namespace kit
