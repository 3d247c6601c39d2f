/*
 * Implements the link steps the deformer classes share. These are moving an object under a single
 * destination of a class, entering a clone in a clone set, and creating an object of the origin's
 * run-time class through its manager.
 */
#include "geometry/ObjectLinks.h"

#include "objects/FbxObjectManager.h"

namespace kit
{

bool ReplaceDestinationOfClass(FbxObject& object, FbxObject* destination, ClassRef classRef)
{
    FbxObject* present = object.FirstDestinationObjectOfClass(classRef);
    // With both present and destination null, control falls through: nothing is unlinked and the
    // result is true.
    if (present == destination && destination)
        return true;
    if (present)
        present->RootProperty().UnlinkSourceObject(&object);
    return !destination || destination->RootProperty().LinkSourceObject(&object, 0);
}

void RecordClone(CloneSet* set, FbxObject* origin, FbxObject* clone)
{
    if (!set)
        return;
    set->Insert(origin, CloneSetEntry(CloneSetEntry::kRedirectMemberSources,
                                      CloneSetEntry::kKeepOutsideDestinations, 0))
        .first->second.clone = clone;
}

FbxObject* MakeSameClassObject(const FbxObject& origin, FbxObject* container)
{
    // Without a manager nothing is created and the result is null.
    FbxObjectManager* manager = origin.OwnerManager();
    return manager ? manager->CreateObject(origin.RuntimeClass(), origin.ReadName(), container)
                   : nullptr;
}

} // namespace kit
