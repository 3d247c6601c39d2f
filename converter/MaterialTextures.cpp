#include "converter/MaterialTextures.h"

#include "geometry/FbxFileTexture.h"
#include "geometry/FbxSurfacePhong.h"
#include "objects/ObjectFilter.h"

using namespace kit;

bool HasNormalMapTexture(const FbxSurfaceMaterial* material)
{
    if (!material || !material->ClassOf().IsA(FbxSurfacePhong::ClassId))
        return false;
    const PropertyRef normalMap = material->LookupProperty(FbxSurfaceMaterial::kNormalMap, true);
    return normalMap.Exists() &&
           normalMap.SourceObjectOfAt(ObjectFilter::ForClass(FbxFileTexture::ClassId), 0);
}
