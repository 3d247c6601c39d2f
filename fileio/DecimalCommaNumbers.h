// Numbers that a writer printed under a locale whose decimal separator is a comma: in ASCII text
// "-1,95948377523791e-008" reads as the two values "-1" and "95948377523791e-008", and every
// value after it slides along. A record of such a file holds more numbers than its reader
// takes, and they pair up the way the commas split them; read one by one they are other
// numbers, so a reader refuses the file instead.
#pragma once

#include <cstddef>
#include <string_view>

namespace kit
{

class FieldFile;

namespace DecimalCommaNumbers
{

// Whether the tokens, more than count, read as count numbers each written either as an integer
// ("-1", "0") or as an integer followed by the digits after its comma, exponent included ("-1",
// "95948377523791e-008").
bool PairUp(const std::string_view* tokens, size_t tokenCount, size_t count);

// Whether the selected record's values from firstValue on are the numbers its reader took (the
// values before the cursor) written with decimal commas: an ASCII record holding more values
// than were taken, which pair up as above.
bool RecordHolds(FieldFile& file, int firstValue);

} // namespace DecimalCommaNumbers

} // namespace kit
