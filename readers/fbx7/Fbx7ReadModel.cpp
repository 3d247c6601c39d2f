// "Model" records: the fields older 7.x files write outside the property block, read first so
// that the block's values win, then the block, then the node's transform record follows its
// properties.
#include "fileio/FieldFile.h"
#include "fileio/LegacyNodeFields.h"
#include "readers/fbx7/Fbx7ReaderImpl.h"
#include "scene/FbxNode.h"

namespace kit
{

bool Fbx7ReaderImpl::ReadModel(FbxNode& node)
{
    FieldFile& file = *File();
    LegacyNodeFields::ReadModel(file, node);
    ReadPropertiesWithProgress(&node);
    node.SyncPivotsFromProperties();
    return true;
}

} // namespace kit
