#pragma once

#include "foundation/KitString.h"
#include "objects/PropertyTypeCode.h"

namespace kit
{

// The one conversion between property values: writes the source value, of the source code,
// into an existing destination value of the destination code (a string, blob, distance or
// date-time destination is assigned, not constructed). False, the destination unchanged, for
// a pair of codes the conversion table does not list; a text reader that refuses its text (the
// date-time one) or a blob that cannot be allocated also give false. Code 20 (Reference) never
// converts, not even to itself.
//
// Floating values become integers by truncation toward zero; NaN gives 0 and values beyond
// the intermediate integer's range saturate before the low bits are kept.
bool ConvertValue(void* destination, PropertyTypeCode destinationCode, const void* source,
                  PropertyTypeCode sourceCode);

// The text form of a value: its conversion to code 18. 64-bit and unsigned integers are
// written in full with their own signedness.
bool ValueToText(KitString& text, const void* value, PropertyTypeCode code);

} // namespace kit
