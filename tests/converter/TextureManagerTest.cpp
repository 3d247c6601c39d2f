/*
 * Checks TextureManager's lookup and copying of image files named by textures, and the light
 * helpers that compute a light's range and fill its ramp and spot-shape images. Relative texture
 * names resolve against the folder of the scene's source document, which SetUp points at
 * in/scene.fbx. Found files are deduplicated by the file they lead to and named once under
 * scene_Data/Textures. They are copied only when SaveTextures runs, which checks them again. A
 * texture that cannot be found prints a "Can't find texture" line to standard output and returns
 * null, and generated ramp and shape textures are saved as PNG files with an XML file of sampler
 * parameters.
 */
#include "ConverterFixture.h"

#include "converter/FbxImporterException.h"
#include "converter/LightTextures.h"
#include "converter/TextureManager.h"
#include "engine/XMLFile.h"
#include "geometry/FbxFileTexture.h"
#include "objects/FbxDocumentInfo.h"
#include "scene/FbxLight.h"

#include <png.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace kit;
using namespace Urho3D;
using converter_test::ConverterTest;
namespace fs = std::filesystem;

namespace
{

// Reads the file in binary mode; a file that cannot be opened yields an empty string, since
// nothing is inserted into the stream.
std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The grey pixels of an 8-bit PNG file, row by row; empty when it does not decode.
std::vector<unsigned char> DecodeGrey(const std::string& path, int& width, int& height)
{
    // libpng's simplified API needs the zeroed struct and PNG_IMAGE_VERSION before reading. GRAY
    // asks for one 8-bit channel whatever the stored format, and a row stride of 0 packs rows one
    // after another. Width and height stay unchanged when decoding fails.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_GRAY;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    width = int(image.width);
    height = int(image.height);
    return pixels;
}

} // namespace

class TextureManagerTest : public ConverterTest
{
protected:
    void SetUp() override
    {
        ConverterTest::SetUp();
        fs::create_directories(folder / "in/textures");
        fs::create_directories(folder / "other");
        // Relative texture names resolve against this document's folder, in, while copies land
        // under scene_Data in the fixture folder.
        scene->InfoObject()->sourceDocumentUrl.AssignAsString((folder / "in/scene.fbx").c_str());
    }

    // The fixture's shared manager; tests that must save only their own textures build a fresh
    // TextureManager instead.
    TextureManager& Textures() { return *Globals().textureManager; }

    // Each call makes a new texture object, and the owner scene's document decides which folder a
    // relative name resolves in.
    FbxFileTexture* Texture(const std::string& name, FbxScene* owner = nullptr)
    {
        FbxFileTexture* texture = FbxFileTexture::MakeInContainer(owner ? owner : scene, "t");
        texture->StoreRelativeFileName(name.c_str());
        return texture;
    }

    // What GetTexture prints, with its texture.
    SharedPtr<Texture2D> Get(FbxFileTexture* texture, std::string& printed)
    {
        // Missing files are reported on standard output, so it is captured around the call.
        testing::internal::CaptureStdout();
        SharedPtr<Texture2D> result = Textures().GetTexture(texture);
        printed = testing::internal::GetCapturedStdout();
        return result;
    }

    // Both attenuations start off, so decay alone shapes the light until a test turns one on.
    FbxLight* Light(int32_t decay, double decayStart)
    {
        FbxLight* light = FbxLight::MakeInContainer(scene, "light");
        light->decayType.AssignAsInteger(decay);
        light->decayStart.AssignAsDouble(decayStart);
        light->enableFarAttenuation.AssignAsBool(false);
        light->enableNearAttenuation.AssignAsBool(false);
        return light;
    }
};

