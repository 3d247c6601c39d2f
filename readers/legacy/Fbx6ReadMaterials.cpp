// Materials, textures, layered textures, videos and thumbnails of 6.x files. Materials and
// textures are read as 7.x files write them too (MaterialRecords, TextureRecords), textures with
// their placement pairs v first and their cropping from the last side on.
#include "readers/legacy/Fbx6Reader.h"

#include "fileio/FieldFile.h"
#include "fileio/MaterialRecords.h"
#include "fileio/MediaRecords.h"
#include "fileio/TextureRecords.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxLayeredTexture.h"
#include "geometry/FbxSurfaceMaterial.h"
#include "geometry/FbxThumbnail.h"
#include "geometry/FbxVideo.h"
#include "objects/ObjectCast.h"

namespace kit
{

FbxSurfaceMaterial* Fbx6Reader::ReadMaterial(const char* name, const char* subType,
                                             FbxSurfaceMaterial* referenced)
{
    return MaterialRecords::ReadMaterial(
        *file_, {Manager(), &templates_, false}, name, subType, referenced,
        [this](FbxSurfaceMaterial& material) { ReadPropertiesWithProgress(&material, true); });
}

bool Fbx6Reader::ReadTexture(FbxFileTexture& texture)
{
    FieldFile& file = *file_;
    TextureRecords::ReadFileNames(
        file, texture, OptionBool(kExtractEmbeddedDataOption, true) ? &mediaFiles_ : nullptr);
    TextureRecords::ReadMediaName(file, texture);
    ReadPropertiesWithProgress(&texture, true);
    TextureRecords::ReadPlacement(file, texture, true);
    return true;
}

bool Fbx6Reader::ReadLayeredTexture(FbxLayeredTexture& texture)
{
    file_->IntOf("Version", 100);
    TextureRecords::ReadLayerBlendModes(*file_, texture);
    ReadPropertiesWithProgress(&texture, true);
    return true;
}

bool Fbx6Reader::ReadVideo(FbxVideo& video)
{
    // An instance reads its values through to the video it instances.
    if (ObjectCast<FbxVideo>(video.InstancedObject()))
        return ReadPropertiesWithProgress(&video, true);

    FieldFile& file = *file_;
    ReadPropertiesWithProgress(&video, true);
    video.StoreUseMipMap(file.BoolOf("UseMipMap", false));
    if (file.IntOf("Version", 0) > 100)
    {
        video.StoreOriginalFormatFlag(file.BoolOf("OriginalFormat", false));
        video.StoreOriginalFileName(file.StringOf("OriginalFilename", ""));
    }
    // "Path" is the file name; the "Filename" record repeats it.
    KitString fileName = video.FileName();
    KitString relativeName = file.StringOf("RelativeFilename", "");
    const bool extract = OptionBool(kExtractEmbeddedDataOption, true);
    if (extract)
        ExtractRecordContent(file, "Content", OptionText(kExtractFolderOption, ""), mediaFiles_,
                             fileName, relativeName);
    video.StoreFileName(fileName);
    video.StoreRelativeFileName(relativeName);
    if (extract)
    {
        KitString beside =
            MissingFileBesideFbx(file, mediaFiles_, video.FileName(), video.RelativeFileName());
        if (!beside.IsEmptyText())
            video.StoreFileName(beside);
    }
    return !video.FileName().IsEmptyText();
}

bool Fbx6Reader::ReadThumbnail(FbxThumbnail& thumbnail)
{
    FieldFile& file = *file_;
    file.IntOf("Version", 100);
    // The format comes first: the image's byte count follows it.
    if (file.RecordCountOf("Format") > 0)
        thumbnail.StorePixelFormat(file.IntOf("Format", FbxThumbnail::kRGB));
    if (file.RecordCountOf("Size") > 0)
        thumbnail.StoreImageSize(file.IntOf("Size", FbxThumbnail::kNoImage));
    file.IntOf("ImageEncoding", 0);
    if (thumbnail.ImageSizeCode() != FbxThumbnail::kNoImage)
        ReadThumbnailImage(thumbnail);
    const bool properties = ReadPropertiesWithProgress(&thumbnail, true);
    return thumbnail.ImageSizeCode() != FbxThumbnail::kNoImage && properties;
}

} // namespace kit
