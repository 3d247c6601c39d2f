// The changes a key storage has recorded and not yet delivered: the union of their event bits,
// the lowest and highest key index they touched (-1 for none) and how many there were.
#pragma once

#include <cstdint>

namespace kit
{

namespace KeyEvents
{
constexpr uint32_t kDefaultValue = 0x1;
constexpr uint32_t kKeys = 0x10; // in every key event
constexpr uint32_t kSelection = 0x100;
constexpr uint32_t kDestroyed = 0x200;
constexpr uint32_t kAdded = 0x800;
constexpr uint32_t kRemoved = 0x1000;
constexpr uint32_t kValue = 0x2000;
constexpr uint32_t kTime = 0x4000;
constexpr uint32_t kAttr = 0x8000;

constexpr uint32_t kKeyAdded = kAdded | kKeys;
constexpr uint32_t kKeyRemoved = kRemoved | kKeys;
constexpr uint32_t kKeyValue = kValue | kKeys;
constexpr uint32_t kKeyTime = kTime | kKeys;
constexpr uint32_t kKeyAttr = kAttr | kKeys; // also curve settings, with index -1
constexpr uint32_t kWholeKey = kValue | kTime | kAttr | kKeys;
} // namespace KeyEvents

struct KeyChangeRecord
{
    uint32_t events = KeyEvents::kDestroyed;
    int32_t first = -1;
    int32_t last = -1;
    int32_t count = 0;
};

} // namespace kit