TEST_F(TextureManagerTest, FilesAreFoundBesideTheInputAndNamedOnce)
{
    folder.Write("in/textures/wood.jpg", "wood one");
    folder.Write("other/wood.jpg", "wood two");
    folder.Write("in/a.b.png", "a");
    folder.Write("other/a.b.png", "b");
    std::string printed;
    // A backslash is read as a path separator here.
    const SharedPtr<Texture2D> first = Get(Texture("textures\\wood.jpg"), printed);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetName(), "scene_Data/Textures/wood.jpg");
    // The same file by another texture object, another spelling or another link: one texture.
    EXPECT_EQ(Get(Texture("textures/wood.jpg"), printed), first);
    // Dot segments resolve to the same file.
    EXPECT_EQ(Get(Texture("../in/textures/./wood.jpg"), printed), first);
    // A hard link is the same file under another name, so it returns the first texture despite its
    // other name and extension.
    fs::create_hard_link(folder / "in/textures/wood.jpg", folder / "in/linked.png");
    EXPECT_EQ(Get(Texture("linked.png"), printed), first);
    // A second file of the same name gets "_1"; for a.b.png each dotted part before the extension
    // takes it, giving a_1.b_1.png.
    EXPECT_EQ(Get(Texture(folder / "other/wood.jpg"), printed)->GetName(),
              "scene_Data/Textures/wood_1.jpg");
    EXPECT_EQ(Get(Texture("a.b.png"), printed)->GetName(), "scene_Data/Textures/a.b.png");
    EXPECT_EQ(Get(Texture(folder / "other/a.b.png"), printed)->GetName(),
              "scene_Data/Textures/a_1.b_1.png");
    // printed holds only the last Get's output.
    EXPECT_EQ(printed, "");

    // Files are copied only here, each with the content of the file it was found as.
    Textures().SaveTextures();
    EXPECT_EQ(ReadWhole(folder / "scene_Data/Textures/wood.jpg"), "wood one");
    EXPECT_EQ(ReadWhole(folder / "scene_Data/Textures/wood_1.jpg"), "wood two");
    EXPECT_EQ(ReadWhole(folder / "scene_Data/Textures/a_1.b_1.png"), "b");
}

TEST_F(TextureManagerTest, WhatIsNoRegularImageFileIsNotFound)
{
    // Each case expects the full path it looked for in the message: a directory, a FIFO, a text
    // file, device and proc files, a link into /proc, and names ending in a folder.
    fs::create_directories(folder / "in/folder.png");
    ASSERT_EQ(mkfifo((folder / "in/pipe.png").c_str(), 0600), 0);
    folder.Write("in/notes.txt", "not an image");
    fs::create_symlink("/proc/self/environ", folder / "in/environ.png");
    // A scene with no source document, so "wood.jpg" stays bare in its message; a texture outside
    // any scene prints ''.
    FbxScene* elsewhere = FbxScene::MakeInManager(Globals().kitManager, "");
    const struct
    {
        FbxFileTexture* texture;
        std::string printed;
    } cases[] = {
        {Texture("missing.png"), folder / "in/missing.png"},
        {Texture("/dev/zero"), "/dev/zero"},
        {Texture("folder.png"), folder / "in/folder.png"},
        {Texture("pipe.png"), folder / "in/pipe.png"},
        // Only image files, and none of the system's own.
        {Texture("notes.txt"), folder / "in/notes.txt"},
        {Texture("/proc/self/environ"), "/proc/self/environ"},
        {Texture("environ.png"), folder / "in/environ.png"},
        {Texture("textures/.."), folder / "in/textures/.."},
        {Texture("textures/"), folder / "in/textures/"},
        // Not absolute here: under the input's folder, where it is not.
        {Texture("C:\\maps\\wood.jpg"), folder / "in/C:/maps/wood.jpg"},
        // In a scene read from nowhere, or in none.
        {Texture("wood.jpg", elsewhere), "wood.jpg"},
        {FbxFileTexture::MakeInManager(Globals().kitManager, "loose"), ""},
    };
    for (const auto& c : cases)
    {
        std::string printed;
        EXPECT_EQ(Get(c.texture, printed), nullptr) << c.printed;
        EXPECT_EQ(printed, "Can't find texture: '" + c.printed + "'\n");
    }
    // Nothing was found, so saving creates no scene_Data folder.
    Textures().SaveTextures();
    EXPECT_FALSE(fs::exists(folder / "scene_Data"));
}

// A name is judged by the file it leads to: a link named as an image copies only an image, and
// under the name the input uses.
TEST_F(TextureManagerTest, LinksAreJudgedByTheFileTheyLeadTo)
{
    folder.Write("secret.txt", "secret");
    folder.Write("other/real.jpg", "real image");
    fs::create_symlink(folder / "secret.txt", folder / "in/wood.png");
    // chained.png is a relative link, resolved within in, to wood.png, so both end at secret.txt.
    fs::create_symlink("wood.png", folder / "in/chained.png");
    fs::create_symlink(folder / "other/real.jpg", folder / "in/x.png");
    for (const char* name : {"wood.png", "chained.png"})
    {
        std::string printed;
        EXPECT_EQ(Get(Texture(name), printed), nullptr) << name;
        // The message shows the name the input used, not where the link leads.
        EXPECT_EQ(printed, "Can't find texture: '" + folder / "in/" + name + "'\n");
    }
    std::string printed;
    EXPECT_EQ(Get(Texture("x.png"), printed)->GetName(), "scene_Data/Textures/x.png");
    EXPECT_EQ(printed, "");
    Textures().SaveTextures();
    EXPECT_EQ(ReadWhole(folder / "scene_Data/Textures/x.png"), "real image");
}

