// Legacy files name the producer cameras and the camera switcher by their short names, some
// with a "Model::" before them; which short names count differs by version.
#pragma once

#include "foundation/KitString.h"

#include <initializer_list>

namespace kit
{

// The short name when the name is "Model::" followed by one of the short names; otherwise the
// name as it is (a null name: the empty text).
KitString WithoutModelPrefix(const char* name, std::initializer_list<const char*> shortNames);

} // namespace kit
