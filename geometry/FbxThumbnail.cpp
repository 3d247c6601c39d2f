/*
 * Sets up the thumbnail's size properties and keeps its pixel buffer in step with the format and
 * size code. StoreImageSize is the one place the buffer is made, and StorePixelFormat calls it
 * again with the current code. StoreCustomSize only writes the properties, which take effect at
 * the next size set.
 */
#include "geometry/FbxThumbnail.h"

#include "scene/ClassProperty.h"

namespace kit
{

void FbxThumbnail::BuildClassProperties(bool firstObject)
{
    FbxObject::BuildClassProperties(firstObject);
    using D = StandardDataType;
    using V = ClassDefault;
    static const ClassPropertyRow<FbxThumbnail> rows[] = {
        {&FbxThumbnail::customWidth_, {"CustomWidth", D::Integer, V::Integer(100)}},
        {&FbxThumbnail::customHeight_, {"CustomHeight", D::Integer, V::Integer(100)}},
    };
    BuildClassPropertyTable(*this, rows, firstObject);
}

void FbxThumbnail::StorePixelFormat(int format)
{
    if (format != kRGB && format != kRGBA)
        return;
    format_ = format;
    // Re-running the size with the current code gives a zeroed buffer in the new format; for the
    // custom size it also rereads the properties, so the image may come back at another size or
    // not at all.
    if (sizeCode_ != kNoImage)
        StoreImageSize(sizeCode_);
}

void FbxThumbnail::StoreImageSize(int code)
{
    // Swapping with an empty vector frees the storage, not just the contents. Code 0 is set before
    // the checks, so each early return leaves no image.
    std::vector<uint8_t>().swap(image_);
    sizeCode_ = kNoImage;
    size_t width = 0;
    size_t height = 0;
    if (code == kSquare64 || code == kSquare128)
    {
        width = height = size_t(code);
    }
    else if (code == kCustomSize)
    {
        int customWidth = CustomWidth();
        int customHeight = CustomHeight();
        if (customWidth < 1 || customWidth > kMaxCustomSide || customHeight < 1 ||
            customHeight > kMaxCustomSide)
            return;
        width = size_t(customWidth);
        height = size_t(customHeight);
    }
    else
    {
        return;
    }
    sizeCode_ = code;
    // Example: 128 in RGBA gives 128 * 128 * 4 = 65536 bytes; 64 in RGB gives 12288.
    image_.assign(width * height * (format_ == kRGBA ? 4 : 3), 0);
}

void FbxThumbnail::StoreCustomSize(int width, int height)
{
    customWidth_.AssignAsInteger(width);
    customHeight_.AssignAsInteger(height);
}

} // namespace kit
