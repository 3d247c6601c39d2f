// Textures, materials and videos of 5.x files, and the media block of older files.
#include "Fbx5ReadFixture.h"

#include "geometry/FbxFileTexture.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxSurfacePhong.h"
#include "geometry/FbxVideo.h"
#include "geometry/NodeMaterials.h"
#include "objects/ObjectCast.h"
#include "scene/FbxNode.h"

#include <filesystem>

using namespace kit;
using namespace kit_test;

using Fbx5MaterialsTest = Fbx5ReadTest;
FBX5_ENCODINGS(Fbx5MaterialsTest);

namespace
{

// A mesh model of an older file holding what body writes after its triangle.
template <class Body> auto OldMesh(Body body)
{
    // The returned lambda holds its own copy of body and writes one triangle: three vertices and
    // the index list 0, 1, -3, where the negative index closes the polygon. body runs inside the
    // open model block, so whatever it opens it must close itself. Otherwise the final End would
    // close the wrong block.
    return [body](auto& w)
    {
        BeginModel(w, "Mesh");
        w.Begin("Vertices").Double(0).Double(0).Double(0).Double(1).Double(0).Double(0).Double(0).Double(1).Double(0).End();
        w.Begin("PolygonVertexIndex").Int(0).Int(1).Int(-3).End();
        body(w);
        w.End();
    };
}

// Writes a field holding exactly two doubles and closes it, so callers need no End of their own.
template <class Writer> void Pair(Writer& w, const char* name, double a, double b)
{
    w.Begin(name).Double(a).Double(b).End();
}

} // namespace

