// Materials, textures, videos and thumbnails of 6.x files: the material class by shading
// model and the old property names moved, texture placement and file names, embedded video
// content, and thumbnail images sized before anything is allocated for them.
#include "Fbx6ReadFixture.h"

#include "fileio/MediaRecords.h"
#include "fileio/SkippedMediaLog.h"
#include "foundation/KitStatus.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxSurfacePhong.h"
#include "geometry/FbxThumbnail.h"
#include "geometry/FbxVideo.h"
#include "objects/ObjectCast.h"
#include "support/Fbx6ArrayValues.h"
#include "support/FileContents.h"
#include "support/FileSizeLimit.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace kit;
using namespace kit_test;

namespace
{

// Looks the property up by name and reads it as a double. The tests compare the result with values
// the reader derived, for example 0.75 for TransparencyFactor from an Opacity of 0.25.
double DoubleProperty(FbxObject& object, const char* name)
{
    return object.LookupProperty(name, true).ValueAsDouble();
}

} // namespace

// Each test reads one small file and then looks at the object the read made, found by its
// "<type>::<name>" name. Embedded media is extracted into MediaFolder.
class Fbx6MaterialsTest : public Fbx6ReadTest
{
protected:
    // One object of the type named "<type>::<name>", whose fields fill writes.
    template <class Fill>
    FbxObject* ReadObject(const std::string& type, const std::string& name,
                          const std::string& subType, Fill fill)
    {
        // The read has to succeed for the lookup below to show anything, so a failure prints the
        // status message instead of passing on silently.
        EXPECT_TRUE(ReadFile(
            [&](auto& w)
            {
                // The type is listed in Definitions before it is used in Objects, the same layout
                // the other 6.x reads use.
                WriteDefinitions(w, {type});
                w.Begin("Objects");
                BeginObject(w, type, name, subType);
                fill(w);
                // The first End closes the object begun above; the second closes "Objects".
                // Swapping them would nest the records wrongly.
                w.End();
                w.End();
            }))
            << status.MessageText();
        // A null result means no object of that type and name was made, which is how a skipped
        // material shows up in the tests.
        return ObjectNamed((type + "::" + name).c_str());
    }

    // A video whose "Path" property, "RelativeFilename" and embedded content are given.
    FbxVideo* ReadVideo(const std::string& filePath, const std::string& relative,
                        const std::string& content)
    {
        // ObjectCast gives null when the object is missing or is not a video, so callers assert
        // non-null before using it.
        return ObjectCast<FbxVideo>(
            ReadObject("Video", "clip", "Clip",
                       [&](auto& w)
                       {
                           w.Begin("Type").String("Clip").End();
                           w.Begin("Properties60");
                           // The video's file name comes from this "Path" property.
                           BeginProperty(w, "Path", "charptr", nullptr, "").String(filePath).End();
                           w.End();
                           // This second path never comes back in any test, which shows the
                           // "Filename" record does not set the file name.
                           w.Begin("Filename").String("/ignored/other.png").End();
                           w.Begin("RelativeFilename").String(relative).End();
                           // Empty content writes no "Content" record, so nothing is there to
                           // extract and no media folder should appear.
                           if (!content.empty())
                               w.Begin("Content").Raw(content).End();
                       }));
    }

    // Extraction tests expect embedded files here and check that the folder is absent when nothing
    // was written.
    std::string MediaFolder() const { return folder / "scene.fbm"; }
};
// The TEST_P tests below need an instantiation, and this macro supplies it for the fixture.
FBX6_ENCODINGS(Fbx6MaterialsTest);

