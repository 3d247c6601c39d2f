#include "objects/DocumentCast.h"

#include "objects/FbxDocument.h"

namespace kit
{

FbxDocument* CastToDocument(FbxObject* object)
{
    // The object's own class decides, not a run-time class stored on it, since the cast relies
    // on the object being built as a document.
    return object && object->ClassOf().IsA(FbxDocument::ClassId) ? static_cast<FbxDocument*>(object)
                                                                 : nullptr;
}

const FbxDocument* CastToDocument(const FbxObject* object)
{
    return CastToDocument(const_cast<FbxObject*>(object));
}

} // namespace kit
