// Numbers that a writer printed under a locale whose decimal separator is a comma: in ASCII text
// "-1,95948377523791e-008" reads as the two values "-1" and "95948377523791e-008", and every
// value after it slides along. A record of such a file holds more numbers than its declared type
// gives it, and they pair up the way the commas split them; read one by one they are other
// numbers, so a reader refuses the file instead.
#pragma once

#include "objects/PropertyTypeCode.h"

#include <cstddef>
#include <span>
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

// Whether the selected record's values from firstValue on are numbers written with decimal
// commas: an ASCII record holding a count of values that none of its declared types (the base
// types its type name and label name) explains, which pair up into the numbers of one that
// holds fractions. A type explains the values of its kind (three for a colour, four for a
// four-component colour or vector, sixteen for a matrix, one for a number or a text) and, in a
// user-defined record, those followed by two bounds (after a number or a vector) or a label
// text (after an enum).
bool RecordHolds(FieldFile& file, int firstValue, std::span<const PropertyTypeCode> declared,
                 bool userDefined);

} // namespace DecimalCommaNumbers

} // namespace kit