TEST_P(Fbx6MaterialsTest, TheShadingModelChoosesTheClass)
{
    // The sub type "lambert" in lower case still gives Lambert, and a "ShadingModel" record of
    // "Lambert" overrides an empty sub type. "BLINN" becomes Phong, while an unknown "Toon" gives
    // the plain material class but keeps "Toon" as its model text.
    const struct
    {
        const char* subType;
        const char* shadingModel; // the record, when not null
        ClassRef kind;
        const char* modelText;
    } cases[] = {
        {"", nullptr, FbxSurfacePhong::ClassId, "Phong"},
        {"lambert", nullptr, FbxSurfaceLambert::ClassId, "Lambert"},
        {"", "Lambert", FbxSurfaceLambert::ClassId, "Lambert"},
        {"BLINN", nullptr, FbxSurfacePhong::ClassId, "Phong"},
        {"Toon", nullptr, FbxSurfaceMaterial::ClassId, "Toon"},
    };
    for (const auto& c : cases)
    {
        // The trace joins sub type and model so that a failing case can be told apart.
        SCOPED_TRACE(std::string(c.subType) + "/" + (c.shadingModel ? c.shadingModel : ""));
        auto* material = ObjectCast<FbxSurfaceMaterial>(
            ReadObject("Material", "M", c.subType,
                       [&](auto& w)
                       {
                           // Version 102 keeps the old-name move of the next test out of this one.
                           w.Begin("Version").Int(102).End();
                           if (c.shadingModel)
                               w.Begin("ShadingModel").String(c.shadingModel).End();
                       }));
        ASSERT_NE(material, nullptr);
        // The class is compared exactly, so a Lambert is not accepted where a Phong is expected,
        // or the other way round.
        EXPECT_TRUE(material->ClassOf() == c.kind);
        EXPECT_STREQ(material->ShadingModel().ValueAsString().ConstChars(), c.modelText);
    }
}

TEST_P(Fbx6MaterialsTest, OldPropertyNamesMoveBeforeVersion102)
{
    // 101 is below the threshold and gets its names moved; 102 is at it and does not.
    for (int32_t version : {101, 102})
    {
        SCOPED_TRACE(version);
        auto* material = ObjectCast<FbxSurfacePhong>(
            ReadObject("Material", "M", "",
                       [&](auto& w)
                       {
                           w.Begin("Version").Int(version).End();
                           w.Begin("Properties60");
                           BeginProperty(w, "Opacity", "double", nullptr, "").Double(0.25).End();
                           BeginProperty(w, "Shininess", "double", nullptr, "").Double(30).End();
                           BeginProperty(w, "Diffuse", "ColorRGB", nullptr, "")
                               .Double(0.5)
                               .Double(0.25)
                               .Double(1)
                               .End();
                           w.End();
                       }));
        ASSERT_NE(material, nullptr);
        // The move happens only below version 102.
        const bool moved = version < 102;
        // Opacity 0.25 becomes TransparencyFactor 1 - 0.25 = 0.75.
        EXPECT_EQ(DoubleProperty(*material, "TransparencyFactor") == 0.75, moved);
        // Shininess 30 is copied to ShininessExponent unchanged.
        EXPECT_EQ(DoubleProperty(*material, "ShininessExponent") == 30, moved);
        // Diffuse (0.5, 0.25, 1) becomes DiffuseColor. Checking the middle component, 0.25, shows
        // the order is kept.
        EXPECT_EQ(material->LookupProperty("DiffuseColor", true).ValueAsDouble3().v[1] == 0.25,
                  moved);
        // The old properties stay.
        EXPECT_EQ(DoubleProperty(*material, "Opacity"), 0.25);
    }
}

TEST_P(Fbx6MaterialsTest, PhongNamesDoNotMoveOnALambert)
{
    auto* material = ObjectCast<FbxSurfaceLambert>(
        ReadObject("Material", "M", "Lambert",
                   [](auto& w)
                   {
                       // Version 100 is below 102, so the moves apply, as far as the Lambert class
                       // allows.
                       w.Begin("Version").Int(100).End();
                       w.Begin("Properties60");
                       BeginProperty(w, "Opacity", "double", nullptr, "").Double(0.25).End();
                       BeginProperty(w, "Shininess", "double", nullptr, "").Double(30).End();
                       w.End();
                   }));
    ASSERT_NE(material, nullptr);
    // Opacity still becomes TransparencyFactor 0.75 on a Lambert.
    EXPECT_EQ(DoubleProperty(*material, "TransparencyFactor"), 0.75);
    // Shininess makes no ShininessExponent here: the Phong-only name is not created on a Lambert.
    EXPECT_FALSE(material->LookupProperty("ShininessExponent", true).Exists());
}

