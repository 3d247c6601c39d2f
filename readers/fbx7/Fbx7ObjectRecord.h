// What one record of the "Objects" section says about its object, as the dispatch hands it to
// the object's reader (Fbx7ReaderImpl::CurrentRecord).
#pragma once

#include <cstdint>

namespace kit
{

class FbxDocument;
class FbxObject;
class ReferenceList;

struct Fbx7ObjectRecord
{
    // The document that receives the object: the one read into, or the one "Doc" named.
    FbxDocument* document;
    // The record's name ("Model", "Geometry" ...) and its third value ("Mesh", "Skin" ...).
    const char* typeName;
    const char* subType;
    // The full name after its first "::".
    const char* name;
    int64_t id;
    // The object "ReferenceTo" named, when it was found.
    FbxObject* referenced;
    const ReferenceList* references;
};

} // namespace kit
