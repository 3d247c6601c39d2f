// The footer code of a binary FBX section: 16 bytes written right after the section's top-level
// null record, derived from the section's "FileId" (16 bytes) and "CreationTime". A reader
// recomputes it to check that the section is intact; writers of test files compute it the same
// way.
#pragma once

#include "foundation/LocalTimeStamp.h"

#include <cstdint>

namespace kit::FooterCode
{

constexpr int kSize = 16;

// Scans a "CreationTime" text ("%d-%d-%d %d:%d:%d:%d") into time; fields that do not scan keep
// their value. The number of fields read.
int ParseCreationTime(const char* text, LocalTimeStamp& time);
// The code of a file id and creation time. False when the time does not render as the 16
// characters of second, month, hour, day, millisecond / 10 (two digits each), year (four) and
// minute (two) that key the code.
bool Compute(const uint8_t fileId[kSize], const LocalTimeStamp& time, uint8_t code[kSize]);

} // namespace kit::FooterCode
