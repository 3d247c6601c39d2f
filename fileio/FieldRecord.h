// The record model of one parsed level (see FieldScope): where each value of a record lies in
// the file's bytes, the records themselves, and the entries that group the records of one name.
// All three are plain records stored in the level's arrays; offsets are file offsets.
#pragma once

#include <cstdint>

namespace kit
{

// One value of a record.
struct FieldValue
{
    // ASCII token flags.
    static constexpr uint8_t kQuoted = 1;
    static constexpr uint8_t kMayHoldEscapes = 2;

    // Binary: the payload (the byte after the type letter); ASCII: the token's text.
    uint64_t offset;
    // Payload or token bytes; every payload lies inside its record's value list.
    uint32_t length;
    // Binary: the type letter; ASCII: 'a' for an array token ("*" and a count), else 'S'.
    char letter;
    uint8_t flags;
};

// One record. Its values are values [firstValue, firstValue + valueCount) of its level.
struct FieldRecord
{
    uint32_t firstValue;
    uint32_t valueCount;
    // The next value the cursor reads.
    uint32_t valueCursor;
    // The record's entry (an index into the level's entries).
    uint32_t entry;
    // First byte of the nested records (binary) or after the "{" (ASCII); 0 when there are none.
    uint64_t nestedOffset;
    // Where the nested records end: the record's end offset (binary) or its closing "}" (ASCII).
    uint64_t nestedEnd;
};

// All records of one name in a level, in file order (its name: FieldScope::EntryNameAt).
struct FieldEntry
{
    // Where the entry's records start in the level (see FieldScope::RecordOf).
    int32_t firstRecord;
    int32_t recordCount;
    // The record that the next selection of the name yields.
    int32_t readCursor;
};

} // namespace kit
