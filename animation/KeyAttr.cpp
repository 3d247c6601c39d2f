#include "animation/KeyAttr.h"

#include <cmath>

namespace kit
{

bool KeyAttr::SameContents(uint32_t otherFlags, const KeyAttrData& otherData) const
{
    return flags == otherFlags && data.FloatAt(0) == otherData.FloatAt(0) &&
           data.FloatAt(1) == otherData.FloatAt(1) && data.words[2] == otherData.words[2] &&
           data.words[3] == otherData.words[3];
}

int16_t EncodeKeyScaled(float value)
{
    const float product = value * kKeyScale;
    if (std::isnan(product))
        return 0;
    if (product >= 32767.0f)
        return INT16_MAX;
    if (product <= -32768.0f)
        return INT16_MIN;
    return int16_t(product);
}

int16_t EncodeKeyWeight(float weight)
{
    if (weight > kMaxWeight)
        weight = kMaxWeight;
    if (!(weight >= kMinWeight)) // NaN too
        weight = kMinWeight;
    return EncodeKeyScaled(weight);
}

} // namespace kit
