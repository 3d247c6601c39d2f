/*
 * Checks the text Material::Save writes. It is compared with an exact string, with a golden file,
 * and with an XMLFile document built element by element. SetUp registers the Technique factory and
 * a ResourceCache subsystem rooted at the Data folder beside the test program, so techniques can
 * be fetched by name. MakeTexture gives named Texture2D objects with no image data, since the
 * saved text only needs their names. SavedText saves into a VectorBuffer and turns its bytes into
 * a string for comparison.
 */
#include "engine/Material.h"
#include "engine/Context.h"
#include "engine/FileSystem.h"
#include "engine/ResourceCache.h"
#include "engine/Texture2D.h"
#include "engine/VectorBuffer.h"
#include "engine/XMLFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace Urho3D;

namespace
{

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing golden file reads as an empty string, so the comparison fails with a visible
    // difference instead of throwing.
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string SavedText(const Material& material)
{
    VectorBuffer out;
    // EXPECT rather than ASSERT so the test still compares whatever text was written after a
    // failed save.
    EXPECT_TRUE(material.Save(out));
    return std::string(out.GetBuffer().begin(), out.GetBuffer().end());
}

class MaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Lets the cache create Technique resources when GetResource asks for one.
        context_->RegisterFactory<Technique>();
        cache_ = new ResourceCache(context_);
        // A Material in this context reaches the cache through the subsystem;
        // DefaultsWithoutCacheOrTechniqueFile shows the empty technique slot a context without one
        // gives.
        context_->RegisterSubsystem(cache_);
        // The data folder that the build copies beside this test program.
        ASSERT_TRUE(cache_->AddResourceDir(FileSystem(context_).GetProgramDir() + "Data"));
    }

    SharedPtr<Texture2D> MakeTexture(const String& name)
    {
        SharedPtr<Texture2D> texture(new Texture2D(context_));
        texture->SetName(name);
        return texture;
    }

    SharedPtr<Context> context_{new Context()};
    ResourceCache* cache_ = nullptr;
};

