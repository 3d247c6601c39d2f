/*
 * Tests how the converter turns FBX surface materials into engine materials. SpecularPower and
 * TechniqueName are checked directly. The MaterialManagerTest fixture then builds Lambert, Phong
 * and generic surface materials in the fixture's scene, links file textures to named properties,
 * and asks MaterialManager::GetMaterial for the result. Each case reads back the shader
 * parameters, the technique file, the cull mode and the name. One case runs the scene builder to
 * show that a mirrored node gets its own material, and the last builds a separate context with
 * only one technique file to show that an unknown technique throws.
 */
#include "ConverterFixture.h"

#include "converter/FbxImporterException.h"
#include "converter/MaterialManager.h"
#include "converter/SceneBuilder.h"
#include "engine/FileSystem.h"
#include "engine/GraphicsLibrary.h"
#include "engine/ResourceCache.h"
#include "engine/StaticModel.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxSurfaceLambert.h"
#include "geometry/FbxSurfacePhong.h"
#include "geometry/NodeMaterials.h"
#include "objects/DataTypeRegistry.h"
#include "objects/FbxDocumentInfo.h"

#include <filesystem>
#include <functional>

using namespace kit;
using namespace Urho3D;
using converter_test::ConverterTest;

// The expected values pin the curve at a few exponents; an exponent of zero, or one as small as
// 1e-7, gives a power of 0 rather than a tiny positive value.
TEST(SpecularPower, FollowsTheFittedCurve)
{
    const struct
    {
        float exponent;
        float power;
    } cases[] = {{0.0f, 0.0f}, {1e-7f, 0.0f}, {1.0f, 5.3323274f}, {10.0f, 41.295715f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(SpecularPower(c.exponent), c.power) << c.exponent;
}

// Walks all 256 combinations of the eight TechniqueChoice flags, one bit per flag, and requires
// every name produced for a combination the converter can ask for to have an XML file in the
// engine's technique folder.
TEST(TechniqueName, EveryNameHasItsTechniqueFile)
{
    // Resolved from the test data folder two levels up into engine/Data/Techniques, so the check
    // runs against the real technique files shipped with the engine.
    const std::string techniques = std::string(KESTROVA_TEST_DATA) + "/../../engine/Data/Techniques/";
    for (unsigned bits = 0; bits < 256; ++bits)
    {
        TechniqueChoice choice;
        // Bit 0 drives the first flag and bit 7 the last; for example bits = 5 sets diffuseMap and
        // normalMap and clears the rest.
        choice.diffuseMap = bits & 1;
        choice.unlit = bits & 2;
        choice.normalMap = bits & 4;
        choice.specularMap = bits & 8;
        choice.emissiveMap = bits & 16;
        choice.environmentMap = bits & 32;
        choice.ownOpacityMap = bits & 64;
        choice.transparent = bits & 128;
        // An unlit material has no emissive or environment map; an opacity map makes it
        // transparent.
        if ((choice.unlit && (choice.emissiveMap || choice.environmentMap)) ||
            (choice.ownOpacityMap && !choice.transparent))
            continue;
        const std::string name = TechniqueName(choice);
        EXPECT_TRUE(std::filesystem::is_regular_file(techniques + name + ".xml")) << name;
    }
}

class MaterialManagerTest : public ConverterTest
{
protected:
    // The base SetUp must run first so that scene and folder exist. The source URL puts the scene
    // inside folder, and the tests below expect material names under scene_Data and look for saved
    // files there.
    void SetUp() override
    {
        ConverterTest::SetUp();
        scene->InfoObject()->sourceDocumentUrl.AssignAsString((folder / "scene.fbx").c_str());
    }

    // The fixture's global manager is shared by every call in a test, which is why asking twice
    // for the same material returns the same pointer.
    MaterialManager& Materials() { return *Globals().materialManager; }

    // A file texture of an image written beside the input.
    FbxFileTexture* Texture(const char* file)
    {
        // Writes a placeholder file so the texture's file exists; the missing-file case further
        // down shows what happens when it does not.
        folder.Write(file, "image");
        FbxFileTexture* texture = FbxFileTexture::MakeInContainer(scene, file);
        // A relative name, so the file is looked up beside scene.fbx in folder.
        texture->StoreRelativeFileName(file);
        return texture;
    }
    // Connects texture as a source object of the material's named property. GetMaterial discovers
    // maps through these property links, and the property name decides which map the texture
    // becomes.
    static void Link(const FbxSurfaceMaterial* material, const char* property, FbxObject* texture)
    {
        material->LookupProperty(property, true).LinkSourceObject(texture, 0);
    }
    // Techniques are reported as resource paths, such as "Techniques/Diff.xml", which is the form
    // the expectations compare against.
    static std::string TechniqueOf(const Material* material)
    {
        return material->GetTechnique(0)->GetName();
    }
};

TEST_F(MaterialManagerTest, LambertColoursBecomeShaderParameters)
{
    FbxSurfaceLambert* lambert = FbxSurfaceLambert::MakeInContainer(scene, "m");
    lambert->DiffuseColor().AssignAsDouble3({{0.5, 0.25, 1}});
    lambert->EmissiveColor().AssignAsDouble3({{0.1, 0.1, 0.1}});
    // A transparency factor of 0 keeps alpha at 1, so the opaque NoTexture technique is chosen.
    lambert->TransparencyFactor().AssignAsDouble(0);
    const SharedPtr<Material> material = Materials().GetMaterial(lambert, false);
    EXPECT_EQ(material->GetShaderParameter("MatDiffColor"), Variant(Vector4(0.5f, 0.25f, 1, 1)));
    EXPECT_EQ(material->GetShaderParameter("MatEmissiveColor"), Variant(Vector3(0.1f, 0.1f, 0.1f)));
    // A Lambert carries no specular colour, so MatSpecColor is black with a w of 1.
    EXPECT_EQ(material->GetShaderParameter("MatSpecColor"), Variant(Vector4(0, 0, 0, 1)));
    // Lambert has no self-illumination or reflection, so both stay at zero.
    EXPECT_EQ(material->GetShaderParameter("MatSelfIlluminationFactor"), Variant(0.0f));
    EXPECT_EQ(material->GetShaderParameter("MatEnvMapColor"), Variant(Vector3(0, 0, 0)));
    // Without a texture the coordinates keep the engine's defaults.
    EXPECT_EQ(material->GetShaderParameter("UOffset"), Variant(Vector4(1, 0, 0, 0)));
    EXPECT_EQ(material->GetShaderParameter("VOffset"), Variant(Vector4(0, 1, 0, 0)));
    EXPECT_EQ(TechniqueOf(material), "Techniques/NoTexture.xml");
    // An unmirrored material culls CCW; the mirrored test below shows the CW case.
    EXPECT_EQ(material->GetCullMode(), CULL_CCW);
    // The name is scene_Data/Materials/ followed by the FBX material's name and .xml.
    EXPECT_EQ(material->GetName(), "scene_Data/Materials/m.xml");
    // One material per FBX material and mirrored flag.
    EXPECT_EQ(Materials().GetMaterial(lambert, false), material);
    // A null source gives a null material rather than a default one.
    EXPECT_EQ(Materials().GetMaterial(nullptr, false), nullptr);
}

// Each colour is multiplied by its factor before it becomes a shader parameter. For example, Phong
// specular (1, 0.5, 0) at factor 0.25 gives (0.25, 0.125, 0).
TEST_F(MaterialManagerTest, ColoursAreWrittenTimesTheirFactors)
{
    FbxFileTexture* wood = Texture("wood.png");
    FbxSurfaceLambert* lambert = FbxSurfaceLambert::MakeInContainer(scene, "lambert");
    lambert->DiffuseColor().AssignAsDouble3({{0.5, 0.25, 1}});
    // Diffuse (0.5, 0.25, 1) at factor 0.8 gives (0.4, 0.2, 0.8), with alpha left at 1.
    lambert->DiffuseFactor().AssignAsDouble(0.8);
    // An exporter's grey emission switched off by its factor: no glow, and still lit.
    lambert->EmissiveColor().AssignAsDouble3({{0.8, 0.8, 0.8}});
    lambert->EmissiveFactor().AssignAsDouble(0);
    FbxSurfacePhong* phong = FbxSurfacePhong::MakeInContainer(scene, "phong");
    phong->DiffuseColor().AssignAsDouble3({{1, 1, 1}});
    phong->DiffuseFactor().AssignAsDouble(0.5);
    phong->EmissiveColor().AssignAsDouble3({{0.2, 0.4, 0.6}});
    // Emissive (0.2, 0.4, 0.6) at factor 0.5 gives (0.1, 0.2, 0.3).
    phong->EmissiveFactor().AssignAsDouble(0.5);
    phong->SpecularColor().AssignAsDouble3({{1, 0.5, 0}});
    // The Phong's shininess is left unset, so MatSpecColor.w comes from SpecularPower(20), the
    // same default checked at the end of the map test.
    phong->SpecularFactor().AssignAsDouble(0.25);
    // A textured colour is white, which its factor still scales.
    FbxSurfaceLambert* textured = FbxSurfaceLambert::MakeInContainer(scene, "textured");
    textured->DiffuseColor().AssignAsDouble3({{0.1, 0.2, 0.3}});
    textured->DiffuseFactor().AssignAsDouble(0.8);
    textured->EmissiveColor().AssignAsDouble3({{0.1, 0.1, 0.1}});
    // With diffuse linked to a texture, its (0.1, 0.2, 0.3) colour is replaced by white scaled by
    // 0.8, and the technique becomes Diff. Its emissive factor is never set, so the 0.1 grey
    // passes through unscaled.
    Link(textured, "DiffuseColor", wood);
    const struct
    {
        const FbxSurfaceMaterial* source;
        Vector4 diffuse;
        Vector3 emissive;
        Vector4 specular;
        const char* technique;
    } cases[] = {
        {lambert, Vector4(0.5f * 0.8f, 0.25f * 0.8f, 0.8f, 1), Vector3(0, 0, 0),
         Vector4(0, 0, 0, 1), "NoTexture"},
        {phong, Vector4(0.5f, 0.5f, 0.5f, 1), Vector3(0.2f * 0.5f, 0.4f * 0.5f, 0.6f * 0.5f),
         Vector4(0.25f, 0.5f * 0.25f, 0, SpecularPower(20.0f)), "NoTexture"},
        {textured, Vector4(0.8f, 0.8f, 0.8f, 1), Vector3(0.1f, 0.1f, 0.1f), Vector4(0, 0, 0, 1),
         "Diff"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source->ReadName());
        const SharedPtr<Material> material = Materials().GetMaterial(c.source, false);
        EXPECT_EQ(material->GetShaderParameter("MatDiffColor"), Variant(c.diffuse));
        EXPECT_EQ(material->GetShaderParameter("MatEmissiveColor"), Variant(c.emissive));
        EXPECT_EQ(material->GetShaderParameter("MatSpecColor"), Variant(c.specular));
        // None of these materials has self-illumination, so the factor stays 0 in every case.
        EXPECT_EQ(material->GetShaderParameter("MatSelfIlluminationFactor"), Variant(0.0f));
        EXPECT_EQ(TechniqueOf(material), std::string("Techniques/") + c.technique + ".xml");
    }
}

TEST_F(MaterialManagerTest, AnOpacityTheFileResolvedDecidesTheAlpha)
{
    // Builds a Lambert with the given transparency factor and, when opacity is not null, an added
    // "Opacity" number property holding that value.
    const auto lambert = [&](const char* name, double transparency, const double* opacity)
    {
        FbxSurfaceLambert* material = FbxSurfaceLambert::MakeInContainer(scene, name);
        material->TransparencyFactor().AssignAsDouble(transparency);
        material->EmissiveFactor().AssignAsDouble(0); // lit, so that only the alpha decides
        if (opacity)
            PropertyRef::CreateOnObject(material, DataTypeOf(StandardDataType::Number),
                                        "Opacity", "", false)
                .AssignAsDouble(*opacity);
        return material;
    };
    // Named so that their addresses can be passed as the optional opacity.
    const double opaque = 1.0, quarter = 0.25;
    const struct
    {
        const FbxSurfaceMaterial* source;
        float alpha;
        const char* technique;
    } cases[] = {
        // Maya's opaque surface: a black transparent colour at factor 1, and "Opacity" 1.
        {lambert("maya", 1.0, &opaque), 1.0f, "NoTexture"},
        {lambert("resolved", 0.0, &quarter), 0.25f, "NoTextureAlpha"},
        // Without "Opacity" the factor alone decides.
        {lambert("factor", 0.5, nullptr), 0.5f, "NoTextureAlpha"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source->ReadName());
        const SharedPtr<Material> material = Materials().GetMaterial(c.source, false);
        // The alpha is carried in the w of MatDiffColor. Any alpha below 1 switches to the Alpha
        // variant of the technique.
        EXPECT_EQ(material->GetShaderParameter("MatDiffColor").GetVector4().w_, c.alpha);
        EXPECT_EQ(TechniqueOf(material), std::string("Techniques/") + c.technique + ".xml");
    }
}

TEST_F(MaterialManagerTest, OtherShadingModelsGiveWhatTheyHoldByName)
{
    // An unknown shading model makes GetMaterial look up each property by name instead of through
    // the Lambert or Phong accessors.
    const auto make = [&](const char* name)
    {
        FbxSurfaceMaterial* material = FbxSurfaceMaterial::MakeInContainer(scene, name);
        material->ShadingModel().AssignAsString("unknown");
        return material;
    };
    // Creates a typed, named property on the material so that it can be found by that name.
    const auto add = [](FbxSurfaceMaterial* material, StandardDataType type, const char* name)
    { return PropertyRef::CreateOnObject(material, DataTypeOf(type), name, "", false); };

    FbxSurfaceMaterial* coloured = make("coloured");
    add(coloured, StandardDataType::Color, "DiffuseColor").AssignAsDouble3({{0.2, 0.4, 0.6}});
    add(coloured, StandardDataType::Number, "DiffuseFactor").AssignAsDouble(0.5);
    add(coloured, StandardDataType::Color, "SpecularColor").AssignAsDouble3({{1, 1, 1}});
    add(coloured, StandardDataType::Number, "ShininessExponent").AssignAsDouble(10);
    // Diffuse (0.2, 0.4, 0.6) at factor 0.5 gives (0.1, 0.2, 0.3). No SpecularFactor is present,
    // so the white specular colour is used in full, and exponent 10 sets its power.
    const SharedPtr<Material> read = Materials().GetMaterial(coloured, false);
    EXPECT_EQ(read->GetShaderParameter("MatDiffColor"),
              Variant(Vector4(0.2f * 0.5f, 0.4f * 0.5f, 0.6f * 0.5f, 1)));
    EXPECT_EQ(read->GetShaderParameter("MatSpecColor"),
              Variant(Vector4(1, 1, 1, SpecularPower(10.0f))));
    EXPECT_EQ(TechniqueOf(read), "Techniques/NoTexture.xml");

    // Holding none of them: a plain white surface, lit, neither black nor glowing.
    const SharedPtr<Material> neutral = Materials().GetMaterial(make("neutral"), false);
    EXPECT_EQ(neutral->GetShaderParameter("MatDiffColor"), Variant(Vector4(1, 1, 1, 1)));
    EXPECT_EQ(neutral->GetShaderParameter("MatEmissiveColor"), Variant(Vector3(0, 0, 0)));
    EXPECT_EQ(neutral->GetShaderParameter("MatSpecColor"), Variant(Vector4(0, 0, 0, 1)));
    EXPECT_EQ(neutral->GetShaderParameter("MatSelfIlluminationFactor"), Variant(0.0f));
    EXPECT_EQ(neutral->GetShaderParameter("MatEnvMapColor"), Variant(Vector3(0, 0, 0)));
    EXPECT_EQ(TechniqueOf(neutral), "Techniques/NoTexture.xml");

    // Textures follow the properties too, and place the coordinates.
    FbxFileTexture* wood = Texture("wood.png");
    // A UV scale of 2 shows up as 2 in the x of UOffset; without a translation the offset term
    // stays 0.
    wood->StoreScaleUV(2, 2);
    FbxSurfaceMaterial* textured = make("textured");
    add(textured, StandardDataType::Color, "DiffuseColor").LinkSourceObject(wood, 0);
    const SharedPtr<Material> mapped = Materials().GetMaterial(textured, false);
    EXPECT_EQ(TechniqueOf(mapped), "Techniques/Diff.xml");
    // Once diffuse is mapped, its colour is white so the texture shows unaltered.
    EXPECT_EQ(mapped->GetShaderParameter("MatDiffColor"), Variant(Vector4(1, 1, 1, 1)));
    EXPECT_EQ(mapped->GetShaderParameter("UOffset"), Variant(Vector4(2, 0, 0, 0)));
}

TEST_F(MaterialManagerTest, TheMapsPresentChooseTheTechnique)
{
    FbxFileTexture* wood = Texture("wood.png");
    FbxFileTexture* normals = Texture("normals.png");
    FbxFileTexture* shine = Texture("shine.png");
    // Each case names a fresh Phong, changes it through make, and states the technique it should
    // end with.
    const struct
    {
        const char* name;
        std::function<void(FbxSurfacePhong*)> make;
        const char* technique;
    } cases[] = {
        {"transparent", [](FbxSurfacePhong* m) { m->TransparencyFactor().AssignAsDouble(0.5); },
         "NoTextureAlpha"},
        {"diffuse", [&](FbxSurfacePhong* m) { Link(m, "DiffuseColor", wood); }, "Diff"},
        {"unlit",
         [&](FbxSurfacePhong* m)
         {
             Link(m, "DiffuseColor", wood);
             Link(m, "NormalMap", normals);
             // Black emission at factor 1 makes the surface unlit. The unlit technique has no
             // normal-map variant, so the linked normal map is not part of the choice.
             m->EmissiveColor().AssignAsDouble3({{0, 0, 0}});
             m->EmissiveFactor().AssignAsDouble(1.0);
         },
         "DiffUnlit"},
        {"almostUnlit",
         [&](FbxSurfacePhong* m)
         {
             Link(m, "DiffuseColor", wood);
             m->EmissiveColor().AssignAsDouble3({{0, 0, 0}});
             // A factor of 0.98 falls short of that, so the surface stays lit.
             m->EmissiveFactor().AssignAsDouble(0.98);
         },
         "Diff"},
        {"bumpy",
         [&](FbxSurfacePhong* m)
         {
             Link(m, "DiffuseColor", wood);
             Link(m, "NormalMap", normals);
             Link(m, "SpecularColor", shine);
             // The bump factor is passed on as MatBumpFactor, which the loop below requires
             // exactly when a normal texture is present.
             m->BumpFactor().AssignAsDouble(0.5);
         },
         "DiffNormalSpec"},
        {"cutout",
         [&](FbxSurfacePhong* m)
         {
             Link(m, "DiffuseColor", wood);
             // Another texture object of the same file: the same engine texture.
             FbxFileTexture* sameFile = FbxFileTexture::MakeInContainer(scene, "again");
             sameFile->StoreRelativeFileName("wood.png");
             // Opacity from the same file as the diffuse map gives DiffAlpha, which reads alpha
             // from the diffuse texture. The next case uses a different file and gets the separate
             // opacity technique.
             Link(m, "TransparentColor", sameFile);
         },
         "DiffAlpha"},
        {"opacity",
         [&](FbxSurfacePhong* m)
         {
             Link(m, "DiffuseColor", wood);
             Link(m, "TransparentColor", shine);
         },
         "DiffOpacityAlpha"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FbxSurfacePhong* phong = FbxSurfacePhong::MakeInContainer(scene, c.name);
        // Every case starts from a faint grey emission. This keeps the surface lit unless a case
        // sets black emission at factor 1.
        phong->EmissiveColor().AssignAsDouble3({{0.1, 0.1, 0.1}});
        c.make(phong);
        const SharedPtr<Material> material = Materials().GetMaterial(phong, false);
        EXPECT_EQ(TechniqueOf(material), std::string("Techniques/") + c.technique + ".xml");
        // Wherever a diffuse texture is bound, the diffuse colour's red is 1, because the texture
        // takes over the colour.
        if (material->GetTexture(TU_DIFFUSE))
        {
            EXPECT_EQ(material->GetShaderParameter("MatDiffColor").GetVector4().x_, 1.0f);
        }
        // MatBumpFactor is set if and only if a normal texture is bound.
        EXPECT_EQ(material->GetShaderParameter("MatBumpFactor").IsEmpty(),
                  !material->GetTexture(TU_NORMAL));
    }
    // A Phong with no shininess set falls back to exponent 20.
    EXPECT_EQ(Materials().GetMaterial(FbxSurfacePhong::MakeInContainer(scene, "x"), false)
                  ->GetShaderParameter("MatSpecColor")
                  .GetVector4()
                  .w_,
              SpecularPower(20.0f));
}

TEST_F(MaterialManagerTest, TheFirstTexturePlacesTheCoordinates)
{
    FbxFileTexture* placed = Texture("placed.png");
    placed->StoreTranslationUV(0.5, 0.25);
    placed->StoreScaleUV(2, 2);
    FbxSurfaceLambert* lambert = FbxSurfaceLambert::MakeInContainer(scene, "m");
    Link(lambert, "DiffuseColor", placed);
    const SharedPtr<Material> material = Materials().GetMaterial(lambert, false);
    // U is scaled by 2 and shifted by 0.5, giving the row (2, 0, 0, 0.5).
    EXPECT_EQ(material->GetShaderParameter("UOffset"), Variant(Vector4(2, 0, 0, 0.5f)));
    // V is flipped around the scale: with v' = 1 - (2(1 - v) + 0.25) = 2v - 1.25, the row is (0,
    // 2, 0, -1.25).
    EXPECT_EQ(material->GetShaderParameter("VOffset"), Variant(Vector4(0, 2, 0, -1.25f)));

    // A texture whose file is missing still places them.
    FbxFileTexture* missing = FbxFileTexture::MakeInContainer(scene, "missing");
    missing->StoreRelativeFileName("missing.png");
    FbxSurfaceLambert* other = FbxSurfaceLambert::MakeInContainer(scene, "other");
    Link(other, "EmissiveColor", missing);
    // The missing file makes GetMaterial print to stdout; the output is captured so that it does
    // not clutter the test log.
    testing::internal::CaptureStdout();
    const SharedPtr<Material> plain = Materials().GetMaterial(other, false);
    testing::internal::GetCapturedStdout();
    // The missing texture has no scale or translation, so it places the identity, the same values
    // as the defaults.
    EXPECT_EQ(plain->GetShaderParameter("UOffset"), Variant(Vector4(1, 0, 0, 0)));
    EXPECT_EQ(plain->GetShaderParameter("VOffset"), Variant(Vector4(0, 1, 0, 0)));
}

TEST_F(MaterialManagerTest, AMirroredNodeGetsItsOwnMaterial)
{
    FbxMesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // In the expected names ':' and '.' both become '_'.
    FbxSurfaceLambert* lambert = FbxSurfaceLambert::MakeInContainer(scene, "Mat:01.a");
    FbxNode* mirrored = AddNode("mirrored");
    // Scaling X by -1 mirrors the node, which reverses triangle winding. Its material therefore
    // culls CW for both drawing and shadows.
    mirrored->lclScaling.AssignAsDouble3(double3{{-1, 1, 1}});
    FbxNode* plain = AddNode("plain");
    for (FbxNode* node : {mirrored, plain})
    {
        node->ConnectNodeAttribute(mesh);
        NodeMaterials::ConnectMaterial(node, lambert);
    }
    // The mirrored node is built first, so it takes the plain name and the unmirrored variant gets
    // the _1 suffix.
    const SharedPtr<Node> root = BuildScene(scene, ConversionOptions());
    const Material* first = static_cast<Material*>(
        root->GetChild(0u)->GetComponent<StaticModel>()->GetMaterial(0));
    const Material* second = static_cast<Material*>(
        root->GetChild(1u)->GetComponent<StaticModel>()->GetMaterial(0));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetName(), "scene_Data/Materials/Mat_01_a.xml");
    EXPECT_EQ(first->GetCullMode(), CULL_CW);
    EXPECT_EQ(first->GetShadowCullMode(), CULL_CW);
    EXPECT_EQ(second->GetName(), "scene_Data/Materials/Mat_01_a_1.xml");
    EXPECT_EQ(second->GetCullMode(), CULL_CCW);

    // Writes every material the manager holds to its path under folder, including both variants.
    Materials().SaveMaterials();
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "scene_Data/Materials/Mat_01_a.xml"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "scene_Data/Materials/Mat_01_a_1.xml"));
}

