// The checked cast from an object to a scene class that has a ClassId static.
#pragma once

#include "objects/FbxObject.h"

namespace kit
{

// The object as a T when its own class is-a T's class, else null (also for null). The object's
// own class decides, not a run-time class stored on it: the cast relies on how it was built.
template <class T> T* ObjectCast(FbxObject* object)
{
    return object && object->ClassOf().IsA(T::ClassId) ? static_cast<T*>(object) : nullptr;
}

template <class T> const T* ObjectCast(const FbxObject* object)
{
    return ObjectCast<T>(const_cast<FbxObject*>(object));
}

} // namespace kit
