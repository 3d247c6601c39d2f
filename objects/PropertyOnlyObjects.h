// Classes that files name and readers make, whose objects carry nothing but the properties their
// records give them: the readers create and connect them so that nothing a file holds is lost,
// and nothing else in the kit looks inside them.
#pragma once

#include "objects/FbxCollection.h"
#include "objects/ObjectClass.h"

namespace kit
{

// A node of a tool's own graph.
class FbxGenericNode : public ObjectClass<FbxGenericNode, FbxObject>
{
public:
    // Only for allocators.
    FbxGenericNode(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

// A shading implementation (its language and entry points are properties).
class FbxImplementation : public ObjectClass<FbxImplementation, FbxObject>
{
public:
    // Only for allocators.
    FbxImplementation(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

// Metadata attached to objects by connections.
class FbxObjectMetaData : public ObjectClass<FbxObjectMetaData, FbxObject>
{
public:
    // Only for allocators.
    FbxObjectMetaData(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

// A reference to another scene file, kept by the manager as a system object.
class FbxSceneReference : public ObjectClass<FbxSceneReference, FbxObject>
{
public:
    // Only for allocators.
    FbxSceneReference(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

// A plug of an animation control set.
class FbxControlSetPlug : public ObjectClass<FbxControlSetPlug, FbxObject>
{
public:
    // Only for allocators.
    FbxControlSetPlug(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

// A container of objects that another file holds.
class FbxContainer : public ObjectClass<FbxContainer, FbxObject>
{
public:
    // Only for allocators.
    FbxContainer(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

// A point or vertex cache file description.
class FbxCache : public ObjectClass<FbxCache, FbxObject>
{
public:
    // Only for allocators.
    FbxCache(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

// A table binding shading parameters to properties.
class FbxBindingTable : public ObjectClass<FbxBindingTable, FbxObject>
{
public:
    // Only for allocators.
    FbxBindingTable(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

// The operator that evaluates a binding table's entries.
class FbxBindingOperator : public ObjectClass<FbxBindingOperator, FbxObject>
{
public:
    // Only for allocators.
    FbxBindingOperator(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

// A selected part of an object.
class FbxSelectionNode : public ObjectClass<FbxSelectionNode, FbxObject>
{
public:
    // Only for allocators.
    FbxSelectionNode(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

// A named set of selections.
class FbxSelectionSet : public ObjectClass<FbxSelectionSet, FbxCollection>
{
public:
    // Only for allocators.
    FbxSelectionSet(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

// A constraint between nodes.
class FbxConstraint : public ObjectClass<FbxConstraint, FbxObject>
{
public:
    // Only for allocators.
    FbxConstraint(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

// A character rig, a constraint over its nodes.
class FbxCharacter : public ObjectClass<FbxCharacter, FbxConstraint>
{
public:
    // Only for allocators.
    FbxCharacter(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

// A pose of a character.
class FbxCharacterPose : public ObjectClass<FbxCharacterPose, FbxObject>
{
public:
    // Only for allocators.
    FbxCharacterPose(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

} // namespace kit
