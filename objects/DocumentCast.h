// The checked cast from an object to the document class.
#pragma once

namespace kit
{

class FbxDocument;
class FbxObject;

// The object as a document when its class is-a FbxDocument, else null (also for null).
FbxDocument* CastToDocument(FbxObject* object);
const FbxDocument* CastToDocument(const FbxObject* object);

} // namespace kit