// The file copied is the one found, checked again as the copy opens it: an image swapped for a
// link to another file, or for another file, after it was found fails the run instead of
// being copied.
TEST_F(TextureManagerTest, AFileSwappedAfterItWasFoundIsNotCopied)
{
    folder.Write("secret.txt", "secret");
    const struct
    {
        std::function<void(const std::string&)> swap;
        const char* what;
    } cases[] = {
        {[&](const std::string& path)
         {
             fs::create_symlink(folder / "secret.txt", folder / "in/swapped");
             fs::rename(folder / "in/swapped", path);
         },
         "a link to a secret"},
        // Made while the first still exists: another file, not one that reuses its inode.
        {[&](const std::string& path)
         {
             folder.Write("in/swapped", "another image");
             fs::rename(folder / "in/swapped", path);
         },
         "another image"},
    };
    for (const auto& c : cases)
    {
        // A fresh manager for each case, so the wood.png found in the earlier case is not reused
        // and SaveTextures copies only this case's file.
        const SharedPtr<TextureManager> textures(
            new TextureManager(Globals().context, folder.Path(), "scene_Data"));
        // Removing first makes each case start from a regular file rather than the link the first
        // case left behind.
        fs::remove(folder / "in/wood.png");
        folder.Write("in/wood.png", "wood");
        ASSERT_TRUE(textures->GetTexture(Texture("wood.png"))) << c.what;
        // The swap renames over the path, so the name points at the new file at once.
        c.swap(folder / "in/wood.png");
        try
        {
            textures->SaveTextures();
            ADD_FAILURE() << "copied " << c.what;
        }
        catch (const FbxImporterException& error)
        {
            EXPECT_EQ(error.Message(), "Failed to copy image file " + folder / "in/wood.png" +
                                           " to " + folder / "scene_Data/Textures/wood.png" +
                                           ": File changed since the scene was built");
        }
        // The refused copy leaves no file at the destination.
        EXPECT_FALSE(fs::exists(folder / "scene_Data/Textures/wood.png")) << c.what;
    }
}

// Image files above the bound are reported with the reason and not copied, whether they are
// that large when found or grow before the copy; one of exactly the bound is found. The files
// are sparse: they take no room.
TEST_F(TextureManagerTest, ImagesAboveTheBoundAreNotCopied)
{
    folder.Write("in/edge.png", "");
    // The file is extended to the bound without writing any data.
    fs::resize_file(folder / "in/edge.png", kMaxImageFileBytes);
    folder.Write("in/huge.png", "");
    fs::resize_file(folder / "in/huge.png", kMaxImageFileBytes + 1);
    folder.Write("in/grows.png", "small");
    std::string printed;
    // A file of exactly the bound is found, while one byte more prints the reason after the path.
    EXPECT_TRUE(Get(Texture("edge.png"), printed));
    EXPECT_EQ(Get(Texture("huge.png"), printed), nullptr);
    EXPECT_EQ(printed,
              "Can't find texture: '" + folder / "in/huge.png" + "': File larger than 2 GiB\n");

    // This manager holds only grows.png, so SaveTextures attempts no other copy.
    const SharedPtr<TextureManager> textures(
        new TextureManager(Globals().context, folder.Path(), "scene_Data"));
    EXPECT_TRUE(textures->GetTexture(Texture("grows.png")));
    // The file passes the bound only after it was found, so only the check made at copy time
    // catches it.
    fs::resize_file(folder / "in/grows.png", kMaxImageFileBytes + 1);
    try
    {
        textures->SaveTextures();
        ADD_FAILURE() << "copied";
    }
    catch (const FbxImporterException& error)
    {
        EXPECT_EQ(error.Message(), "Failed to copy image file " + folder / "in/grows.png" + " to " +
                                       folder / "scene_Data/Textures/grows.png" +
                                       ": File larger than 2 GiB");
    }
}

