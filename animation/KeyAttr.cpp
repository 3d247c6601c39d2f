/*
 * Compares attribute records and writes interpolation and whole-key settings into a flag word and
 * its data words, clearing or defaulting the bits that a new interpolation leaves stale.
 */
#include "animation/KeyAttr.h"

namespace kit
{

bool KeyAttr::SameContents(uint32_t otherFlags, const KeyAttrData& otherData) const
{
    return flags == otherFlags && data.FloatAt(0) == otherData.FloatAt(0) &&
           data.FloatAt(1) == otherData.FloatAt(1) && data.words[2] == otherData.words[2] &&
           data.words[3] == otherData.words[3];
}

void SetKeyInterpolation(uint32_t& flags, KeyAttrData& data, uint32_t interpolation)
{
    using namespace KeyFlags;
    // Only a change into cubic from another interpolation resets the data; a key that is already
    // cubic keeps its weights and velocities.
    if (!IsCubic(flags) && IsCubic(interpolation))
    {
        flags &= ~(kWeightedMask | kVelocityMask);
        // Word 2 gets the default weight pair and word 3 gets zero velocities.
        data.words[2] = DefaultKeyAttrData().words[2];
        data.words[3] = 0;
    }
    // Bits of interpolation outside the interpolation mask are ignored.
    flags = (flags & ~kInterpolationMask) | (interpolation & kInterpolationMask);
}

void AssignKeyAttr(uint32_t& flags, KeyAttrData& data, const KeyAttrSettings& settings)
{
    using namespace KeyFlags;
    SetKeyInterpolation(flags, data, settings.interpolation);
    uint32_t tangent = settings.tangentMode & kTangentMask;
    // Any mode carrying the 0x100 bit counts here, auto and auto-break alike, and only when the
    // new interpolation is cubic.
    if (IsCubic(settings.interpolation) && (tangent & kAuto))
        tangent |= kTimeIndependent;
    flags = (flags & ~kTangentMask) | tangent;
    data.SetFloatAt(0, settings.rightSlope);
    data.SetFloatAt(1, settings.nextLeftSlope);
    flags = (flags & ~kWeightedMask) | (settings.weightedMode & kWeightedMask);
    data.SetShortAt(2, EncodeKeyWeight(settings.rightWeight));
    data.SetShortAt(3, EncodeKeyWeight(settings.nextLeftWeight));
    data.SetShortAt(4, EncodeKeyScaled(settings.rightVelocity));
    data.SetShortAt(5, EncodeKeyScaled(settings.nextLeftVelocity));
    // The show bits are cleared, while the selection bits are kept.
    flags &= ~kShowMask;
}

} // namespace kit
