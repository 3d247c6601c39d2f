// A record name prepared for the look-up of its entry in a level (see FieldScope): its head and
// its bit of the level's name filter, the two things a look-up tests first. Made inline where the
// name is written, so that for a literal they are worked out by the compiler, not once per
// look-up. Names compare ignoring ASCII case.
#pragma once

#include "fileio/RecordNameHash.h"

#include <cstdint>
#include <string_view>

namespace kit
{

// The bit (0 to 63) of a name in a level's name filter: names that differ in length, first or
// last letter (ignoring case) mostly take different bits.
[[gnu::always_inline]] inline unsigned RecordNameBit(const char* name, uint32_t length)
{
    if (length == 0)
        return 0;
    const auto caseBlind = [](char c) { return unsigned(uint8_t(c) | 0x20); };
    return (length * 5 + caseBlind(name[0]) * 3 + caseBlind(name[length - 1])) & 63;
}

struct FieldNameKey
{
    std::string_view text;
    // RecordNameHead of the text (its first eight bytes at most).
    uint64_t head;
    unsigned bit;

    [[gnu::always_inline]] static FieldNameKey Of(std::string_view name)
    {
        // Names too long for a record are looked up by their length alone, which finds nothing.
        const uint32_t length = uint32_t(name.size() < UINT32_MAX ? name.size() : UINT32_MAX);
        return {name, RecordNameHead(name.data(), length), RecordNameBit(name.data(), length)};
    }
};

} // namespace kit