TEST_F(TextureManagerTest, ALightReachesAsFarAsItsDecaySays)
{
    // Each case gives decay type, decay start, far attenuation on or off, and the expected range,
    // with the far end at 100. With far attenuation on, the range is that end, 100, whatever the
    // decay; with decay 0 and far off it is 0. From a start of 10 the range shrinks as the decay
    // power grows: 510, 70, 40.
    const struct
    {
        int32_t decay;
        double start;
        bool far;
        float range;
    } cases[] = {{2, 10, false, 70}, {1, 10, false, 510}, {3, 10, false, 40},
                 {0, 10, false, 0},  {0, 10, true, 100},
                 // Decay from the light's position: counted from one unit.
                 {1, 0, false, 51},  {2, 0, false, 7},   {3, 0, false, 4},
                 {2, 0, true, 100}};
    for (const auto& c : cases)
    {
        FbxLight* light = Light(c.decay, c.start);
        light->enableFarAttenuation.AssignAsBool(c.far);
        light->farAttenuationEnd.AssignAsDouble(100);
        EXPECT_EQ(LightRange(*light), c.range) << c.decay;
    }
}

TEST_F(TextureManagerTest, RampsFallWithDistance)
{
    FbxLight* plain = Light(0, 10);
    // Decay 0 never falls off, even at 1e6.
    for (float distance : {0.0f, 50.0f, 1e6f})
        EXPECT_EQ(LightRampValue(distance, *plain), 1.0f);

    FbxLight* linear = Light(1, 10);
    EXPECT_EQ(LightRampValue(0.0f, *linear), 1.0f);
    // Linear decay is full up to its start of 10, then falls as 10 / d: 10 / (510 * 0.99609375) =
    // 10 / 508 is about 0.0197.
    EXPECT_EQ(LightRampValue(10.0f, *linear), 1.0f);
    EXPECT_NEAR(LightRampValue(510.0f * 0.99609375f, *linear), 0.0197f, 1e-4);
    // Decay from the light's position is full up to one unit, then 1/d^n: never 0 / 0 at the
    // light, and not 0 beyond it.
    FbxLight* fromPosition = Light(2, 0);
    EXPECT_EQ(LightRampValue(0.0f, *fromPosition), 1.0f);
    EXPECT_EQ(LightRampValue(1.0f, *fromPosition), 1.0f);
    // Quadratic decay from the position gives 1 / 4^2 = 1/16 at four units, and linear gives 1/10
    // at ten.
    EXPECT_EQ(LightRampValue(4.0f, *fromPosition), 1.0f / 16.0f);
    EXPECT_EQ(LightRampValue(10.0f, *Light(1, 0)), 0.1f);

    FbxLight* hardEnd = Light(0, 0);
    hardEnd->enableFarAttenuation.AssignAsBool(true);
    hardEnd->farAttenuationStart.AssignAsDouble(100);
    hardEnd->farAttenuationEnd.AssignAsDouble(100);
    // Far start and end both at 100 make a hard edge: full just below 100, zero at it.
    EXPECT_EQ(LightRampValue(99.609375f, *hardEnd), 1.0f);
    EXPECT_EQ(LightRampValue(100.0f, *hardEnd), 0.0f);
    Image image(Globals().context);
    FillRampImage(image, *hardEnd);
    // The ramp is one row of 128 texels, and every texel of this one is 255.
    ASSERT_EQ(image.GetWidth(), 128);
    for (unsigned char pixel : image.GetData())
        EXPECT_EQ(pixel, 255);

    FbxLight* near = Light(0, 0);
    near->enableNearAttenuation.AssignAsBool(true);
    near->nearAttenuationStart.AssignAsDouble(10);
    near->nearAttenuationEnd.AssignAsDouble(20);
    // Near attenuation rises linearly from 10 to 20, so 15 gives (15 - 10) / (20 - 10) = 0.5, with
    // 0 before the start and 1 past the end.
    EXPECT_EQ(LightRampValue(5.0f, *near), 0.0f);
    EXPECT_EQ(LightRampValue(15.0f, *near), 0.5f);
    EXPECT_EQ(LightRampValue(25.0f, *near), 1.0f);
}

