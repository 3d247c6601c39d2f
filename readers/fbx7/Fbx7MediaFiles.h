// What the readers of textures and videos share about the files their records name: the
// options that govern them and the look-up of a missing file beside the FBX file.
#pragma once

#include "foundation/KitString.h"

namespace kit
{

class FieldFile;

// Extract embedded media, and look for missing files beside the FBX file (default on).
constexpr const char* kExtractEmbeddedDataOption =
    "Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData";
// The folder embedded media go to; empty for the one beside the FBX file.
constexpr const char* kExtractFolderOption = "Import|IncludeGrp|EmbedTexture|ExtractFolder";

// The relative name put in the FBX file's folder and normalised, when something that is not a
// folder exists there; "" otherwise (an empty name names the folder itself). Nothing is opened.
KitString FileBesideFbx(FieldFile& file, const char* relativeName);

} // namespace kit
