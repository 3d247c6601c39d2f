// The rule of recursive destruction: whether destroying an owner object also destroys an object
// linked to it as a source. A scene owns all its sources; a node owns its deformers and the
// attributes fewer than two nodes use; a geometry owns its deformers and weighted maps; a skin
// owns its clusters; anything else is owned only when the destruction is recursive.
#pragma once

namespace kit
{

class FbxObject;

bool OwnsForDestroy(const FbxObject* owner, const FbxObject* source, bool recursive);
// False when OwnsForDestroy is false for every source of the owner.
bool MayOwnForDestroy(const FbxObject* owner, bool recursive);

} // namespace kit
