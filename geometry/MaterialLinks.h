// The materials and textures linked to an object (a node, a layered texture), found through the
// registered classes "FbxSurfaceMaterial" and "FbxTexture" (derived classes pass). The layer
// code mirrors a node's materials and counts its textures with these. Before a class is
// registered its filter is empty and the object has none.
#pragma once

#include "foundation/KitArray.h"
#include "objects/ObjectFilter.h"

#include <cstdint>

namespace kit
{

class FbxObject;

ObjectFilter MaterialFilter();
ObjectFilter TextureFilter();

// The object's material sources, in connection order.
KitArray<FbxObject*> ListMaterials(const FbxObject& object);
int32_t MaterialSourceCount(const FbxObject* object);
// Null outside 0 .. count - 1.
FbxObject* MaterialSourceAt(const FbxObject* object, int32_t index);
int32_t TextureSourceCount(const FbxObject* object);
FbxObject* TextureSourceAt(const FbxObject* object, int32_t index);

} // namespace kit
