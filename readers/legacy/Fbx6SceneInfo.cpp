// Scene-wide records: the scene information with its thumbnail, which the header summary and
// the "Objects" section share, the global settings and generic nodes.
#include "readers/legacy/Fbx6Reader.h"

#include "fileio/FieldArray.h"
#include "fileio/FieldFile.h"
#include "fileio/SceneInfoMetaData.h"
#include "geometry/FbxThumbnail.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/PropertyOnlyObjects.h"
#include "scene/FbxGlobalSettings.h"

#include <strings.h>

namespace kit
{

FbxDocumentInfo* Fbx6Reader::ReadSceneInfo()
{
    FieldFile& file = *file_;
    if (!file.SelectField("SceneInfo"))
        return nullptr;
    FbxDocumentInfo* info = nullptr;
    if (file.EnterChildren())
    {
        KitString type(file.StringOf("Type", ""));
        info = ReadSceneInfoProperties(type.ConstChars());
        file.LeaveChildren();
    }
    file.ReleaseField();
    return info;
}

FbxDocumentInfo* Fbx6Reader::ReadSceneInfoProperties(const char* infoType)
{
    FieldFile& file = *file_;
    if (strcasecmp(infoType, "UserData") != 0)
        return nullptr;
    FbxDocumentInfo* info = FbxDocumentInfo::MakeInManager(Manager(), "");
    if (!info)
        return nullptr;
    file.IntOf("Version", 0);
    info->ReplaceThumbnail(ReadTakeThumbnail());
    ReadSceneInfoMetaData(file, *info);
    ReadPropertiesWithProgress(info, true);
    return info;
}

FbxThumbnail* Fbx6Reader::ReadTakeThumbnail()
{
    FieldFile& file = *file_;
    if (!file.SelectField("Thumbnail"))
        return nullptr;
    FbxThumbnail* thumbnail = FbxThumbnail::MakeInManager(Manager(), "");
    bool kept = false;
    if (thumbnail && file.EnterChildren())
    {
        file.IntOf("Version", 100);
        thumbnail->StorePixelFormat(file.IntOf("Format", 0));
        thumbnail->StoreImageSize(file.IntOf("Size", 0));
        if (file.IntOf("ImageEncoding", 0) == 0 && thumbnail->ImageByteCount() != 0)
        {
            kept = true;
            ReadThumbnailImage(*thumbnail);
        }
        ReadPropertiesWithProgress(thumbnail, true);
        file.LeaveChildren();
    }
    file.ReleaseField();
    if (kept)
        return thumbnail;
    if (thumbnail)
        thumbnail->DropObject(false);
    return nullptr;
}

void Fbx6Reader::ReadThumbnailImage(FbxThumbnail& thumbnail)
{
    FieldFile& file = *file_;
    if (!file.SelectField("ImageData"))
        return;
    uint8_t* bytes = thumbnail.ImageBytes();
    const size_t size = thumbnail.ImageByteCount();
    size_t written = 0;
    int32_t count = file.NextArrayCount(FieldArrayKind::Int);
    if (count > 0)
    {
        const int32_t* values = file.NextIntArray(&count);
        for (int32_t i = 0; i < count && written < size; ++i)
            bytes[written++] = uint8_t(values[i]);
    }
    else
        while (written < size && file.ValuesLeft() > 0)
            bytes[written++] = uint8_t(file.NextInt());
    file.ReleaseField();
}

bool Fbx6Reader::ReadGlobalSettings(FbxGlobalSettings& settings)
{
    file_->IntOf("Version", 1000);
    ReadPropertiesWithProgress(&settings, true);
    return true;
}

bool Fbx6Reader::ReadGenericNode(FbxGenericNode& node)
{
    file_->IntOf("Version", 100);
    ReadPropertiesWithProgress(&node, true);
    return true;
}

} // namespace kit
