// What one record of the "Objects" section of a 6.x file says about its object, as the
// dispatch hands it to the object's reader.
#pragma once

namespace kit
{

class FbxDocument;
class FbxObject;
class ReferenceList;

struct Fbx6ObjectRecord
{
    FbxDocument* document;
    // The record's name ("Model", "Geometry" ...) and its subtype ("Mesh", "Skin" ...).
    const char* typeName;
    const char* subType;
    // The full name ("Model::Cube"), the key of the objects-by-name map, and the name after its
    // first "::".
    const char* fullName;
    const char* name;
    // The object "ReferenceTo" named, when it was found.
    FbxObject* referenced;
    const ReferenceList* references;
};

} // namespace kit
