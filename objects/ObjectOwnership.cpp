/*
 * Decides from run-time classes alone whether destroying an owner also destroys one of its
 * sources. Also gives a pre-check that is false for owners whose sources OwnsForDestroy can never
 * take.
 */
#include "objects/ObjectOwnership.h"

#include "objects/ClassRegistry.h"
#include "objects/FbxObject.h"
#include "objects/LayerClasses.h"

namespace kit
{

namespace
{
// Classes of higher layers, known here by name; a class that is not registered matches nothing.
using namespace LayerClasses;
} // namespace

bool OwnsForDestroy(const FbxObject* owner, const FbxObject* source, bool recursive)
{
    if (!owner || !source)
        return false;
    // Checked first, so a scene owns every source whatever the recursion flag.
    if (owner->RuntimeClassIsA(kScene.Get()))
        return true;
    if (owner->RuntimeClassIsA(kNode.Get()))
    {
        // A node attribute that two or more nodes use is kept even when recursive is true, because
        // this returns before the recursive fallback.
        if (source->RuntimeClassIsA(kNodeAttribute.Get()))
            return source->NodeDestinationCount() < 2;
        if (source->RuntimeClassIsA(kDeformer.Get()))
            return true;
        return recursive;
    }
    if (owner->RuntimeClassIsA(kGeometry.Get()))
        return source->RuntimeClassIsA(kDeformer.Get()) ||
               source->RuntimeClassIsA(kGeometryWeightedMap.Get()) || recursive;
    if (owner->RuntimeClassIsA(kSkin.Get()))
        return source->RuntimeClassIsA(kCluster.Get()) || recursive;
    return recursive;
}

bool MayOwnForDestroy(const FbxObject* owner, bool recursive)
{
    return owner &&
           (recursive || owner->RuntimeClassIsA(kScene.Get()) ||
            owner->RuntimeClassIsA(kNode.Get()) || owner->RuntimeClassIsA(kGeometry.Get()) ||
            owner->RuntimeClassIsA(kSkin.Get()));
}

} // namespace kit
