/*
 * Decides by class whether a material's Phong properties are read, and finds the file texture
 * connected to a named property.
 */
#include "converter/MaterialTextures.h"

#include "geometry/FbxFileTexture.h"
#include "geometry/FbxSurfacePhong.h"
#include "objects/ObjectFilter.h"

using namespace kit;

bool ReadsPhongProperties(const FbxSurfaceMaterial& material)
{
    const ClassRef kind = material.ClassOf();
    // The Phong test comes first, so a Phong material is read even when it also counts as a
    // Lambert.
    return kind.IsA(FbxSurfacePhong::ClassId) || !kind.IsA(FbxSurfaceLambert::ClassId);
}

const FbxFileTexture* FileTextureOf(const FbxSurfaceMaterial& material, const char* property)
{
    const PropertyRef held = material.LookupProperty(property, true);
    if (!held.Exists())
        return nullptr;
    // Index 0 is the first source of the file texture class.
    return static_cast<const FbxFileTexture*>(
        held.SourceObjectOfAt(ObjectFilter::ForClass(FbxFileTexture::ClassId), 0));
}

bool HasNormalMapTexture(const FbxSurfaceMaterial* material)
{
    return material && ReadsPhongProperties(*material) &&
           FileTextureOf(*material, FbxSurfaceMaterial::kNormalMap);
}
