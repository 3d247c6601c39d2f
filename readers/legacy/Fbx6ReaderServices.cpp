// Small services of the 6.x read that its settings and take readers share.
#include "readers/legacy/Fbx6Reader.h"

#include "readers/legacy/ProducerCameraNames.h"

namespace kit
{

KitString Fbx6Reader::ProducerCameraShortName(const char* name)
{
    return WithoutModelPrefix(name, {"Producer Perspective", "Producer Top", "Producer Bottom",
                                     "Producer Front", "Producer Back", "Producer Right",
                                     "Producer Left", "Camera Switcher"});
}

} // namespace kit
