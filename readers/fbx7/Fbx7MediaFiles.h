// What the readers of textures and videos share about the files their records name: the
// options that govern them and the look-up of a missing file beside the FBX file.
#pragma once

#include "foundation/KitString.h"

namespace kit
{

class FieldFile;
class FilePresence;

// Extract embedded media, and look for missing files beside the FBX file (default on).
constexpr const char* kExtractEmbeddedDataOption =
    "Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData";
// The folder embedded media go to; empty for the one beside the FBX file.
constexpr const char* kExtractFolderOption = "Import|IncludeGrp|EmbedTexture|ExtractFolder";

// Where a texture or video finds its file when the file it names is missing: the relative name
// put in the FBX file's folder and normalised, when something that is not a folder exists there.
// "" when the named file exists or nothing is found (an empty relative name names the folder
// itself). Nothing is opened.
KitString MissingFileBesideFbx(FieldFile& file, FilePresence& presence, const char* fileName,
                               const char* relativeName);

} // namespace kit
