// Objects whose record holds a "Version" and a property block: documents and collections read
// as objects, and the small classes that carry nothing but properties.
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/FieldFile.h"
#include "objects/FbxCollection.h"
#include "objects/FbxDocument.h"

namespace kit
{

bool Fbx7ReaderImpl::ReadVersionedProperties(FbxObject& object)
{
    file_->IntOf("Version", 100);
    return ReadPropertiesWithProgress(&object);
}

bool Fbx7ReaderImpl::ReadDocumentObject(FbxDocument& document)
{
    return ReadVersionedProperties(document);
}

bool Fbx7ReaderImpl::ReadCollection(FbxCollection& collection)
{
    return ReadVersionedProperties(collection);
}

} // namespace kit
