// How the FBX readers turn a record's type and subtype names into a class and make the object
// for it: from scratch, or from an object of another document that the record refers to (whose
// clone, when its content is at hand, reads its values through to it). Every object made for a
// read gets its class's property template.
#pragma once

#include "objects/ClassInfo.h"

namespace kit
{

class FbxConstraint;
class FbxLibrary;
class FbxNodeAttribute;
class FbxObject;
class FbxObjectManager;
class PropertyTemplateMap;

// The class for a record: older type names stand for their definition classes; then the class
// registered for (type, subtype), the class named by the subtype, the class named by the type;
// failing all, a class named type + "_" + subtype is registered at run time below the fallback
// (FbxGeometry, FbxDeformer, FbxConstraint, FbxNodeAttribute or FbxObject, as the record's kind
// asks), made by its allocator, so that later records of the pair find it.
ClassRef ResolveObjectClass(const char* typeName, const char* subTypeName,
                            FbxObjectManager* manager, ClassRef fallback);

// An object of the target class for a record named name: the referenced object when it is of
// the class (a clone of it, named name, when its content is at hand); else a new object of the
// class registered as overrideClass (kept only when it is of the target class), or, when no
// class has that name, of the target class. Null when nothing fits or creation fails.
FbxObject* CreateObjectForRead(ClassRef target, FbxObjectManager* manager, const char* name,
                               FbxObject* referenced, const PropertyTemplateMap* templates,
                               const char* overrideClass = "");

template <class T>
T* CreateObjectForRead(FbxObjectManager* manager, const char* name, FbxObject* referenced,
                       const PropertyTemplateMap* templates, const char* overrideClass = "")
{
    return static_cast<T*>(
        CreateObjectForRead(T::ClassId, manager, name, referenced, templates, overrideClass));
}

// The same for a generic record of a resolved class: a clone of the referenced object (of any
// class) or the object itself, else a new object of the class; null without either.
FbxObject* CreateGenericObjectForRead(FbxObjectManager* manager, const char* name,
                                      FbxObject* referenced, ClassRef classRef,
                                      const PropertyTemplateMap* templates);

// The object as a library, a node attribute or a constraint; null when it is none (or null).
FbxLibrary* AsLibrary(FbxObject* object);
FbxNodeAttribute* AsNodeAttribute(FbxObject* object);
FbxConstraint* AsConstraint(FbxObject* object);

} // namespace kit
