/*
 * Decides by registered class name whether an object is a library asset, and builds the matching
 * object filter. Names are resolved on each call, so classes registered later are picked up. The
 * predicate tests three classes; the filter passes those three plus FbxEnvironment.
 */
#include "objects/LibraryAssetKind.h"

#include "objects/ClassRegistry.h"
#include "objects/FbxObject.h"

namespace kit
{

namespace
{

const ClassByName kLight("FbxLight");
const ClassByName kSurfaceMaterial("FbxSurfaceMaterial");
const ClassByName kTexture("FbxTexture");
const ClassByName kEnvironment("FbxEnvironment");

} // namespace

bool IsLibraryAssetKind(const FbxObject* object)
{
    if (!object)
        return false;
    // An unregistered kind yields a null class ref and is skipped rather than passed to
    // RuntimeClassIsA.
    for (const ClassByName* kind : {&kLight, &kSurfaceMaterial, &kTexture})
    {
        const ClassRef classRef = kind->Get();
        if (!classRef.IsNull() && object->RuntimeClassIsA(classRef))
            return true;
    }
    return false;
}

// The filters nest as (light or material) or (texture or environment).
ObjectFilter LibraryAssetFilter()
{
    // A class not registered yet gives a filter that passes nothing.
    return ObjectFilter::Or(ObjectFilter::Or(ObjectFilter::ForClass(kLight.Get()),
                                             ObjectFilter::ForClass(kSurfaceMaterial.Get())),
                            ObjectFilter::Or(ObjectFilter::ForClass(kTexture.Get()),
                                             ObjectFilter::ForClass(kEnvironment.Get())));
}

} // namespace kit
