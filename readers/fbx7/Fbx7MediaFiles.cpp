/*
 * Returns the FBX file's folder joined with the relative name and normalised, but only when the
 * named file is absent and that candidate exists and is not a folder. Otherwise it returns an
 * empty string.
 */
#include "readers/fbx7/Fbx7MediaFiles.h"

#include "fileio/FieldFile.h"
#include "foundation/KitPath.h"
#include "readers/fbx7/FilePresence.h"

namespace kit
{

KitString MissingFileBesideFbx(FieldFile& file, FilePresence& presence, const char* fileName,
                               const char* relativeName)
{
    if (presence.Exists(fileName))
        return KitString();
    KitString candidate = KitPath::Normalize(file.JoinFileFolder(relativeName));
    if (!presence.Exists(candidate) || KitPath::IsExistingFolder(candidate))
        return KitString();
    return candidate;
}

} // namespace kit