// A material class registered under the definition's name whose objects are no materials: no
// material can be made, so the record is passed over and the read goes on.
TEST_P(Fbx6MaterialsTest, AMaterialThatCannotBeMadeIsSkipped)
{
    // If the registration did not take, materials would be made normally, and the first
    // expectation below would fail for an unrelated reason.
    ASSERT_FALSE(manager
                     ->RegisterRuntimeClass("ADSKSurfaceMaterialDefinition", FbxObject::ClassId,
                                            nullptr, nullptr, nullptr)
                     .IsNull());
    // A texture follows the material in the same Objects block, so the test can see that reading
    // goes on after the skipped record.
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteDefinitions(w, {"Material", "Texture"});
            w.Begin("Objects");
            BeginObject(w, "Material", "M", "");
            w.Begin("Version").Int(101).End();
            w.Begin("Properties60");
            BeginProperty(w, "Opacity", "double", nullptr, "").Double(0.25).End();
            w.End();
            w.End();
            BeginObject(w, "Texture", "T", "");
            w.Begin("FileName").String("t.png").End();
            w.End();
            w.End();
        }))
        << status.MessageText();
    EXPECT_EQ(ObjectNamed("Material::M"), nullptr);
    EXPECT_NE(ObjectCast<FbxFileTexture>(ObjectNamed("Texture::T")), nullptr);
}

TEST_P(Fbx6MaterialsTest, TexturePlacementIsReadBackwards)
{
    auto* texture = ObjectCast<FbxFileTexture>(
        ReadObject("Texture", "T", "",
                   [](auto& w)
                   {
                       w.Begin("TextureName").String("Texture::Shown").End();
                       // The record's two values come back swapped: (0.25, 0.75) gives x 0.75 and
                       // y 0.25.
                       w.Begin("ModelUVTranslation").Double(0.25).Double(0.75).End();
                       // The same swap applies here: (2, 3) gives x 3 and y 2.
                       w.Begin("ModelUVScaling").Double(2).Double(3).End();
                       // The four values are read in reverse: 1, 2, 3, 4 give left 4, top 3, right
                       // 2 and bottom 1.
                       w.Begin("Cropping").Int(1).Int(2).Int(3).Int(4).End();
                   }));
    ASSERT_NE(texture, nullptr);
    // The "Texture::" prefix is dropped from the shown name.
    EXPECT_STREQ(texture->ReadName(), "Shown");
    EXPECT_EQ(texture->ModelUVTranslation().x, 0.75);
    EXPECT_EQ(texture->ModelUVTranslation().y, 0.25);
    EXPECT_EQ(texture->ModelUVScaling().x, 3);
    EXPECT_EQ(texture->ModelUVScaling().y, 2);
    EXPECT_EQ(texture->CroppingLeft(), 4);
    EXPECT_EQ(texture->CroppingTop(), 3);
    EXPECT_EQ(texture->CroppingRight(), 2);
    EXPECT_EQ(texture->CroppingBottom(), 1);
}

TEST_P(Fbx6MaterialsTest, AlphaSourceNamesAreExact)
{
    const struct
    {
        const char* name;
        int source;
    } cases[] = {{"None", 0}, {"RGB_Intensity", 1}, {"Alpha_Black", 2}, {"alpha_black", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* texture = ObjectCast<FbxFileTexture>(
            ReadObject("Texture", "T", "",
                       [&](auto& w) { w.Begin("Texture_Alpha_Source").String(c.name).End(); }));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->AlphaSourceKind(), c.source);
    }
}

