// Thumbnail objects of the "Objects" section.
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/FieldFile.h"
#include "geometry/FbxThumbnail.h"

#include <algorithm>
#include <cstring>

namespace kit
{

void Fbx7ReaderImpl::ReadBytesInto(size_t size, uint8_t* buffer)
{
    int32_t length = 0;
    const uint8_t* bytes = File()->NextBytes(&length);
    size_t copied = bytes && length > 0 ? std::min(size, size_t(length)) : 0;
    if (copied > 0)
        std::memcpy(buffer, bytes, copied);
    std::memset(buffer + copied, 0, size - copied);
}

bool Fbx7ReaderImpl::ReadThumbnail(FbxThumbnail& thumbnail)
{
    FieldFile& file = *File();
    file.IntOf("Version", 100);
    // The thumbnail keeps only the formats and sizes it knows; its custom size is bounded.
    thumbnail.StorePixelFormat(file.IntOf("Format", FbxThumbnail::kRGB));
    thumbnail.StoreImageSize(file.IntOf("Size", FbxThumbnail::kNoImage));
    file.IntOf("ImageEncoding", 0);
    if (thumbnail.ImageByteCount() > 0 && file.SelectField("ImageData"))
    {
        ReadBytesInto(thumbnail.ImageByteCount(), thumbnail.ImageBytes());
        file.ReleaseField();
    }
    ReadPropertiesWithProgress(&thumbnail);
    return thumbnail.ImageSizeCode() != FbxThumbnail::kNoImage;
}

} // namespace kit
