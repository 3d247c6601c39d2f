#include "readers/fbx7/Fbx7MediaFiles.h"

#include "fileio/FieldFile.h"
#include "foundation/KitFileUtil.h"
#include "foundation/KitPath.h"

namespace kit
{

KitString FileBesideFbx(FieldFile& file, const char* relativeName)
{
    KitString candidate = KitPath::Normalize(file.JoinFileFolder(relativeName));
    if (!KitFileUtil::PathExists(candidate) || KitPath::IsExistingFolder(candidate))
        return KitString();
    return candidate;
}

} // namespace kit