TEST_F(MaterialTest, ConverterLambertMaterialMatchesEngineText)
{
    SharedPtr<Material> material(new Material(context_));
    material->SetCullMode(CULL_CCW);
    // The shadow cull mode is copied from the main one, so both lines in the text read ccw.
    material->SetShadowCullMode(material->GetCullMode());
    material->SetShaderParameter("MatDiffColor", Vector4(0.5f, 0.25f, 1.0f, 1.0f));
    material->SetShaderParameter("MatEmissiveColor", Vector3(0.1f, 0.1f, 0.1f));
    material->SetShaderParameter("MatSpecColor", Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    material->SetShaderParameter("MatSelfIlluminationFactor", 0.0f);
    material->SetShaderParameter("MatEnvMapColor", Vector3(0.0f, 0.0f, 0.0f));
    // Fetched by name from the cache; a missing technique file stops the test here instead of
    // failing on the text.
    Technique* technique = cache_->GetResource<Technique>("Techniques/NoTexture.xml");
    ASSERT_NE(technique, nullptr);
    material->SetNumTechniques(1);
    material->SetTechnique(0, technique, 0, 0.0f);

    // Parameters already present keep their place, while a new one is appended at the end.
    // MatSpecColor and MatEnvMapColor overwrite the defaults in place, and
    // MatSelfIlluminationFactor comes last. UOffset, VOffset, Roughness and Metallic appear
    // although never set here.
    EXPECT_EQ(SavedText(*material),
              "<?xml version=\"1.0\"?>\n"
              "<material>\n"
              "\t<technique name=\"Techniques/NoTexture.xml\" quality=\"0\" loddistance=\"0\" />\n"
              "\t<parameter name=\"UOffset\" value=\"1 0 0 0\" />\n"
              "\t<parameter name=\"VOffset\" value=\"0 1 0 0\" />\n"
              "\t<parameter name=\"MatDiffColor\" value=\"0.5 0.25 1 1\" />\n"
              "\t<parameter name=\"MatEmissiveColor\" value=\"0.1 0.1 0.1\" />\n"
              "\t<parameter name=\"MatEnvMapColor\" value=\"0 0 0\" />\n"
              "\t<parameter name=\"MatSpecColor\" value=\"0 0 0 1\" />\n"
              "\t<parameter name=\"Roughness\" value=\"0.5\" />\n"
              "\t<parameter name=\"Metallic\" value=\"0\" />\n"
              "\t<parameter name=\"MatSelfIlluminationFactor\" value=\"0\" />\n"
              "\t<cull value=\"ccw\" />\n"
              "\t<shadowcull value=\"ccw\" />\n"
              "\t<fill value=\"solid\" />\n"
              "\t<depthbias constant=\"0\" slopescaled=\"0\" />\n"
              "\t<alphatocoverage enable=\"false\" />\n"
              "\t<lineantialias enable=\"false\" />\n"
              "\t<renderorder value=\"128\" />\n"
              "\t<occlusion enable=\"true\" />\n"
              "</material>\n");
}

TEST_F(MaterialTest, EveryUnitAndParameterKindMatchesGolden)
{
    SharedPtr<Material> material(new Material(context_));
    // Units set from the last to the first: the file lists them in unit order.
    for (int unit = MAX_TEXTURE_UNITS - 1; unit >= 0; --unit)
    {
        material->SetTexture(
            static_cast<TextureUnit>(unit),
            MakeTexture("level_Data/Textures/unit" + std::to_string(unit) + ".png"));
    }
    // Clearing a unit and then setting it again must leave just the second texture.
    material->SetTexture(TU_VOLUMEMAP, nullptr);
    // The & and <> in this name must come out escaped in the golden file.
    material->SetTexture(TU_VOLUMEMAP, MakeTexture("level_Data/Textures/volume & <more>.png"));
    material->SetVertexShaderDefines("VSDEF");
    material->SetPixelShaderDefines("PSDEF ALPHAMASK");
    // -0.0 checks how the sign of a zero float is written; the golden file holds the exact text.
    material->SetShaderParameter("Float", -0.0f);
    material->SetShaderParameter("Vector2", Vector2(1e-05f, 1000001.0f));
    material->SetShaderParameter("Vector3", Vector3(0.333333343f, -2.25f, 123456.7f));
    material->SetShaderParameter("Vector4", Vector4(1.0f, 2.0f, 3.0f, 4.0f));
    material->SetShaderParameter("Int", -1);
    material->SetShaderParameter("Bool", true);
    material->SetShaderParameter("MatDiffColor", Vector4(0.2f, 0.2f, 0.2f, 0.5f));
    material->SetCullMode(CULL_CW);
    material->SetShadowCullMode(CULL_NONE);
    material->SetNumTechniques(1);
    material->SetTechnique(0, cache_->GetResource<Technique>("Techniques/DiffNormalSpecAlpha.xml"),
                           1, 12.5f);

    EXPECT_EQ(SavedText(*material),
              ReadText(std::string(KESTROVA_TEST_DATA) + "/engine/material_all.xml"));
}

// A material of every kind of value, with texts that need escaping, replacing or cutting short,
// saves as the text of the same material made as a document, element by element.
TEST_F(MaterialTest, SavedTextIsThatOfItsDocument)
{
    context_->RegisterFactory<Texture2D>();
    // std::string keeps the embedded NUL and the text after it. The string also holds XML-special
    // characters, control characters and non-ASCII bytes. Whatever the conversions do to it, both
    // the material and the hand-built document receive it the same way.
    const std::string odd = std::string("a&b<c>d\"e'f\tg\nh\ri\x01j\xc3\xa9k\xff l") + '\0' + "cut";
    SharedPtr<Technique> technique(new Technique(context_));
    technique->SetName("Techniques/" + odd + ".xml");
    SharedPtr<Material> material(new Material(context_));
    // Three slots with slot 1 left empty; the expected document has only two technique elements,
    // so an empty slot is skipped.
    material->SetNumTechniques(3);
    material->SetTechnique(0, technique, -3, 1e-7f);
    material->SetTechnique(2, cache_->GetResource<Technique>("Techniques/NoTexture.xml"), 2, 250.0f);
    material->SetTexture(TU_DIFFUSE, MakeTexture("Textures/" + odd + ".png"));
    // A texture with an empty name is still written, with name set to the empty string.
    material->SetTexture(TU_ZONE, MakeTexture(""));
    material->SetPixelShaderDefines(odd);

    const StringHash texture2D = Texture2D::GetTypeStatic();
    const StringHash unknownType("NoSuchType");
    const VariantMap map{{StringHash(7u), Variant(odd)},
                         {StringHash(0xFFFFFFFFu), Variant(VariantVector{Variant(1.5f)})}};
    // Covers an empty Variant and every value kind, including nested vectors and maps and a map
    // key of 0xFFFFFFFF.
    const std::vector<std::pair<String, Variant>> parameters = {
        {"MatDiffColor", Vector4(0.1f, -0.0f, 1e-7f, 3e38f)},
        {"None", Variant()},
        {"Int", -2147483647 - 1},
        {"Bool", false},
        {"Float", 0.1f},
        {"Double", 0.1},
        {"Int64", -9000000000000000000LL},
        {"Vector2", Vector2(1e-05f, 1000001.0f)},
        {"Quaternion", Quaternion(1.0f, 0.5f, -0.25f, 0.125f)},
        {"Color", Color(0.25f, 0.5f, 0.75f, 1.0f)},
        {"IntVector2", IntVector2(-1, 2)},
        {odd, Variant(odd)},
        {"Buffer", Variant(Buffer{1, 2, 3})},
        {"ResourceRef", ResourceRef(texture2D, odd)},
        {"UnknownRef", ResourceRef(unknownType, "a.png")},
        {"EmptyRefList", ResourceRefList(texture2D)},
        {"RefList", ResourceRefList(texture2D, {"a.png", "", odd})},
        {"EmptyStrings", StringVector()},
        {"Strings", StringVector{"", odd, "plain"}},
        {"EmptyVector", VariantVector()},
        {"Vector", VariantVector{Variant(), Variant(VariantVector()), Variant(map), Variant(2)}},
        {"EmptyMap", VariantMap()},
        {"Map", map},
    };
    for (const auto& [name, value] : parameters)
        material->SetShaderParameter(name, value);
    material->SetCullMode(CULL_NONE);
    material->SetShadowCullMode(CULL_CW);

    SharedPtr<XMLFile> xml(new XMLFile(context_));
    XMLElement root = xml->CreateRoot("material");
    XMLElement element = root.CreateChild("technique");
    element.SetAttribute("name", technique->GetName());
    element.SetInt("quality", -3);
    element.SetFloat("loddistance", 1e-7f);
    element = root.CreateChild("technique");
    element.SetAttribute("name", "Techniques/NoTexture.xml");
    element.SetInt("quality", 2);
    element.SetFloat("loddistance", 250.0f);
    element = root.CreateChild("texture");
    element.SetAttribute("unit", "diffuse");
    element.SetAttribute("name", "Textures/" + odd + ".png");
    element = root.CreateChild("texture");
    element.SetAttribute("unit", "zone");
    element.SetAttribute("name", "");
    root.CreateChild("shader").SetAttribute("psdefines", odd);
    // Built from the material's own parameter list, so the defaults and their order match. Floats
    // and float vectors go into a plain value attribute, while every other kind goes through
    // SetVariant.
    for (const MaterialShaderParameter& parameter : material->GetShaderParameters())
    {
        element = root.CreateChild("parameter");
        element.SetAttribute("name", parameter.name_);
        const VariantType type = parameter.value_.GetType();
        if (type == VAR_FLOAT || type == VAR_VECTOR2 || type == VAR_VECTOR3 || type == VAR_VECTOR4)
            element.SetAttribute("value", parameter.value_.ToString());
        else
            element.SetVariant(parameter.value_);
    }
    root.CreateChild("cull").SetAttribute("value", "none");
    root.CreateChild("shadowcull").SetAttribute("value", "cw");
    root.CreateChild("fill").SetAttribute("value", "solid");
    element = root.CreateChild("depthbias");
    element.SetFloat("constant", 0.0f);
    element.SetFloat("slopescaled", 0.0f);
    root.CreateChild("alphatocoverage").SetBool("enable", false);
    root.CreateChild("lineantialias").SetBool("enable", false);
    root.CreateChild("renderorder").SetUInt("value", 128);
    root.CreateChild("occlusion").SetBool("enable", true);

    // Save's text must equal ToString with its default indent.
    const std::string document = xml->ToString();
    // Guards against both sides silently dropping the nested vector: the map's element must appear
    // with its hash written as an unsigned decimal.
    ASSERT_NE(document.find("<variant hash=\"4294967295\" type=\"VariantVector\">"),
              std::string::npos);
    EXPECT_EQ(SavedText(*material), document);
}

TEST_F(MaterialTest, DefaultsWithoutCacheOrTechniqueFile)
{
    SharedPtr<Context> bare(new Context());
    SharedPtr<Material> material(new Material(bare));
    // Even without a cache there is one technique slot, and it is empty.
    EXPECT_EQ(material->GetNumTechniques(), 1u);
    EXPECT_EQ(material->GetTechnique(0), nullptr) << "no cache: an empty slot";
    const char* names[] = {"UOffset",        "VOffset",      "MatDiffColor", "MatEmissiveColor",
                           "MatEnvMapColor", "MatSpecColor", "Roughness",    "Metallic"};
    // A new material starts with exactly these eight parameters in this order. Parameters set
    // later overwrite them in place or are appended after them.
    ASSERT_EQ(material->GetShaderParameters().size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(material->GetShaderParameters()[i].name_, names[i]);
    const std::string text = SavedText(*material);
    EXPECT_EQ(text.find("<technique"), std::string::npos) << "an empty slot is not written";
    // MatEnvMapColor defaults to 1 1 1, unlike the 0 0 0 the converter sets.
    EXPECT_NE(text.find("\t<parameter name=\"MatEnvMapColor\" value=\"1 1 1\" />\n"),
              std::string::npos);
}

} // namespace