TEST_P(Fbx6MaterialsTest, AMissingTextureFileIsFoundBesideTheFbxFile)
{
    // A regular file and a folder are both named like textures. Only the regular file may count as
    // found.
    folder.Write("found.png", "png");
    std::filesystem::create_directory(folder / "folder.png");
    const struct
    {
        const char* relative;
        std::string expected;
    } cases[] = {{"found.png", folder / "found.png"}, {"folder.png", "/nowhere/lost.png"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.relative);
        auto* texture = ObjectCast<FbxFileTexture>(
            ReadObject("Texture", "T", "",
                       [&](auto& w)
                       {
                           w.Begin("FileName").String("/nowhere/lost.png").End();
                           w.Begin("RelativeFilename").String(c.relative).End();
                       }));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(std::string(texture->FileName()), c.expected);
    }
}

TEST_P(Fbx6MaterialsTest, TheVideoFileNameIsThePathProperty)
{
    // The relative name keeps its backslash exactly as read.
    FbxVideo* video = ReadVideo("C:/art/clouds.png", "art\\clouds.png", "");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(std::string(video->FileName()), "C:/art/clouds.png");
    EXPECT_STREQ(video->RelativeFileName(), "art\\clouds.png");
    // No content was given, so no media folder is made.
    EXPECT_FALSE(std::filesystem::exists(MediaFolder()));
}

TEST_P(Fbx6MaterialsTest, EmbeddedVideoContentGoesIntoTheMediaFolder)
{
    // Only the last component of the backslash path, "clouds.png", names the extracted file.
    FbxVideo* video = ReadVideo("C:\\art\\clouds.png", "art\\clouds.png", "PNG-BYTES");
    ASSERT_NE(video, nullptr);
    const std::string extracted = MediaFolder() + "/clouds.png";
    EXPECT_EQ(FileContents(extracted), "PNG-BYTES");
    // After extraction the file name is the extracted file's path, and the relative name becomes
    // the media folder path written with a forward slash.
    EXPECT_EQ(std::string(video->FileName()), extracted);
    EXPECT_STREQ(video->RelativeFileName(), "scene.fbm/clouds.png");
}

// Whatever the names say, content is written inside the media folder only, never into a file
// there (it is replaced) and never through a link.
TEST_P(Fbx6MaterialsTest, EmbeddedVideoContentNeverLeavesTheMediaFolder)
{
    ScratchFolder outside;
    // The three names are a relative parent path, an absolute path in another folder, and a
    // backslash path with "..". Each should land as escape.png inside the media folder.
    for (const std::string& name : {std::string("../../escape.png"), outside / "escape.png",
                                    std::string("C:\\..\\escape.png")})
    {
        SCOPED_TRACE(name);
        ASSERT_NE(ReadVideo(name, name, "BYTES"), nullptr);
        EXPECT_EQ(FileContents(MediaFolder() + "/escape.png"), "BYTES");
        EXPECT_FALSE(std::filesystem::exists(outside / "escape.png"));
        EXPECT_FALSE(std::filesystem::exists(folder / "escape.png"));
        // The folder is removed after each case, so the next case checks only its own write.
        std::filesystem::remove_all(MediaFolder());
    }

    std::filesystem::create_directory(MediaFolder());
    // A file already in the folder must be replaced by the new content.
    std::ofstream(MediaFolder() + "/kept.png") << "OLD";
    // This link points outside the media folder at a file that does not exist yet.
    std::filesystem::create_symlink(outside / "target.png", MediaFolder() + "/linked.png");
    ASSERT_NE(ReadVideo("kept.png", "kept.png", "NEW"), nullptr);
    EXPECT_EQ(FileContents(MediaFolder() + "/kept.png"), "NEW");
    ASSERT_NE(ReadVideo("linked.png", "linked.png", "NEW"), nullptr);
    // The target still does not exist, so the write did not go through the link.
    EXPECT_FALSE(std::filesystem::exists(outside / "target.png"));
}

TEST_P(Fbx6MaterialsTest, WithoutExtractionVideoContentStaysInTheFile)
{
    // With extraction off, the Path property stays the file name and no folder is created.
    settings->WriteBool(kExtractEmbeddedDataOption, false);
    FbxVideo* video = ReadVideo("C:/art/clouds.png", "clouds.png", "PNG-BYTES");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(std::string(video->FileName()), "C:/art/clouds.png");
    EXPECT_FALSE(std::filesystem::exists(MediaFolder()));
}

