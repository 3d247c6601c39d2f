// A property holding several file paths keeps them as one text, separated by "|".
#pragma once

#include "foundation/KitString.h"

namespace kit
{

// The tokens of the text joined by "|" (empty tokens dropped), the one at the index replaced;
// the text unchanged for an index outside the tokens.
KitString ReplacePathListEntry(const KitString& text, int index, const char* replacement);

} // namespace kit
