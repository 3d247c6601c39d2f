// The kinds of object a library keeps as assets: lights, surface materials and textures, found
// by class name so that they count once their layers register them.
#pragma once

#include "objects/ObjectFilter.h"

namespace kit
{

class FbxObject;

// True when the object is-a FbxLight, FbxSurfaceMaterial or FbxTexture.
bool IsLibraryAssetKind(const FbxObject* object);
// Passes lights, surface materials, textures and FbxEnvironment objects.
ObjectFilter LibraryAssetFilter();

} // namespace kit
