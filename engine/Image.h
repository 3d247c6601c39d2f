#pragma once
// An image held in memory: width × height pixels, rows top to bottom, 1 to 4 bytes per pixel
// (grey, grey+alpha, RGB, RGBA). SetPixel truncates each channel × 255 toward zero and clamps
// it to 0..255 (a NaN channel gives 0). SavePNG writes 8 bits per channel through libpng.

#include "engine/Color.h"
#include "engine/Resource.h"

namespace Urho3D
{

class Image : public Resource
{
    URHO3D_OBJECT(Image, Resource)

public:
    explicit Image(Context* context);

    // Zero-filled pixels; false (and no change) for a non-positive size, a component count
    // outside 1..4, or a size whose byte count does not fit in memory.
    bool SetSize(int width, int height, unsigned components);
    // Ignored outside the image.
    void SetPixel(int x, int y, const Color& color);
    // False when the image is empty or the file cannot be written.
    bool SavePNG(const String& fileName) const;

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    unsigned GetComponents() const { return components_; }
    const PODVector<unsigned char>& GetData() const { return data_; }

private:
    int width_ = 0;
    int height_ = 0;
    unsigned components_ = 0;
    PODVector<unsigned char> data_;
};

} // namespace Urho3D
