/*
 * Tests reading of 7.x "Texture" and "LayeredTexture" records from binary files built in memory.
 * Each helper writes the type definitions and an "Objects" block whose one record's body the
 * caller's fill supplies, reads the file, then fetches the record by its id; layered textures also
 * get two file textures connected to them. The cases cover field order, alpha-source texts,
 * finding a missing file through its relative name, and how blend modes and alphas are bounded and
 * clamped.
 */
#include "Fbx7ReadFixture.h"

#include "geometry/FbxFileTexture.h"
#include "geometry/FbxLayeredTexture.h"
#include "fileio/MediaRecords.h"

#include <cmath>
#include <vector>

using namespace kit;
using kit_test::BeginObject;
using kit_test::BeginP;
using kit_test::BinaryFbxWriter;

namespace
{

class TextureReadTest : public Fbx7ReadTest
{
protected:
    // Reads one "Texture" record of id 20 whose block the fill writes.
    template <class Fill> FbxFileTexture* ReadTexture(Fill fill)
    {
        bool read = ReadBinary(7400, [&](BinaryFbxWriter& writer) {
            kit_test::WriteDefinitions(writer, {"Texture"});
            writer.Begin("Objects");
            BeginObject(writer, "Texture", 20, "tex", "Texture", "");
            // The fill runs between BeginObject and End, so whatever it writes becomes fields of
            // the texture record itself.
            fill(writer);
            writer.End();
            writer.End();
        });
        // EXPECT rather than ASSERT because gtest's fatal assertions only work in functions
        // returning void; callers check the returned pointer against null instead.
        EXPECT_TRUE(read) << status.MessageText();
        return ObjectAs<FbxFileTexture>(ObjectById(20));
    }

    // One layer entry's blend mode and alpha; the defaulted == lets a whole vector of entries be
    // compared in one expectation.
    struct Layer
    {
        int mode;
        double alpha;
        bool operator==(const Layer&) const = default;
    };
    // Walks entries 0 to LayerEntryCount()-1; the count comes from the texture's entries, not from
    // how many textures are connected.
    static std::vector<Layer> Layers(const FbxLayeredTexture& texture)
    {
        std::vector<Layer> layers;
        for (int i = 0; i < texture.LayerEntryCount(); ++i)
        {
            Layer layer{};
            texture.LayerBlendMode(i, layer.mode);
            texture.LayerAlpha(i, layer.alpha);
            layers.push_back(layer);
        }
        return layers;
    }

    // Reads a layered texture of id 30 whose block the fill writes, with two file textures
    // (ids 31, 32) linked to it as its layers.
    template <class Fill> FbxLayeredTexture* ReadLayered(Fill fill)
    {
        bool read = ReadBinary(7400, [&](BinaryFbxWriter& writer) {
            kit_test::WriteDefinitions(writer, {"LayeredTexture", "Texture"});
            writer.Begin("Objects");
            BeginObject(writer, "LayeredTexture", 30, "layers", "LayeredTexture", "");
            fill(writer);
            writer.End();
            // Each layer texture gets an empty Properties70 block, so only the connections tie it
            // to the layered texture.
            for (int64_t id : {31, 32})
            {
                BeginObject(writer, "Texture", id, "t" + std::to_string(id), "Texture", "");
                writer.Begin("Properties70").End();
                writer.End();
            }
            writer.End();
            writer.Begin("Connections");
            // "OO" connections from 31 and 32 to 30 make the two file textures linked layers of
            // the layered texture.
            kit_test::Connect(writer, "OO", 31, 30);
            kit_test::Connect(writer, "OO", 32, 30);
            writer.End();
        });
        EXPECT_TRUE(read) << status.MessageText();
        return ObjectAs<FbxLayeredTexture>(ObjectById(30));
    }
};

} // namespace

TEST_F(TextureReadTest, FileTextureFieldsAreReadInFileOrder)
{
    FbxFileTexture* texture = ReadTexture([](BinaryFbxWriter& writer) {
        writer.Begin("Type").String("TextureVideoClip").End();
        writer.Begin("Version").Int(202).End();
        writer.Begin("TextureName").String("Texture::wood::grain").End();
        writer.Begin("Properties70");
        BeginP(writer, "UVSet", "KString", "", "").String("map1").End();
        writer.End();
        writer.Begin("Media").String("Video::clip").End();
        writer.Begin("FileName").String("C:\\art\\wood.png").End();
        writer.Begin("RelativeFilename").String("textures\\wood.png").End();
        writer.Begin("ModelUVTranslation").Double(0.25).Double(0.5).End();
        writer.Begin("ModelUVScaling").Double(2).Double(3).End();
        writer.Begin("Texture_Alpha_Source").String("RGB_Intensity").End();
        writer.Begin("Cropping").Int(1).Int(2).Int(3).Int(4).End();
    });
    ASSERT_NE(texture, nullptr);
    // "Texture::wood::grain" becomes "wood::grain": only the leading "Texture::" is dropped, the
    // inner "::" stays.
    EXPECT_STREQ(texture->ReadName(), "wood::grain");
    EXPECT_STREQ(texture->MediaName(), "clip");
    // Names that point nowhere stay as the file gives them.
    EXPECT_STREQ(texture->FileName(), "C:\\art\\wood.png");
    EXPECT_STREQ(texture->RelativeFileName(), "textures\\wood.png");
    EXPECT_EQ(texture->ModelUVTranslation().x, 0.25);
    EXPECT_EQ(texture->ModelUVTranslation().y, 0.5);
    EXPECT_EQ(texture->ModelUVScaling().x, 2.0);
    EXPECT_EQ(texture->ModelUVScaling().y, 3.0);
    // "RGB_Intensity" gives kind 1; AlphaSourceTexts lists the whole mapping.
    EXPECT_EQ(texture->AlphaSourceKind(), 1);
    EXPECT_EQ(texture->CroppingLeft(), 1);
    EXPECT_EQ(texture->CroppingTop(), 2);
    EXPECT_EQ(texture->CroppingRight(), 3);
    EXPECT_EQ(texture->CroppingBottom(), 4);
}

