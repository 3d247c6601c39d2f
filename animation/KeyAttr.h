// The attribute record that animation keys share: the flag word (interpolation, tangent mode,
// weight and velocity switches, selection and display bits) and the four tangent data words,
// with the number of keys that point at it. A record describes the segment that starts at its key
// and the left side of the following key. Records with a share count above 1 are never changed
// in place: the key storage copies them first.
#pragma once

#include "objects/KeyAttrData.h"

#include <cstdint>

namespace kit
{

namespace KeyFlags
{
constexpr uint32_t kInterpolationMask = 0xe;
constexpr uint32_t kConstant = 0x2;
constexpr uint32_t kLinear = 0x4;
constexpr uint32_t kCubic = 0x8;

// On a constant key: the segment takes the next key's value.
constexpr uint32_t kConstantNext = 0x100;
// Tangent modes (flags & kModeMask); auto and user may carry the break bit.
constexpr uint32_t kModeMask = 0xf00;
constexpr uint32_t kAuto = 0x100;
constexpr uint32_t kTcb = 0x200;
constexpr uint32_t kUser = 0x400;
constexpr uint32_t kBreak = 0x800;
constexpr uint32_t kAutoBreak = kAuto | kBreak;
constexpr uint32_t kUserBreak = kUser | kBreak;
constexpr uint32_t kClamp = 0x1000;
constexpr uint32_t kTimeIndependent = 0x2000;
constexpr uint32_t kClampProgressive = 0x6000; // both bits
// The whole tangent field: the mode bits and the generic bits.
constexpr uint32_t kTangentMask = 0x7f00;

constexpr uint32_t kSelected = 0x10000;
constexpr uint32_t kSelectLeft = 0x20000;
constexpr uint32_t kSelectRight = 0x40000;
constexpr uint32_t kSelectionMask = 0x70000;
constexpr uint32_t kShowLeft = 0x100000;
constexpr uint32_t kShowRight = 0x200000;
constexpr uint32_t kShowMask = 0x300000;

constexpr uint32_t kWeightedRight = 0x1000000;
constexpr uint32_t kWeightedNextLeft = 0x2000000;
constexpr uint32_t kWeightedMask = 0x3000000;
constexpr uint32_t kVelocityRight = 0x10000000;
constexpr uint32_t kVelocityNextLeft = 0x20000000;
constexpr uint32_t kVelocityMask = 0x30000000;

// Cubic, auto, time-independent: the process-wide default attribute.
constexpr uint32_t kDefault = kCubic | kAuto | kTimeIndependent;

constexpr uint32_t InterpolationOf(uint32_t flags) { return flags & kInterpolationMask; }
constexpr uint32_t ModeOf(uint32_t flags) { return flags & kModeMask; }
constexpr bool IsCubic(uint32_t flags) { return InterpolationOf(flags) == kCubic; }
constexpr bool IsAutoMode(uint32_t mode) { return mode == kAuto || mode == kAutoBreak; }
constexpr bool IsUserMode(uint32_t mode) { return mode == kUser || mode == kUserBreak; }
} // namespace KeyFlags

// The data words of the default attribute: slopes 0, weights 3333 and 3333, velocities 0.
constexpr KeyAttrData DefaultKeyAttrData()
{
    constexpr uint32_t weights = uint32_t(KeyAttrData::kDefaultWeight) * 0x10001u;
    return KeyAttrData{{0, 0, weights, 0}};
}

struct KeyAttr
{
    uint32_t flags = 0;
    KeyAttrData data;
    int32_t shareCount = 0;

    uint32_t Interpolation() const { return KeyFlags::InterpolationOf(flags); }
    uint32_t Mode() const { return KeyFlags::ModeOf(flags); }
    bool IsCubic() const { return KeyFlags::IsCubic(flags); }
    bool Has(uint32_t bits) const { return (flags & bits) != 0; }
    float Word(int word) const { return data.FloatAt(word); }

    // Equal flags, words 0 and 1 equal as floats (so +0 equals -0 and NaN never equals), and
    // words 2 and 3 equal bit for bit, since they hold 16-bit pairs in user and auto keys.
    bool SameContents(uint32_t otherFlags, const KeyAttrData& otherData) const;
    bool SameContents(const KeyAttr& other) const
    {
        return SameContents(other.flags, other.data);
    }
};

// A key's segment and sides as a whole-key edit gives them: interpolation (0xE bits), tangent
// mode (0x7F00 bits), the right and next-left slopes (or auto biases), the weighted switches
// (0x3000000 bits), and the weights and velocities of both sides as fractions.
struct KeyAttrSettings
{
    uint32_t interpolation = KeyFlags::kCubic;
    uint32_t tangentMode = KeyFlags::kAuto;
    float rightSlope = 0.0f;
    float nextLeftSlope = 0.0f;
    uint32_t weightedMode = 0;
    float rightWeight = kDefaultWeight;
    float nextLeftWeight = kDefaultWeight;
    float rightVelocity = 0.0f;
    float nextLeftVelocity = 0.0f;
};

// Sets the interpolation; a key that becomes cubic from another interpolation loses its weight
// and velocity switches and gets weights 3333 and velocities 0.
void SetKeyInterpolation(uint32_t& flags, KeyAttrData& data, uint32_t interpolation);
// Gives a record the settings: the interpolation as above, the tangent mode (auto on a cubic key
// adds the time-independent bit), the words, clamped weights, saturated velocities; the
// tangent display bits are cleared.
void AssignKeyAttr(uint32_t& flags, KeyAttrData& data, const KeyAttrSettings& settings);

} // namespace kit