TEST_F(TextureManagerTest, SpotShapesAreSoftOrHardDiscs)
{
    FbxLight* soft = Light(0, 0);
    soft->innerAngle.AssignAsDouble(30);
    soft->outerAngle.AssignAsDouble(60);
    // The argument is an angle from the axis, compared with half the inner and outer angles. It is
    // full inside 15 and zero from 30, and 22.5, midway, gives (30 - 22.5) / (30 - 15) = 0.5.
    EXPECT_EQ(SpotShapeValue(15.0f, *soft), 1.0f);
    EXPECT_EQ(SpotShapeValue(22.5f, *soft), 0.5f);
    EXPECT_EQ(SpotShapeValue(30.0f, *soft), 0.0f);
    Image image(Globals().context);
    FillShapeImage(image, *soft);
    const PODVector<unsigned char>& pixels = image.GetData();
    // The image corner is dark and the centre pixel fully lit.
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[64 * 128 + 64], 255);

    FbxLight* hard = Light(0, 0);
    hard->innerAngle.AssignAsDouble(40);
    hard->outerAngle.AssignAsDouble(40);
    // Equal inner and outer angles make a hard edge at half of 40: 19.9 is lit and 20 is not.
    EXPECT_EQ(SpotShapeValue(19.9f, *hard), 1.0f);
    EXPECT_EQ(SpotShapeValue(20.0f, *hard), 0.0f);
    FillShapeImage(image, *hard);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            // Maps each pixel to -1..1 across the 128-pixel image and scales its distance from the
            // centre to degrees, with 20 at the edge. Pixels under 20 degrees are expected to be
            // 255, all others 0.
            const float fx = float(2 * x) / 127.0f - 1.0f;
            const float fy = float(2 * y) / 127.0f - 1.0f;
            const float angle = std::max(std::sqrt(fx * fx + fy * fy) - 0.0078125f, 0.0f) * 20.0f;
            ASSERT_EQ(image.GetData()[size_t(y * 128 + x)], angle < 20.0f ? 255 : 0) << x << "," << y;
        }
}

TEST_F(TextureManagerTest, GeneratedImagesAreSavedWithTheirParameters)
{
    FbxLight* light = Light(1, 10);
    light->innerAngle.AssignAsDouble(30);
    light->outerAngle.AssignAsDouble(60);
    // Without a light, no ramp texture is made.
    EXPECT_EQ(Textures().GetRampTexture("a.b", nullptr), nullptr);
    // ":" in the name becomes "_", and a second request with the same name makes another texture
    // suffixed "_1" instead of returning the first.
    EXPECT_EQ(Textures().GetRampTexture("lamp:1", light)->GetName(),
              "scene_Data/Textures/lamp_1_Ramp.png");
    EXPECT_EQ(Textures().GetRampTexture("lamp:1", light)->GetName(),
              "scene_Data/Textures/lamp_1_Ramp_1.png");
    EXPECT_EQ(Textures().GetShapeTexture("lamp:1", light)->GetName(),
              "scene_Data/Textures/lamp_1_Shape.png");
    Textures().SaveTextures();

    // The ramp's parameters: border addressing on u, clamp on v, no mipmaps and an opaque black
    // border; the shape texture uses border addressing on v as well.
    EXPECT_EQ(ReadWhole(folder / "scene_Data/Textures/lamp_1_Ramp.xml"),
              "<?xml version=\"1.0\"?>\n<texture>\n"
              "\t<address coord=\"u\" mode=\"border\" />\n"
              "\t<address coord=\"v\" mode=\"clamp\" />\n"
              "\t<mipmap enabled=\"false\" />\n"
              "\t<border color=\"0 0 0 1\" />\n</texture>\n");
    EXPECT_NE(ReadWhole(folder / "scene_Data/Textures/lamp_1_Shape.xml")
                  .find("<address coord=\"v\" mode=\"border\" />"),
              std::string::npos);

    int width = 0;
    int height = 0;
    const std::vector<unsigned char> ramp =
        DecodeGrey(folder / "scene_Data/Textures/lamp_1_Ramp.png", width, height);
    // The saved ramp decodes as 128 by 1 and matches, byte for byte, what FillRampImage produces
    // for the same light.
    ASSERT_EQ(width, 128);
    ASSERT_EQ(height, 1);
    Image expected(Globals().context);
    FillRampImage(expected, *light);
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), expected.GetData().begin()));
    const std::vector<unsigned char> shape =
        DecodeGrey(folder / "scene_Data/Textures/lamp_1_Shape.png", width, height);
    // The same Image is refilled with the shape, whose 128 by 128 pixels must match the decoded
    // file.
    FillShapeImage(expected, *light);
    ASSERT_EQ(shape.size(), 128u * 128u);
    EXPECT_TRUE(std::equal(shape.begin(), shape.end(), expected.GetData().begin()));
}
