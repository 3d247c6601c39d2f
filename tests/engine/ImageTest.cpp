/*
 * Tests how Image turns float colours into bytes, how it checks sizes and coordinates, and how it
 * writes PNG files; it also tests the text XMLFile produces for a texture parameter file. Each
 * test writes to its own folder under the system temp directory, created in SetUp and removed in
 * TearDown. Saved PNGs are read back with libpng's low-level reader in DecodePng, which applies no
 * transforms, so bit depth, colour type and raw bytes can be compared with Image::GetData.
 * ChunkTypes walks the raw chunk headers to check the file's structure.
 */
#include "engine/Image.h"
#include "engine/Context.h"
#include "engine/XMLFile.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

using namespace Urho3D;

namespace
{

struct Decoded
{
    // Rows are stored back to back, each png_get_rowbytes long, so with 8-bit channels the vector
    // lines up with the image's own data.
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    std::vector<unsigned char> pixels;
};

// Decodes with libpng's low-level reader, keeping the file's own format.
bool DecodePng(const std::string& path, Decoded& out)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    // With no custom error handlers, libpng reports any error by jumping back to the setjmp below.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Any libpng error after this point lands here with a non-zero value; the branch frees the
    // reader and closes the file before failing.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    out.bitDepth = png_get_bit_depth(png, info);
    out.colorType = png_get_color_type(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    out.pixels.resize(rowBytes * out.height);
    for (png_uint_32 y = 0; y < out.height; ++y)
        png_read_row(png, out.pixels.data() + y * rowBytes, nullptr);
    // Reading to the end also checks the chunks after the image data, so a damaged tail fails the
    // decode.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

// Chunk types in file order.
std::vector<std::string> ChunkTypes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> types;
    // Skips the 8-byte PNG signature; chunks start right after it.
    std::size_t at = 8;
    // Stops when fewer than 8 bytes remain, so a truncated file ends the list instead of reading
    // past the end.
    while (at + 8 <= bytes.size())
    {
        // Chunk lengths are big-endian, most significant byte first.
        const std::size_t length = std::size_t{bytes[at]} << 24 | std::size_t{bytes[at + 1]} << 16 |
                                   std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        types.emplace_back(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        // 4 length bytes, 4 type bytes, the data and a 4-byte CRC. For IHDR, whose data is 13
        // bytes, the next chunk starts at 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    return types;
}

class ImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The random seed and the test name keep the folders of concurrent runs and of different
        // tests apart.
        dir_ =
            std::filesystem::temp_directory_path() /
            ("kestrova_image_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    SharedPtr<Context> context_{new Context()};
    std::filesystem::path dir_;
};

TEST_F(ImageTest, ChannelsTruncateAndClamp)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float value;
        unsigned char byte;
    } cases[] = {{0.0f, 0},    {1.0f, 255},  {0.996063f, 253}, {0.5f, 127}, {-0.5f, 0},
                 {1.5f, 255},  {nan, 0},     {-nan, 0},        {inf, 255},  {-inf, 0},
                 {1e30f, 255}, {0.0039f, 0}, {0.004f, 1},      {-0.0f, 0}};
    SharedPtr<Image> image(new Image(context_));
    // With one component, byte i holds only the red value of pixel i; the green, blue and alpha
    // passed in are dropped.
    ASSERT_TRUE(image->SetSize(static_cast<int>(std::size(cases)), 1, 1));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        image->SetPixel(static_cast<int>(i), 0, Color(cases[i].value, 0.25f, 0.75f, 1.0f));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(image->GetData()[i], cases[i].byte) << "value " << cases[i].value;
}

TEST_F(ImageTest, SizeAndCoordinatesAreChecked)
{
    SharedPtr<Image> image(new Image(context_));
    // Zero or negative sizes are refused, as are component counts outside 1 to 4.
    EXPECT_FALSE(image->SetSize(0, 1, 1));
    EXPECT_FALSE(image->SetSize(1, -1, 1));
    EXPECT_FALSE(image->SetSize(1, 1, 0));
    EXPECT_FALSE(image->SetSize(1, 1, 5));
    // An image with no size set has nothing to write, so saving fails.
    EXPECT_FALSE(image->SavePNG((dir_ / "empty.png").string())) << "nothing to save";
    ASSERT_TRUE(image->SetSize(2, 2, 4));
    // Four components: 1 gives 255, 0.5 gives 127, 0 gives 0, and 0.2 gives 51.
    image->SetPixel(1, 1, Color(1.0f, 0.5f, 0.0f, 0.2f));
    // Every coordinate here is one step outside the 2×2 image, and each write is ignored rather
    // than landing on a neighbouring pixel.
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}})
        image->SetPixel(x, y, Color(1.0f, 1.0f, 1.0f, 1.0f));
    // Only bytes 12 to 15, pixel (1,1) at (1·2+1)·4, are set; a new image starts all zero.
    const std::vector<unsigned char> expected = {0, 0, 0, 0, 0,   0,   0, 0,
                                                 0, 0, 0, 0, 255, 127, 0, 51};
    EXPECT_EQ(image->GetData(), expected);
}

