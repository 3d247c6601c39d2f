#pragma once
// Number and value text as the engine reads and writes it: floats with C "%g", doubles with
// "%.15g", ints "%d", unsigned "%u", bools "true"/"false". Parsing follows the C library
// (strtod, strtol base 10); a bool is true when its first non-blank character is t, y or 1.

#include "engine/Containers.h"

namespace Urho3D
{

String FloatToText(float value);
String DoubleToText(double value);
String IntToText(int value);
String UIntToText(unsigned value);
String BoolToText(bool value);

float ToFloat(const String& text);
double ToDouble(const String& text);
int ToInt(const String& text);
unsigned ToUInt(const String& text);
bool ToBool(const String& text);

// Splits at every occurrence of the separator, dropping empty segments.
StringVector SplitText(const String& text, char separator);
// Byte-wise comparison ignoring ASCII case.
bool EqualsNoCase(const String& a, const String& b);

} // namespace Urho3D
