// Materials of the "Objects" section, read as older files write them too (MaterialRecords).
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/MaterialRecords.h"
#include "geometry/FbxSurfaceMaterial.h"

namespace kit
{

FbxSurfaceMaterial* Fbx7ReaderImpl::ReadMaterial(const char* name, const char* subType,
                                                 FbxSurfaceMaterial* referenced)
{
    return MaterialRecords::ReadMaterial(
        *File(), {Manager(), &Templates(), true}, name, subType, referenced,
        [this](FbxSurfaceMaterial& material) { ReadPropertiesWithProgress(&material); });
}

} // namespace kit