TEST_F(ImageTest, GreyPngDecodesToTheSamePixels)
{
    // A spot-shape-like disc: smooth values, exact 0 and 1, and a NaN that must read as 0.
    const int size = 37;
    SharedPtr<Image> image(new Image(context_));
    ASSERT_TRUE(image->SetSize(size, size, 1));
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            // Maps x from 0..36 to -1..1. The centre gets 1.2 and clamps to 255, while the corners
            // get about 1.2 − 1.414, below zero, and so 0.
            const float fx = 2.0f * x / (size - 1) - 1.0f;
            const float fy = 2.0f * y / (size - 1) - 1.0f;
            float v = 1.2f - std::sqrt(fx * fx + fy * fy);
            if (x == 3 && y == 5)
                v = std::numeric_limits<float>::quiet_NaN();
            image->SetPixel(x, y, Color(v, v, v, 1.0f));
        }
    }
    // The NaN pixel at row 5, column 3 is byte 5·37 + 3 = 188 and stored as 0.
    EXPECT_EQ(image->GetData()[5 * size + 3], 0);

    const std::string path = (dir_ / "shape.png").string();
    ASSERT_TRUE(image->SavePNG(path));
    Decoded decoded;
    ASSERT_TRUE(DecodePng(path, decoded));
    EXPECT_EQ(decoded.width, static_cast<png_uint_32>(size));
    EXPECT_EQ(decoded.height, static_cast<png_uint_32>(size));
    EXPECT_EQ(decoded.bitDepth, 8);
    EXPECT_EQ(decoded.colorType, PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(decoded.pixels, image->GetData());
    const std::vector<std::string> chunks = {"IHDR", "IDAT", "IEND"};
    // The file must hold exactly one image data chunk and nothing besides the header and end
    // chunks.
    EXPECT_EQ(ChunkTypes(path), chunks) << "one IDAT, no ancillary chunks";
}

TEST_F(ImageTest, ColourTypesFollowComponentCount)
{
    const int colorTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                              PNG_COLOR_TYPE_RGBA};
    // The component count alone picks the colour type: 1 grey, 2 grey with alpha, 3 RGB, 4 RGBA.
    for (unsigned components = 1; components <= 4; ++components)
    {
        SharedPtr<Image> image(new Image(context_));
        ASSERT_TRUE(image->SetSize(128, 3, components));
        for (int i = 0; i < 128; ++i)
            image->SetPixel(i, i % 3, Color(i / 127.0f, 1.0f - i / 127.0f, 0.5f, i / 255.0f));
        char name[16];
        std::snprintf(name, sizeof name, "c%d.png", components);
        const std::string path = (dir_ / name).string();
        ASSERT_TRUE(image->SavePNG(path));
        Decoded decoded;
        ASSERT_TRUE(DecodePng(path, decoded));
        EXPECT_EQ(decoded.colorType, colorTypes[components - 1]);
        EXPECT_EQ(decoded.pixels, image->GetData()) << components << " components";
    }
}

TEST_F(ImageTest, UnwritablePathFails)
{
    SharedPtr<Image> image(new Image(context_));
    ASSERT_TRUE(image->SetSize(4, 4, 1));
    EXPECT_FALSE(image->SavePNG((dir_ / "missing" / "x.png").string()));
    // A path naming an existing directory cannot be written as a PNG.
    EXPECT_FALSE(image->SavePNG(dir_.string())) << "a directory is not a file";
}

TEST_F(ImageTest, TextureParameterFileText)
{
    SharedPtr<XMLFile> xml(new XMLFile(context_));
    XMLElement root = xml->CreateRoot("texture");
    XMLElement u = root.CreateChild("address");
    u.SetAttribute("coord", "u");
    u.SetAttribute("mode", "border");
    XMLElement v = root.CreateChild("address");
    v.SetAttribute("coord", "v");
    v.SetAttribute("mode", "clamp");
    root.CreateChild("mipmap").SetBool("enabled", false);
    root.CreateChild("border").SetColor("color", Color::BLACK);
    // With a tab as indent each child sits on its own line. SetBool writes false, and SetColor
    // writes all four components, alpha included.
    EXPECT_EQ(xml->ToString("\t"), "<?xml version=\"1.0\"?>\n"
                                   "<texture>\n"
                                   "\t<address coord=\"u\" mode=\"border\" />\n"
                                   "\t<address coord=\"v\" mode=\"clamp\" />\n"
                                   "\t<mipmap enabled=\"false\" />\n"
                                   "\t<border color=\"0 0 0 1\" />\n"
                                   "</texture>\n");
}

} // namespace
