// Videos of the "Objects" section: where the image file is, and its embedded copy written to
// the media folder when extraction is on.
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/FieldFile.h"
#include "fileio/MediaRecords.h"
#include "geometry/FbxVideo.h"

namespace kit
{

bool Fbx7ReaderImpl::ReadVideo(FbxVideo& video)
{
    // An instance reads its values through to the video it instances.
    if (ObjectAs<FbxVideo>(video.InstancedObject()))
        return ReadPropertiesWithProgress(&video);

    FieldFile& file = *File();
    ReadPropertiesWithProgress(&video);
    video.StoreUseMipMap(file.BoolOf("UseMipMap", false));
    // "Path" is the file name; the "Filename" record repeats it.
    KitString fileName = video.FileName();
    KitString relativeName = file.StringOf("RelativeFilename", "");
    video.StoreOriginalFileName(fileName);
    video.MarkOriginalFileName();

    const bool extract = objectOptions_.extractEmbeddedData;
    if (extract)
        ExtractRecordContent(file, "Content", objectOptions_.extractFolder, mediaFiles_, fileName,
                             relativeName);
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

} // namespace kit
