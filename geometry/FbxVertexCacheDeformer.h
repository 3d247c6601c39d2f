// A deformer that plays a geometry's vertices back from a cache file; the cache and its channel
// are properties and connections that readers fill.
#pragma once

#include "geometry/FbxDeformer.h"

namespace kit
{

class FbxVertexCacheDeformer : public ObjectClass<FbxVertexCacheDeformer, FbxDeformer>
{
public:
    // Only for allocators.
    FbxVertexCacheDeformer(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

} // namespace kit
