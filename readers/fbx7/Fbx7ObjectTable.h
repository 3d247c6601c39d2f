// The dispatch table of the "Objects" section: for a record's type and subtype, how its object
// is made, which reader fills it and how it is registered. The first matching row wins.
//
// A row's handler makes the object, has it read and returns it for registration (null: nothing
// is registered). Most rows use ReadAs<T, &Fbx7ReaderImpl::ReadX>: the object is made for
// the record as class T (the referenced object's clone when there is one, the class's template
// applied) and, when made, ReadX fills it; rows whose creation depends on what the file says
// have a handler of their own.
#pragma once

#include "fileio/ReadObjectCreation.h"
#include "readers/fbx7/Fbx7ObjectRecord.h"
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include <span>

namespace kit
{

using Fbx7ObjectHandler = FbxObject* (*)(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record);

struct Fbx7ObjectRow
{
    enum Registration
    {
        kInDocument, // both id maps, and a source object of the record's document
        kMapsOnly,   // both id maps
        kUnregistered,
    };
    enum SceneRule
    {
        kAnyDocument,
        kSceneOnly,       // skipped without a scene: a later row takes the record
        kSceneOrNothing,  // without a scene the record makes nothing at all
    };

    const char* typeName;
    // Null matches any subtype.
    const char* subType;
    SceneRule scene;
    Registration registration;
    Fbx7ObjectHandler handler;
};

// Makes the record's object as class T and reads it with Read, a member reader taking a T or
// one of its bases.
template <class T, auto Read>
FbxObject* ReadAs(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record)
{
    T* object = CreateObjectForRead<T>(reader.Manager(), record.name, record.referenced,
                                       &reader.Templates());
    if (object)
        (reader.*Read)(*object);
    return object;
}

std::span<const Fbx7ObjectRow> Fbx7ObjectRows();

// The first row for the type and subtype, skipping scene-only rows without a scene; null when
// none matches or a scene-or-nothing row stops the record.
const Fbx7ObjectRow* FindObjectRow(const char* typeName, const char* subType, bool hasScene);

// The last resort of every record: a generic object of the class resolved from the type and
// subtype (below the fallback class), its template applied; null when none can be made.
FbxObject* MakeGenericObject(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record,
                             ClassRef fallback);
// The same, its property block read.
FbxObject* ReadGenericObject(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record,
                             ClassRef fallback);

} // namespace kit
