// Objects whose record holds a "Version" and a property block: documents and collections read
// as objects, and the small classes that carry nothing but properties.
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/FieldFile.h"
#include "objects/FbxCollection.h"
#include "geometry/FbxProceduralTexture.h"
#include "objects/FbxDocument.h"
#include "objects/PropertyOnlyObjects.h"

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

bool Fbx7ReaderImpl::ReadGenericNode(FbxGenericNode& node)
{
    ReadVersionedProperties(node);
    return true;
}

bool Fbx7ReaderImpl::ReadImplementation(FbxImplementation& implementation)
{
    return ReadVersionedProperties(implementation);
}

bool Fbx7ReaderImpl::ReadSceneReference(FbxSceneReference& reference)
{
    return ReadPropertiesWithProgress(&reference);
}

bool Fbx7ReaderImpl::ReadProceduralTexture(FbxProceduralTexture& texture)
{
    return ReadPropertiesWithProgress(&texture);
}

} // namespace kit
