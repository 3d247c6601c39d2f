// The constant key reduction that both reducer filters run on one key storage: keys that lie,
// with the two keys on each side, inside a value band around the first key of their run and
// have flat tangents (or are linear or constant) go. The band's half-width is the channel's
// precision, chosen by the channel's (or its parent's) name.
#pragma once

#include "foundation/TimeValue.h"

namespace kit
{

class AnimKeyCurve;

struct ConstantKeyReduction
{
    double valueTolerance = 0.0;
    bool keepFirstAndLast = false;
    bool keepOneKey = false;
    bool autoKeysOnly = true;
    // The key-storage level keeps its band in single precision.
    bool floatBand = false;

    // The keys first..last (the span's keys) reduced. When every key goes, the curve's default
    // value becomes the first key's value. False without keys.
    bool Run(AnimKeyCurve& curve, int first, int last) const;
};

// The precisions of the four kinds of channel, and the one a channel takes by its own name or,
// failing that, its parent's: "R"/"Lcl Rotation", "S"/"Lcl Scaling", "T"/"Lcl Translation".
struct ChannelPrecisions
{
    double translation = 0.0;
    double rotation = 0.0;
    double scaling = 0.0;
    double other = 0.0;

    double For(const char* name, const char* parentName) const;
};

} // namespace kit
