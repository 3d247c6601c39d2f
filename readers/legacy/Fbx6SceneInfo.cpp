// Scene-wide records: the scene information with its thumbnail, which the header summary and
// the "Objects" section share, the global settings and generic nodes.
#include "readers/legacy/Fbx6Reader.h"

#include "fileio/FieldFile.h"
#include "fileio/LegacyHeaderSummary.h"
#include "geometry/FbxThumbnail.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/PropertyOnlyObjects.h"
#include "scene/FbxGlobalSettings.h"

namespace kit
{

FbxDocumentInfo* Fbx6Reader::ReadSceneInfoProperties(const char* infoType)
{
    // The thumbnail inside the record is read through this reader's own ReadTakeThumbnail. Its
    // properties therefore go through the same progress-reporting property read as the
    // information's own.
    FbxDocumentInfo* info = LegacyHeaderSummary::ReadUserDataInfo(
        *file_, Manager(), infoType, [this] { return ReadTakeThumbnail(); });
    // When the header summary returns null, no properties are read and the null is passed on.
    if (info)
        ReadPropertiesWithProgress(info, true);
    return info;
}

FbxThumbnail* Fbx6Reader::ReadTakeThumbnail()
{
    // The summary makes the thumbnail, and the callback reads its properties with progress.
    return LegacyHeaderSummary::ReadThumbnail(*file_, Manager(), true, [this](FbxThumbnail& thumbnail)
                                              { ReadPropertiesWithProgress(&thumbnail, true); });
}

void Fbx6Reader::ReadThumbnailImage(FbxThumbnail& thumbnail)
{
    LegacyHeaderSummary::ReadThumbnailImage(*file_, thumbnail);
}

bool Fbx6Reader::ReadGlobalSettings(FbxGlobalSettings& settings)
{
    file_->IntOf("Version", 1000);
    ReadPropertiesWithProgress(&settings, true);
    // The result is true whatever the properties held.
    return true;
}

bool Fbx6Reader::ReadGenericNode(FbxGenericNode& node)
{
    file_->IntOf("Version", 100);
    ReadPropertiesWithProgress(&node, true);
    // As with the global settings, the caller always gets true back.
    return true;
}

} // namespace kit
