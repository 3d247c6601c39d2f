// Typed walks over the objects linked to an object's root property, and the two steps that
// the deformer classes share: making an object the only destination of a class (a skin's
// geometry, a channel's blend shape, a shape's channel), and recording a clone in a clone set.
#pragma once

#include "objects/CloneSetEntry.h"
#include "objects/FbxObject.h"
#include "objects/ObjectFilter.h"

#include <cstdint>

namespace kit
{

// The sources of the object whose class is-a T, in connection order; null outside them.
template <class T> int32_t SourceCountOf(const FbxObject& object)
{
    return object.RootProperty().SourceObjectCountOf(ObjectFilter::ForClass(T::ClassId));
}
template <class T> T* SourceOfAt(const FbxObject& object, int32_t index)
{
    return static_cast<T*>(
        object.RootProperty().SourceObjectOfAt(ObjectFilter::ForClass(T::ClassId), index));
}
// The destinations of the object whose class is-a T.
template <class T> int32_t DestinationCountOf(const FbxObject& object)
{
    return object.RootProperty().DestinationObjectCountOf(ObjectFilter::ForClass(T::ClassId));
}
template <class T> T* DestinationOfAt(const FbxObject& object, int32_t index)
{
    return static_cast<T*>(
        object.RootProperty().DestinationObjectOfAt(ObjectFilter::ForClass(T::ClassId), index));
}
template <class T> T* FirstDestinationOf(const FbxObject& object)
{
    return static_cast<T*>(object.FirstDestinationObjectOfClass(T::ClassId));
}

// Links the object as a source of the destination, replacing its present first destination of
// the class; true at once when that is the destination already, and for a null destination
// (which only unlinks).
bool ReplaceDestinationOfClass(FbxObject& object, FbxObject* destination, ClassRef classRef);

// Enters (origin, clone) in the set with the entry the classes' own clones use; nothing for a
// null set.
void RecordClone(CloneSet* set, FbxObject* origin, FbxObject* clone);

// A new object of the origin's run-time class and name in its manager, linked below the
// container when one is given; null when that fails.
FbxObject* MakeSameClassObject(const FbxObject& origin, FbxObject* container);

} // namespace kit