// The texture sits inside the mesh of a version 5000 file rather than under Objects, and is found
// afterwards by its bare name "Wood".
TEST_P(Fbx5MaterialsTest, OldTexturesSwapTheirUVVectorsAndReverseTheirCropping)
{
    FbxFileTexture* texture = nullptr;
    ASSERT_TRUE(ReadFile(5000, OldMesh(
                                   [](auto& w)
                                   {
                                       w.Begin("Texture").String("Texture::Wood");
                                       // The values are written as (0.25, 0.75) but expected back
                                       // as x 0.75 and y 0.25, so the reader swaps the two
                                       // components.
                                       Pair(w, "ModelUVTranslation", 0.25, 0.75);
                                       // The four cropping values 1, 2, 3, 4 come back with left
                                       // as 4 and bottom as 1, so the reader reverses their order.
                                       w.Begin("Cropping").Int(1).Int(2).Int(3).Int(4).End();
                                       // Closes the Texture block begun two lines up; the Pair and
                                       // Cropping fields closed themselves.
                                       w.End();
                                   })))
        << status.MessageText();
    // The geometry's textures end on its node's material after the read.
    texture = ObjectCast<FbxFileTexture>(scene->MemberOfNamed(FbxFileTexture::ClassId, "Wood"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->ModelUVTranslation().x, 0.75);
    EXPECT_EQ(texture->ModelUVTranslation().y, 0.25);
    EXPECT_EQ(texture->CroppingLeft(), 4);
    EXPECT_EQ(texture->CroppingBottom(), 1);
    // Nothing in the file sets wrapping, so both wrap modes are expected to stay 0.
    EXPECT_EQ(texture->WrapModeU(), 0);
    EXPECT_EQ(texture->WrapModeV(), 0);
}

TEST_P(Fbx5MaterialsTest, OldMaterialsTakeTheirColoursAlphaAndShininess)
{
    struct Case
    {
        int32_t version;
        double exponent;
    } cases[] = {{2000, 50.0}, {5000, 64.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        // Each pass reads a fresh file, so the lookups below see only that version's scene.
        ASSERT_TRUE(ReadFile(c.version, OldMesh(
                                            [](auto& w)
                                            {
                                                w.Begin("Material").String("Material::Red");
                                                Field(w, "ShadingModel", "Phong");
                                                w.Begin("Diffuse").Double(1).Double(0).Double(0).End();
                                                Field(w, "Shininess", 64.0);
                                                Field(w, "Alpha", 0.25);
                                                w.End();
                                            })))
            << status.MessageText();
        auto* material =
            ObjectCast<FbxSurfacePhong>(scene->MemberOfNamed(FbxSurfaceMaterial::ClassId, "Red"));
        ASSERT_NE(material, nullptr);
        // The shading model is written as "Phong" and expected back lowercased.
        EXPECT_EQ(material->LookupProperty("ShadingModel", true).ValueAsString(), "phong");
        EXPECT_NEAR(material->LookupProperty("ShininessExponent", true).ValueAsDouble(),
                    c.exponent, 1e-9);
        // An Alpha of 0.25 is expected as a TransparencyFactor of 0.75. The transparent colour's
        // second component is expected to be 1, and the diffuse red of 1 is kept.
        EXPECT_EQ(material->LookupProperty("TransparencyFactor", true).ValueAsDouble(), 0.75);
        EXPECT_EQ(material->LookupProperty("TransparentColor", true).ValueAsDouble3().v[1], 1.0);
        EXPECT_EQ(material->LookupProperty("DiffuseColor", true).ValueAsDouble3().v[0], 1.0);
        // Held by the geometry's layer in the file, it ends on the node like a connected one.
        EXPECT_EQ(NodeMaterials::CountMaterials(Node("Mesh")), 1);
        // The node's single material must be the same object found by name, not a copy.
        EXPECT_EQ(NodeMaterials::MaterialAt(Node("Mesh"), 0), material);
    }
}

// Version 5800 puts the clip under Objects with a Definitions entry, unlike the older media block
// below.
TEST_P(Fbx5MaterialsTest, AVideoWithoutFileNameOrContentIsNotRead)
{
    ASSERT_TRUE(ReadFile(5800,
                         [](auto& w)
                         {
                             WriteDefinitions(w, {"Video"});
                             w.Begin("Objects");
                             w.Begin("Video").String("Clip", "Video").String("Clip");
                             // Only an absolute Filename is given, with no relative name and no
                             // content, and the clip's file name is expected to stay empty.
                             Field(w, "Filename", "/somewhere/file.png");
                             w.End();
                             w.End();
                         }))
        << status.MessageText();
    auto* video = ObjectCast<FbxVideo>(scene->MemberOfNamed(FbxVideo::ClassId, "Clip"));
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->FileName().IsEmptyText());
}

TEST_P(Fbx5MaterialsTest, TheMediaBlockGivesTexturesTheFilesOfTheirClips)
{
    // Creates beside.png in the test folder, so only the clip whose relative name points there can
    // find an existing file.
    folder.Write("beside.png", "png");
    ASSERT_TRUE(ReadFile(5000,
                         [](auto& w)
                         {
                             w.Begin("Media");
                             w.Begin("Video");
                             // Two clips share the name Wood, and Stone is of type Sequence rather
                             // than Clip. Each clip records its Type and absolute Filename.
                             for (auto [name, type, file] :
                                  {std::tuple{"Video::Wood", "Clip", "/nowhere/first.png"},
                                   std::tuple{"Video::Wood", "Clip", "/nowhere/second.png"},
                                   std::tuple{"Video::Stone", "Sequence", "/nowhere/stone.png"},
                                   std::tuple{"Video::Beside", "Clip", "/nowhere/beside.png"}})
                             {
                                 w.Begin("Video").String(name);
                                 Field(w, "Type", type);
                                 Field(w, "Filename", file);
                                 // Only Beside carries a relative name, so it alone can be
                                 // resolved against the folder of the file being read.
                                 if (std::string(name) == "Video::Beside")
                                     Field(w, "RelativeFilename", "beside.png");
                                 w.End();
                             }
                             w.End();
                             w.End();
                             // OldMesh returns a writer lambda, which is called at once with the
                             // same writer so that the mesh follows the closed Media block.
                             OldMesh(
                                 [](auto& m)
                                 {
                                     for (auto [texture, media] :
                                          {std::pair{"Texture::A", "Video::Wood"},
                                           std::pair{"Texture::B", "Video::Stone"},
                                           std::pair{"Texture::C", "Video::Beside"}})
                                     {
                                         m.Begin("Texture").String(texture);
                                         // Each texture names its clip through Media, and this
                                         // link is what gives the texture its file name.
                                         Field(m, "Media", media);
                                         m.End();
                                     }
                                 })(w);
                         }))
        << status.MessageText();
    // Looks a texture up by its bare name, without the Texture:: prefix.
    auto texture = [&](const char* name)
    { return ObjectCast<FbxFileTexture>(scene->MemberOfNamed(FbxFileTexture::ClassId, name)); };
    ASSERT_NE(texture("A"), nullptr);
    // The first clip of a name wins; a clip of another type is not read.
    EXPECT_STREQ(texture("A")->FileName(), "/nowhere/first.png");
    // B's clip is a Sequence, so B is expected to get an empty file name.
    EXPECT_STREQ(texture("B")->FileName(), "");
    // The clip's file does not exist but its relative name beside the file read does.
    EXPECT_EQ(std::filesystem::path(texture("C")->FileName()),
              std::filesystem::path(folder / "beside.png"));
}

TEST_P(Fbx5MaterialsTest, EmbeddedClipContentGoesIntoTheMediaFolder)
{
    // The clip's absolute file does not exist on disk, but the clip carries its bytes in Content.
    ASSERT_TRUE(ReadFile(5000,
                         [](auto& w)
                         {
                             w.Begin("Media");
                             w.Begin("Video");
                             w.Begin("Video").String("Video::Wood");
                             Field(w, "Type", "Clip");
                             Field(w, "Filename", "C:/art/wood.png");
                             // Raw stores the bytes as they are; these are the bytes expected to
                             // land in the written file.
                             w.Begin("Content").Raw("PNGDATA").End();
                             w.End();
                             w.End();
                             w.End();
                             OldMesh(
                                 [](auto& m)
                                 {
                                     m.Begin("Texture").String("Texture::A");
                                     Field(m, "Media", "Video::Wood");
                                     m.End();
                                 })(w);
                         }))
        << status.MessageText();
    auto* texture =
        ObjectCast<FbxFileTexture>(scene->MemberOfNamed(FbxFileTexture::ClassId, "A"));
    ASSERT_NE(texture, nullptr);
    // The content must be written out under the original base name wood.png, as a regular file.
    // That file's folder must sit directly inside the test folder, one level below it.
    const std::filesystem::path written = texture->FileName();
    EXPECT_EQ(written.filename(), "wood.png");
    EXPECT_TRUE(std::filesystem::is_regular_file(written));
    EXPECT_EQ(written.parent_path().parent_path(), std::filesystem::path(folder.Path()));
    // Its relative name was empty: it becomes the path relative to the file's folder.
    EXPECT_EQ(std::string(texture->RelativeFileName()).find(folder.Path()), std::string::npos);
}
