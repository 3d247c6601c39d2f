// A small preview image of a document or take: square 64 or 128 pixels, or a custom size taken
// from the "CustomWidth" and "CustomHeight" properties when the size is set, in RGB (3 bytes
// per pixel) or RGBA (4). Setting the size allocates a zeroed image of exactly that many bytes;
// the image keeps its size until the size or the format is set again.
#pragma once

#include "objects/ObjectClass.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit
{

class FbxThumbnail : public ObjectClass<FbxThumbnail, FbxObject>
{
public:
    enum PixelFormat
    {
        kRGB = 0,
        kRGBA = 1,
    };
    // Size codes: no image, the two square sizes, and the custom size.
    static constexpr int kNoImage = 0;
    static constexpr int kSquare64 = 64;
    static constexpr int kSquare128 = 128;
    static constexpr int kCustomSize = -1;
    // The custom size comes from the file's properties: each side is bounded so that a file
    // cannot ask for an image of gigabytes (1024 x 1024 RGBA is 4 MiB).
    static constexpr int kMaxCustomSide = 1024;

    // Stores 0 or 1; other values are ignored. An image present is allocated anew (zeroed) in
    // the new format.
    void StorePixelFormat(int format);
    int PixelFormatCode() const { return format_; }
    // Frees the image; 64, 128 and -1 store the code and allocate a zeroed image. Any other
    // value, and a custom side outside 1 to kMaxCustomSide, leave code 0 and no image.
    void StoreImageSize(int code);
    int ImageSizeCode() const { return sizeCode_; }
    // 0 without an image.
    size_t ImageByteCount() const { return image_.size(); }
    // Null without an image.
    uint8_t* ImageBytes() { return image_.empty() ? nullptr : image_.data(); }
    const uint8_t* ImageBytes() const { return image_.empty() ? nullptr : image_.data(); }

    void StoreCustomSize(int width, int height);
    int CustomWidth() const { return customWidth_.ValueAsInteger(); }
    int CustomHeight() const { return customHeight_.ValueAsInteger(); }

    // Only for allocators.
    FbxThumbnail(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstObject) override;

private:
    PropertyRef customWidth_;
    PropertyRef customHeight_;
    int format_ = kRGB;
    int sizeCode_ = kNoImage;
    std::vector<uint8_t> image_;
};

} // namespace kit