TEST_F(MaterialManagerTest, AMissingTechniqueEndsTheRun)
{
    // A data folder that has only the untextured technique.
    std::filesystem::create_directories(folder / "Data/Techniques");
    folder.Write("Data/Techniques/NoTexture.xml", "<technique />");
    // A separate context whose only resource folder is folder/Data, so techniques other than
    // NoTexture cannot be found.
    SharedPtr<Context> context(new Context());
    auto* cache = new ResourceCache(context);
    context->RegisterSubsystem(cache);
    context->RegisterSubsystem(new FileSystem(context));
    RegisterGraphicsLibrary(context);
    cache->AddResourceDir(folder / "Data");
    SharedPtr<TextureManager> textures(new TextureManager(context, folder.Path(), "scene_Data"));
    MaterialManager materials(context, folder.Path(), "scene_Data", textures);

    FbxSurfaceLambert* lambert = FbxSurfaceLambert::MakeInContainer(scene, "m");
    lambert->EmissiveColor().AssignAsDouble3({{0.1, 0.1, 0.1}});
    // An opaque untextured material needs only NoTexture, so this call succeeds.
    EXPECT_NO_THROW(materials.GetMaterial(lambert, false));
    lambert->TransparencyFactor().AssignAsDouble(0.5);
    try
    {
        // Materials are cached per source and mirrored flag. Passing true forces a new material
        // rather than the cached opaque one, and its 0.5 transparency asks for NoTextureAlpha,
        // which is absent.
        materials.GetMaterial(lambert, true);
        FAIL() << "no exception";
    }
    catch (const FbxImporterException& error)
    {
        EXPECT_EQ(error.Message(), "Unknown technique NoTextureAlpha");
    }
}
