/*
 * Keeps an image as a row-major byte array of 1 to 4 channels per pixel and writes it as an 8-bit
 * PNG through libpng. SetSize allocates zeroed pixels and comes first: before it, SetPixel ignores
 * every pixel and SavePNG fails. SetPixel converts float colors to bytes in place. SavePNG opens
 * the file, lets WritePng emit the header and rows, and closes it.
 */
#include "engine/Image.h"

#include <png.h>

#include <cstdio>
#include <limits>

namespace Urho3D
{

namespace
{

unsigned char ChannelByte(float channel)
{
    // Scales and truncates, so 0.5 gives 127.5, stored as 127. Negatives and NaN give 0; 1.0 or
    // more gives 255.
    const float scaled = channel * 255.0f;
    // Tested before converting: a NaN or out-of-range float has no int value.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<unsigned char>(static_cast<int>(scaled));
}

int PngColorType(unsigned components)
{
    switch (components)
    {
    case 1:
        return PNG_COLOR_TYPE_GRAY;
    case 2:
        return PNG_COLOR_TYPE_GRAY_ALPHA;
    case 3:
        return PNG_COLOR_TYPE_RGB;
    // SetSize allows only 1 to 4 components, so the default case is 4, RGBA.
    default:
        return PNG_COLOR_TYPE_RGBA;
    }
}

// libpng reports errors by longjmp; nothing with a destructor lives in the frame that
// calls setjmp, so the jump skips no cleanup.
bool WritePng(std::FILE* out, int width, int height, unsigned components,
              const unsigned char* pixels)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    // A compression buffer that holds the whole stream gives one IDAT chunk, as the
    // engine's own writer does; larger images simply get several.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * components;
    // Each PNG row carries one filter byte before its pixels. Width 100 with 3 components gives
    // 300-byte rows and 301 raw bytes per row. The buffer adds an eighth plus 1024 and is capped
    // at 16 MiB.
    const std::size_t raw = (rowBytes + 1) * static_cast<std::size_t>(height);
    const std::size_t bufferCap = std::size_t{1} << 24;
    const std::size_t buffer = raw + raw / 8 + 1024;
    png_set_compression_buffer_size(png, buffer < bufferCap ? buffer : bufferCap);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PngColorType(components), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, pixels + static_cast<std::size_t>(y) * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

Image::Image(Context* context) : Resource(context) {}

bool Image::SetSize(int width, int height, unsigned components)
{
    if (width <= 0 || height <= 0 || components < 1 || components > 4)
        return false;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    // Rejects sizes whose byte count would overflow size_t, before allocating.
    if (w > std::numeric_limits<std::size_t>::max() / h / components)
        return false;
    data_.assign(w * h * components, 0);
    width_ = width;
    height_ = height;
    components_ = components;
    return true;
}

void Image::SetPixel(int x, int y, const Color& color)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    // Only the first components_ channels are kept: 3 drops alpha, and 1 keeps red alone.
    const float channels[4] = {color.r_, color.g_, color.b_, color.a_};
    unsigned char* pixel =
        data_.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                        static_cast<std::size_t>(x)) *
                           components_;
    for (unsigned i = 0; i < components_; ++i)
        pixel[i] = ChannelByte(channels[i]);
}

bool Image::SavePNG(const String& fileName) const
{
    if (data_.empty() || fileName.empty())
        return false;
    std::FILE* out = std::fopen(fileName.c_str(), "wb");
    if (!out)
        return false;
    const bool written = WritePng(out, width_, height_, components_, data_.data());
    // The file is closed even when writing failed. A failed close also fails the save, since
    // buffered bytes may be lost there.
    const bool closed = std::fclose(out) == 0;
    return written && closed;
}

} // namespace Urho3D
