// A text value written from bytes that stand elsewhere (a file's record), with none of the
// KitString copy that WriteTyped would need first: where the property and its inherited value
// hold texts, the value is compared with the bytes and made from them once.
#pragma once

#include "objects/PropertyRef.h"

#include <string_view>

namespace kit
{

// As property.WriteTyped(&text as a KitString, TypeCode::String, true), with the same events,
// result and stored value. The text holds no NUL (a C string's text would end there).
bool WritePropertyText(const PropertyRef& property, std::string_view text);

} // namespace kit
