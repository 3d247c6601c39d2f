// A texture computed by a shader rather than read from an image; its parameters are properties
// (a blob among them) that readers fill.
#pragma once

#include "geometry/FbxTexture.h"

namespace kit
{

class FbxProceduralTexture : public ObjectClass<FbxProceduralTexture, FbxTexture>
{
public:
    // Only for allocators.
    FbxProceduralTexture(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

} // namespace kit
