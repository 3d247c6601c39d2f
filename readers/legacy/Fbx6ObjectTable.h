// The dispatch table of the "Objects" section of a 6.x file: for a record's type and subtype,
// how its object is made, which reader fills it and how it is registered. The first matching
// row wins.
//
// A row's handler makes the object, has it read and returns it for registration (null:
// nothing is registered). Most rows use ReadAs<T, &Fbx6Reader::ReadX>: the object is made for
// the record as class T (the referenced object's clone when there is one, the class's template
// applied) and, when made, ReadX fills it.
#pragma once

#include "fileio/ReadObjectCreation.h"
#include "readers/legacy/Fbx6ObjectRecord.h"
#include "readers/legacy/Fbx6Reader.h"

namespace kit
{

using Fbx6ObjectHandler = FbxObject* (*)(Fbx6Reader& reader, const Fbx6ObjectRecord& record);

struct Fbx6ObjectRow
{
    enum Registration
    {
        kInDocument, // the objects-by-name map, and a source object of the document
        kMapOnly,    // the objects-by-name map
        kUnregistered,
    };
    enum SceneRule
    {
        kAnyDocument,
        kSceneOnly,      // skipped without a scene: a later row takes the record
        kSceneOrNothing, // without a scene the record makes nothing at all
    };

    const char* typeName;
    // Null matches any subtype.
    const char* subType;
    SceneRule scene;
    Registration registration;
    Fbx6ObjectHandler handler;
};

// Makes the record's object as class T and reads it with Read, a member reader taking a T or
// one of its bases.
template <class T, auto Read> FbxObject* ReadAs(Fbx6Reader& reader, const Fbx6ObjectRecord& record)
{
    T* object = CreateObjectForRead<T>(reader.Manager(), record.name, record.referenced,
                                       &reader.Templates());
    if (object)
        (reader.*Read)(*object);
    return object;
}

// The first row for the type and subtype, skipping scene-only rows without a scene; null when
// a scene-or-nothing row stops the record. The last row takes every record.
const Fbx6ObjectRow* FindFbx6ObjectRow(const char* typeName, const char* subType, bool hasScene);

} // namespace kit