TEST_P(Fbx6MaterialsTest, ThumbnailImagesFollowFormatAndSize)
{
    const struct
    {
        int32_t format;
        int32_t size;
        size_t bytes;
        // Worked sizes: format 1 is RGBA, 64 * 64 * 4 = 16384 bytes; the other rows are RGB at 3
        // bytes a pixel, 64 * 64 * 3 = 12288 and 128 * 128 * 3 = 49152. A size of 32 gives no
        // image at all.
        int pixelFormat;
    } cases[] = {
        {1, 64, 16384, FbxThumbnail::kRGBA},
        // An unknown format leaves RGB.
        {2, 64, 12288, FbxThumbnail::kRGB},
        {0, 128, 49152, FbxThumbnail::kRGB},
        {0, 32, 0, FbxThumbnail::kRGB},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        // One value per expected byte, each 7. When no image is expected, 16 values still give
        // "ImageData" something to read.
        std::vector<int32_t> image(c.bytes ? c.bytes : 16, 7);
        // 300 has the low byte 300 - 256 = 44, which is checked below.
        image[0] = 300;
        auto* thumbnail =
            ObjectCast<FbxThumbnail>(ReadObject("Thumbnail", "Icon", "",
                                                [&](auto& w)
                                                {
                                                    w.Begin("Version").Int(100).End();
                                                    w.Begin("Format").Int(c.format).End();
                                                    w.Begin("Size").Int(c.size).End();
                                                    w.Begin("ImageEncoding").Int(0).End();
                                                    IntRecord(w, "ImageData", image);
                                                }));
        ASSERT_NE(thumbnail, nullptr);
        EXPECT_EQ(thumbnail->PixelFormatCode(), c.pixelFormat);
        ASSERT_EQ(thumbnail->ImageByteCount(), c.bytes);
        if (c.bytes)
        {
            EXPECT_EQ(thumbnail->ImageBytes()[0], 44);
            // A 7 in the last byte shows that every byte was filled from the values.
            EXPECT_EQ(thumbnail->ImageBytes()[c.bytes - 1], 7);
        }
    }
}

// A custom size is the width and height the thumbnail has when "Size" is read: the class's
// (or the template's), not those its own block gives later.
TEST_P(Fbx6MaterialsTest, ACustomThumbnailTakesTheSizeItHadBeforeItsBlock)
{
    auto* thumbnail = ObjectCast<FbxThumbnail>(
        ReadObject("Thumbnail", "Icon", "",
                   [](auto& w)
                   {
                       // A size of -1 asks for the custom width and height.
                       w.Begin("Size").Int(-1).End();
                       w.Begin("Properties60");
                       // These properties come after "Size", so they are set too late to size the
                       // image.
                       BeginProperty(w, "CustomWidth", "int", nullptr, "").Int(20).End();
                       BeginProperty(w, "CustomHeight", "int", nullptr, "").Int(10).End();
                       w.End();
                   }));
    ASSERT_NE(thumbnail, nullptr);
    // The property itself does end up holding 20.
    EXPECT_EQ(thumbnail->CustomWidth(), 20);
    // 100 * 100 * 3 = 30000 bytes: the image used the 100 by 100 the thumbnail had when "Size" was
    // read.
    EXPECT_EQ(thumbnail->ImageByteCount(), size_t(100 * 100 * 3));
}

