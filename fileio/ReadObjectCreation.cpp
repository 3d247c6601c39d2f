/*
 * Maps a record's type and subtype names to a class and makes the object for a read.
 * ResolveObjectClass tries a small table of older names, then the manager's look-ups, and
 * registers a run-time class as a last resort. CreateObjectForRead and CreateGenericObjectForRead
 * prefer the referenced object, cloned when its content is at hand. Failing that, they create an
 * object through the manager, and every result passes through WithTemplate. The As helpers cast
 * only after an IsA check.
 */
#include "fileio/ReadObjectCreation.h"

#include "fileio/PropertyTemplateMap.h"
#include "objects/FbxLibrary.h"
#include "objects/FbxObject.h"
#include "objects/FbxObjectManager.h"
#include "objects/PropertyOnlyObjects.h"
#include "scene/FbxNodeAttribute.h"

#include <cstring>

namespace kit
{

namespace
{

// Type names of older files and the classes that stand for them.
struct LegacyTypeName
{
    const char* typeName;
    const char* className;
};
// Each entry maps an older type name to a class name looked up instead. A match here is tried
// before the manager's file-type look-up.
constexpr LegacyTypeName kLegacyTypeNames[] = {
    {"KFbxProceduralGeometry", "ADSKProceduralGeometryDefinition"},
    {"KFbxEnvironment", "ADSKEnvironmentDefinition"},
    {"KFbxSwatchScene", "ADSKSwatchSceneDefinition"},
};

bool IsOfClass(const FbxObject* object, ClassRef classRef)
{
    // IsA accepts the class and the classes derived from it; a null object is of no class.
    return object && object->ClassOf().IsA(classRef);
}

// Null when the object is not of the class; the object is then destroyed.
FbxObject* KeepIfOfClass(FbxObject* object, ClassRef classRef)
{
    // A null object passes through as null and is not dropped.
    if (!object || IsOfClass(object, classRef))
        return object;
    object->DropObject(false);
    return nullptr;
}

bool HasContentAtHand(FbxObject* object)
{
    // Content that is already present counts as at hand; otherwise AcquireContent is tried, and
    // any nonzero result counts.
    return object->HasContent() || object->AcquireContent() != 0;
}

// A clone that reads its values through to the referenced object, carrying the record's name.
FbxObject* NamedClone(FbxObject* referenced, const char* name)
{
    FbxObject* clone = referenced->MakeClone(1, nullptr, nullptr);
    if (clone)
    {
        clone->AssignNameAndInitial(name);
        clone->AssignName(name);
    }
    return clone;
}

FbxObject* WithTemplate(FbxObject* object, const PropertyTemplateMap* templates)
{
    // A missing map or object just passes through, and whether ApplyTo found a template is not
    // reported.
    if (object && templates)
        templates->ApplyTo(object);
    return object;
}

} // namespace

ClassRef ResolveObjectClass(const char* typeName, const char* subTypeName,
                            FbxObjectManager* manager, ClassRef fallback)
{
    if (!manager)
        return ClassRef();
    const char* type = typeName ? typeName : "";
    const char* subType = subTypeName ? subTypeName : "";
    ClassRef found;
    // The loop does not stop on a match, but the table's type names are distinct, so at most one
    // entry matches.
    for (const LegacyTypeName& legacy : kLegacyTypeNames)
        if (std::strcmp(type, legacy.typeName) == 0)
            found = manager->FindClassByName(legacy.className);
    // A table class that the manager does not know leaves found null, so the ordinary look-ups
    // still run.
    if (found.IsNull())
        found = manager->FindClassByFileType(type, subType);
    // Empty names are never looked up by name.
    if (found.IsNull() && *subType)
        found = manager->FindClassByName(subType);
    if (found.IsNull() && *type)
        found = manager->FindClassByName(type);
    if (!found.IsNull())
        return found;
    // For type "Model" and subtype "Custom", the run-time class is named "Model_Custom"; with an
    // empty subtype the name ends in "_".
    KitString runtimeName = KitString(type) + "_" + subType;
    return manager->RegisterRuntimeClass(runtimeName, fallback, ClassInfo::Allocator(fallback),
                                         type, subType);
}

FbxObject* CreateObjectForRead(ClassRef target, FbxObjectManager* manager, const char* name,
                               FbxObject* referenced, const PropertyTemplateMap* templates,
                               const char* overrideClass)
{
    // A referenced object of another class is ignored, and a new object is made instead.
    if (IsOfClass(referenced, target))
    {
        // When the clone fails or is not of the target class, result is null, and the code falls
        // through to creating a new object.
        FbxObject* result = HasContentAtHand(referenced)
                                ? KeepIfOfClass(NamedClone(referenced, name), target)
                                : referenced;
        if (result)
            return WithTemplate(result, templates);
    }
    if (!manager)
        return nullptr;
    // A null or empty override name skips the look-up; an unknown name gives a null class, so the
    // target class is used.
    ClassRef overridden =
        overrideClass && *overrideClass ? manager->FindClassByName(overrideClass) : ClassRef();
    // An object of the override class that is not of the target class is dropped, and null is
    // returned without retrying with the target class.
    FbxObject* created = overridden.IsNull()
                             ? manager->CreateObject(target, name)
                             : KeepIfOfClass(manager->CreateObject(overridden, name), target);
    return WithTemplate(created, templates);
}

FbxObject* CreateGenericObjectForRead(FbxObjectManager* manager, const char* name,
                                      FbxObject* referenced, ClassRef classRef,
                                      const PropertyTemplateMap* templates)
{
    // Unlike CreateObjectForRead, this does not check the referenced object's class. A failed
    // clone falls through to a new object of classRef.
    if (referenced)
    {
        if (!HasContentAtHand(referenced))
            return WithTemplate(referenced, templates);
        if (FbxObject* clone = NamedClone(referenced, name))
            return WithTemplate(clone, templates);
    }
    if (!manager || classRef.IsNull())
        return nullptr;
    // Made through the manager, so that the object is tracked and keeps its run-time class.
    return WithTemplate(manager->CreateObject(classRef, name), templates);
}

FbxLibrary* AsLibrary(FbxObject* object)
{
    // The static_cast runs only after IsA has confirmed the class.
    return IsOfClass(object, FbxLibrary::ClassId) ? static_cast<FbxLibrary*>(object) : nullptr;
}

FbxNodeAttribute* AsNodeAttribute(FbxObject* object)
{
    return IsOfClass(object, FbxNodeAttribute::ClassId) ? static_cast<FbxNodeAttribute*>(object)
                                                        : nullptr;
}

FbxConstraint* AsConstraint(FbxObject* object)
{
    return IsOfClass(object, FbxConstraint::ClassId) ? static_cast<FbxConstraint*>(object)
                                                     : nullptr;
}

} // namespace kit
