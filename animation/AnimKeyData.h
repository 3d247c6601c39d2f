// One whole key as the key storage takes and gives it: time, value, and the contents of its
// attribute record (flags and the four tangent data words). A new one is a cubic auto key with
// flat slopes and default weights.
#pragma once

#include "animation/KeyAttr.h"
#include "foundation/TimeValue.h"

namespace kit
{

struct AnimKeyData
{
    TimeValue time;
    float value = 0.0f;
    uint32_t flags = KeyFlags::kDefault;
    KeyAttrData data = DefaultKeyAttrData();
};

} // namespace kit