// A template's custom width and height are taken only up to a cap, so that no file can have
// an image of its own choosing allocated; within it they size the image.
TEST_P(Fbx6MaterialsTest, CustomThumbnailSizesAreCapped)
{
    const struct
    {
        int32_t width;
        int32_t height;
        size_t bytes;
    } cases[] = {{20, 10, 600}, {1000000, 1000000, 0}, {65536, 65536, 0}, {-4, 10, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        ASSERT_TRUE(ReadFile(
            [&](auto& w)
            {
                w.Begin("Definitions");
                w.Begin("Version").Int(100).End();
                w.Begin("ObjectType").String("Thumbnail");
                w.Begin("Count").Int(1).End();
                // The custom sizes live in the type's property template; the object itself gives
                // only "Size".
                w.Begin("PropertyTemplate").String("FbxThumbnail");
                w.Begin("Properties60");
                BeginProperty(w, "CustomWidth", "int", nullptr, "").Int(c.width).End();
                BeginProperty(w, "CustomHeight", "int", nullptr, "").Int(c.height).End();
                // The four Ends close Properties60, PropertyTemplate, ObjectType and Definitions,
                // in that order.
                w.End();
                w.End();
                w.End();
                w.End();
                w.Begin("Objects");
                BeginObject(w, "Thumbnail", "Icon", "");
                w.Begin("Size").Int(-1).End();
                w.End();
                w.End();
            }))
            << status.MessageText();
        auto* thumbnail = ObjectCast<FbxThumbnail>(ObjectNamed("Thumbnail::Icon"));
        ASSERT_NE(thumbnail, nullptr);
        EXPECT_EQ(thumbnail->ImageByteCount(), c.bytes);
    }
}

// Content that cannot be written (a name that names no file, no room on the disk) skips the
// video's file alone: its names stay as read, so a texture using them finds no file, the read
// succeeds, the log tells why, and a media folder the read made and left empty goes with it.
TEST_P(Fbx6MaterialsTest, EmbeddedVideoContentThatCannotBeWrittenIsSkipped)
{
    // The log collects the notes written while it is in scope; they are compared at the end.
    kit_test::SkippedMediaLog log;
    // A name ending in a slash names a folder, not a file, so nothing can be written for it.
    FbxVideo* video = ReadVideo("C:/art/", "art/", "BYTES");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(std::string(video->FileName()), "C:/art/");
    EXPECT_STREQ(video->RelativeFileName(), "art/");
    // Destroying the reader is what removes a media folder that it made and left empty.
    reader.reset();
    EXPECT_FALSE(std::filesystem::exists(MediaFolder()));

    // This file is opened by hand so that the size limit covers only ReadInto, after the options
    // are loaded.
    ASSERT_TRUE(Open(File(
        [](auto& w)
        {
            WriteDefinitions(w, {"Video"});
            w.Begin("Objects");
            BeginObject(w, "Video", "clip", "Clip");
            w.Begin("Type").String("Clip").End();
            w.Begin("RelativeFilename").String("art/large.png").End();
            w.Begin("Properties60");
            BeginProperty(w, "Path", "charptr", nullptr, "").String("C:/art/large.png").End();
            w.End();
            // 4096 bytes against a 1024-byte limit makes the write fail with EFBIG.
            w.Begin("Content").Raw(std::string(4096, 'b')).End();
            w.End();
            w.End();
        })));
    ASSERT_TRUE(reader->LoadReadOptions(true));
    {
        const kit_test::FileSizeLimit limit(1024);
        // Without the limit the write would succeed, and the checks below would prove nothing.
        ASSERT_TRUE(limit.IsSet());
        ASSERT_TRUE(reader->ReadInto(document)) << status.MessageText();
    }
    video = ObjectCast<FbxVideo>(ObjectNamed("Video::clip"));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(std::string(video->FileName()), "C:/art/large.png");
    EXPECT_STREQ(video->RelativeFileName(), "art/large.png");
    // While the reader is alive, the folder exists but is empty.
    EXPECT_TRUE(std::filesystem::is_empty(MediaFolder()));
    reader.reset();
    EXPECT_FALSE(std::filesystem::exists(MediaFolder()));
    // The notes come in read order: the name problem from the first file, then the EFBIG failure
    // naming the extracted path.
    EXPECT_EQ(log.Notes(),
              (std::vector<std::string>{
                  "The embedded file named \"C:/art/\" was not written: its name names no file.",
                  "The embedded file " + MediaFolder() + "/large.png was not written: " +
                      std::strerror(EFBIG) + "."}));
}
