// The key layouts of versions before 4007, for the key reader: the "Key" list, whose keys
// carry their interpolation as letters, and the conversion that gives keys of versions before
// 4000 the tangents those files meant.
#pragma once

#include "foundation/KitArray.h"

namespace kit
{

class AnimKeyCurve;
class FieldFile;

// Reads "KeyCount" keys from "Key" into the curve (at most as many as the record holds values
// for) and gives the indices of corrupt keys, in increasing order, for the caller to drop.
KitArray<int> ReadKeyList(AnimKeyCurve& curve, FieldFile& file, int version);

// Turns the tangents of keys read from a version before 4000 into their present form.
void ConvertLegacyTangents(AnimKeyCurve& curve);

} // namespace kit