TEST_F(TextureReadTest, AlphaSourceTexts)
{
    const std::pair<const char*, int> cases[] = {
        {"None", 0}, {"RGB_Intensity", 1}, {"Alpha_Black", 2}, {"alpha_black", 0}, {"", 0}};
    for (const auto& entry : cases)
    {
        const char* text = entry.first;
        const int code = entry.second;
        SCOPED_TRACE(text);
        FbxFileTexture* texture = ReadTexture([&](BinaryFbxWriter& writer) {
            writer.Begin("Texture_Alpha_Source").String(text).End();
        });
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->AlphaSourceKind(), code);
    }
}

TEST_F(TextureReadTest, AMissingFileIsFoundBesideTheFbxFile)
{
    std::filesystem::create_directories(folder / "textures");
    folder.Write("textures/wood.png", "png");
    // A directory named like an image, so a relative name that resolves to it must be rejected
    // rather than taken as the file.
    std::filesystem::create_directories(folder / "folder.png");
    struct Case
    {
        bool extract;
        const char* relative;
        std::string expected;
    };
    const Case cases[] = {
        {true, "textures\\wood.png", folder / "textures/wood.png"},
        {false, "textures\\wood.png", "/nowhere/wood.png"},
        {true, "textures/missing.png", "/nowhere/wood.png"},
        // A folder is no image.
        {true, "folder.png", "/nowhere/wood.png"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.relative);
        // The option is written before each read, so each case runs under its own setting; with it
        // off the relative name is never tried.
        importer->IOSettingsOf()->WriteBool(kExtractEmbeddedDataOption, c.extract);
        FbxFileTexture* texture = ReadTexture([&](BinaryFbxWriter& writer) {
            writer.Begin("FileName").String("/nowhere/wood.png").End();
            writer.Begin("RelativeFilename").String(c.relative).End();
        });
        ASSERT_NE(texture, nullptr);
        // Only the first case resolves: "textures\\wood.png" with backslashes maps to
        // folder/textures/wood.png; every other case keeps the absolute name unchanged.
        EXPECT_EQ(texture->FileName(), c.expected);
        EXPECT_STREQ(texture->RelativeFileName(), c.relative);
    }
}

TEST_F(TextureReadTest, BlendModesOutsideTheirRangeBecomeTheDefault)
{
    FbxLayeredTexture* texture = ReadLayered([](BinaryFbxWriter& writer) {
        // Three modes give three entries although only two layers are linked; 40 and -1 fall
        // outside the range and read as 5.
        writer.Begin("BlendModes").Int(3).Int(40).Int(-1).End();
    });
    ASSERT_NE(texture, nullptr);
    // The two linked layers keep the entries the file gave.
    EXPECT_EQ(Layers(*texture), (std::vector<Layer>{{3, 1.0}, {5, 1.0}, {5, 1.0}}));
    // Out-of-range blend modes are replaced silently, without setting an error code.
    EXPECT_EQ(status.Code(), 0);
}

TEST_F(TextureReadTest, AlphasAreClampedAndBoundedByTheLayers)
{
    struct Case
    {
        std::vector<double> alphas;
        std::vector<Layer> expected;
        int code;
    };
    const Case cases[] = {
        {{0.5, 2.0}, {{0, 0.5}, {1, 1.0}, {2, 1.0}}, 0},
        {{-1.0, NAN, 0.25}, {{0, 0.0}, {1, 0.0}, {2, 0.25}}, 0},
        {{0.1, 0.2, 0.3, 0.4}, {{0, 0.1}, {1, 0.2}, {2, 0.3}}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alphas.size());
        // Cleared per case so the error code of the third case cannot leak into, or be masked by,
        // another.
        status.Reset();
        FbxLayeredTexture* texture = ReadLayered([&](BinaryFbxWriter& writer) {
            writer.Begin("BlendModes").Int(0).Int(1).Int(2).End();
            writer.Begin("Alphas");
            for (double alpha : c.alphas)
                writer.Double(alpha);
            writer.End();
        });
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(Layers(*texture), c.expected);
        EXPECT_EQ(status.Code(), c.code);
        if (c.code == 3)
        {
            EXPECT_STREQ(status.MessageText(),
                         "Invalid parameter while reading layered texture Alphas");
        }
    }
}

TEST_F(TextureReadTest, LayeredTextureWithoutBlendModesHasNoLayerEntries)
{
    FbxLayeredTexture* texture = ReadLayered([](BinaryFbxWriter& writer) {
        // A "Version" field of three ints is not taken as blend modes; with no "BlendModes" the
        // entries come only from the two linked layers, each with mode 5 and alpha 1.0.
        writer.Begin("Version").Int(101).Int(102).Int(103).End();
    });
    ASSERT_NE(texture, nullptr);
    // Its two linked layers come with default entries, not with values of another record.
    EXPECT_EQ(Layers(*texture), (std::vector<Layer>{{5, 1.0}, {5, 1.0}}));
}
