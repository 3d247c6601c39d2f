// Reads the keys of one animation curve from the record level where a file's cursor stands:
// the arrays of key version 4007 and later ("KeyTime", "KeyValueFloat", "KeyAttrFlags",
// "KeyAttrDataFloat", "KeyAttrRefCount"), or the "Key" list of older versions, then the
// extrapolation of both sides. No count in the file is trusted: keys come from the values that
// are there, keys without an attribute of their own get the default attribute, and what does
// not fit is reported in the file's status with code 1 ("Corrupted animation data." for arrays,
// "Corrupted animation data found and ignored." for list keys, which are then dropped).
#pragma once

namespace kit
{

class AnimKeyCurve;
class FbxAnimCurve;
class FieldFile;

// The extrapolation type of a file's letter: "A" 5, "C" 1, "K" 4, "M" 3, "R" 2, else 0.
int ExtrapolationTypeOfLetter(char letter);

// The caller has selected "Default": its value becomes the curve's default, then (unless
// defaultOnly) the keys are read, and with readColour a "Color" record too. The curve's earlier
// keys go. False, with the keys read so far left in the curve, when the arrays were corrupt.
bool ReadKeys(AnimKeyCurve& curve, FieldFile& file, bool defaultOnly, bool readColour);
// Selects "Default" first; false, touching nothing, without one.
bool ReadKeysIfDefault(AnimKeyCurve& curve, FieldFile& file, bool defaultOnly, bool readColour);
// The array layout; version is the file's "KeyVer" (4007 and later).
void ReadKeyArrays(AnimKeyCurve& curve, FieldFile& file, int version);
// "Pre-Extrapolation" and "Post-Extrapolation": their "Type" letter and "Repetition" count.
void ReadExtrapolation(AnimKeyCurve& curve, FieldFile& file);

// The keys of an "AnimationCurve" record into the curve's key storage (ReadKeysIfDefault,
// neither default only nor colour); the curve then takes the storage's extrapolation settings.
// False without "Default", without key storage, or when the arrays were corrupt.
bool ReadAnimCurveKeys(FbxAnimCurve& curve, FieldFile& file);

// A new curve read from the level (null without "Default" or when memory runs out); the
// caller destroys it with AnimKeyCurve::Destroy.
AnimKeyCurve* ReadKeyCurve(FieldFile& file, bool defaultOnly, bool readColour);
// The same into a given curve (a new one for null), which is emptied first.
AnimKeyCurve* ReadKeyCurveInto(FieldFile& file, AnimKeyCurve* curve, bool defaultOnly,
                               bool readColour);

} // namespace kit
