// The words FBX files use for the mapping and reference modes of layer elements and for the
// records of each element kind. Readers map words back with the FromName functions.
#pragma once

#include "geometry/LayerElementKind.h"

#include <string_view>

namespace kit
{

// Null outside the enumeration.
const char* LayerMappingModeName(LayerMappingMode mode);
const char* LayerReferenceModeName(LayerReferenceMode mode);
// Exact comparison; any other word (and null) gives NoMappingInformation, resp. Direct.
LayerMappingMode LayerMappingModeFromName(const char* name);
LayerReferenceMode LayerReferenceModeFromName(const char* name);
// The same for a word given by its letters, as it stands in a file.
LayerMappingMode LayerMappingModeFromName(std::string_view name);
LayerReferenceMode LayerReferenceModeFromName(std::string_view name);

// The record name of a plain kind (1 to 13: "LayerElementNormal" ... "LayerElementVisibility");
// null for other kinds.
const char* LayerKindFileName(int32_t kind);
// The record names of a channel's texture and UV elements (kinds 14 to 30); null otherwise.
const char* LayerTextureFileName(int32_t channelKind);
const char* LayerUVFileName(int32_t channelKind);

} // namespace kit
