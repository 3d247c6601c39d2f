/*
 * Builds one engine material per FBX surface material and mirrored flag, when first asked for, and
 * writes them all at the end. GatherValues reads colours, factors and textures into
 * MaterialValues, asking the texture manager in a fixed order. CreateMaterial turns those values
 * into shader parameters, texture units, cull modes and a UV transform, then looks up the
 * technique whose name TechniqueName builds from ChoiceOf. materials_ keeps creation order,
 * bySource_ maps each key to its index there, and SaveMaterials writes in that order.
 */
#include "converter/MaterialManager.h"

#include "converter/FbxImporterException.h"
#include "converter/MaterialTextures.h"
#include "converter/PropertyFloats.h"
#include "converter/ResourceFolder.h"
#include "converter/RunDirectories.h"
#include "converter/SystemReason.h"
#include "engine/File.h"
#include "engine/Matrix3x4.h"
#include "engine/Quaternion.h"
#include "engine/ResourceCache.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxSurfaceMaterial.h"

using namespace Urho3D;
using kit::FbxFileTexture;
using kit::FbxSurfaceMaterial;
using kit::PropertyRef;

namespace
{

// What a material's properties give, every value rounded to single precision.
struct MaterialValues
{
    // These defaults stay where a property is not read: a Lambert material keeps specularFactor 0,
    // specularPower 1, and no normal or environment texture.
    Vector3 diffuse{0.0f, 0.0f, 0.0f};
    float alpha = 1.0f;
    Vector3 emissive{0.0f, 0.0f, 0.0f};
    float selfIllumination = 0.0f;
    float specularFactor = 0.0f;
    float specularPower = 1.0f;
    Vector3 specular{0.0f, 0.0f, 0.0f};
    float bumpFactor = 0.0f;
    float environmentFactor = 0.0f;
    SharedPtr<Texture2D> diffuseTexture;
    SharedPtr<Texture2D> emissiveTexture;
    SharedPtr<Texture2D> opacityTexture;
    SharedPtr<Texture2D> specularTexture;
    SharedPtr<Texture2D> normalTexture;
    SharedPtr<Texture2D> environmentTexture;

    // Self-illumination of at least 0.99, with no emissive or environment texture, drops the lit
    // parts of the technique name.
    bool Unlit() const
    {
        return !emissiveTexture && !environmentTexture && selfIllumination >= 0.99f;
    }
};

Vector3 ColorOf(const PropertyRef& property)
{
    const kit::double3 rgb = property.ValueAsDouble3();
    return Vector3(float(rgb[0]), float(rgb[1]), float(rgb[2]));
}

Vector3 Scaled(const Vector3& colour, float factor)
{
    return Vector3(colour.x_ * factor, colour.y_ * factor, colour.z_ * factor);
}

// The colour of the material's property of that name; the fallback when it holds none.
Vector3 ColorOr(const FbxSurfaceMaterial& material, const char* name, const Vector3& fallback)
{
    const PropertyRef held = material.LookupProperty(name, true);
    return held.Exists() ? ColorOf(held) : fallback;
}

float FactorOr(const FbxSurfaceMaterial& material, const char* name, float fallback)
{
    const PropertyRef held = material.LookupProperty(name, true);
    return held.Exists() ? FloatOf(held) : fallback;
}

// How opaque the surface is. Exporters that write "Opacity" resolve it themselves from the
// transparent colour and its factor (an opaque Maya surface holds a black colour with factor 1);
// without it, the factor alone says how transparent the surface is.
float AlphaOf(const FbxSurfaceMaterial& material)
{
    const PropertyRef opacity = material.LookupProperty("Opacity", true);
    if (opacity.Exists())
        return FloatOf(opacity);
    // With neither property, the factor is 0 and alpha is 1. TransparencyFactor 0.3 alone gives
    // alpha 0.7, while an Opacity of 0.25 gives 0.25 whatever the factor.
    return 1.0f - FactorOr(material, FbxSurfaceMaterial::kTransparencyFactor, 0.0f);
}

// Reads in a fixed order: the texture manager names new textures in the order they are asked
// for. Lambert and Phong materials hold every property read; a material of another shading
// model gives those it holds, and for the others a neutral surface: white, opaque, without
// emission, specular or reflection.
MaterialValues GatherValues(const FbxSurfaceMaterial& material, TextureManager& textures)
{
    using M = FbxSurfaceMaterial;
    MaterialValues values;
    const Vector3 black(0.0f, 0.0f, 0.0f);
    const Vector3 white(1.0f, 1.0f, 1.0f);
    // A texture takes its colour's place as white, which the colour's factor still scales.
    const auto colour =
        [&](const SharedPtr<Texture2D>& texture, const char* name, const Vector3& fallback)
    { return texture ? white : ColorOr(material, name, fallback); };

    // Textures are requested in this order: diffuse, emissive and transparent colour, then, when
    // Phong properties are read, specular, normal map and reflection.
    values.alpha = AlphaOf(material);
    values.diffuseTexture = textures.GetTexture(FileTextureOf(material, M::kDiffuse));
    // A diffuse colour of (0.5, 0.5, 0.5) with factor 0.8 becomes 0.4 per channel. With a diffuse
    // texture it becomes 0.8, white times the factor.
    values.diffuse = Scaled(colour(values.diffuseTexture, M::kDiffuse, white),
                            FactorOr(material, M::kDiffuseFactor, 1.0f));
    values.emissiveTexture = textures.GetTexture(FileTextureOf(material, M::kEmissive));
    const Vector3 emissive = colour(values.emissiveTexture, M::kEmissive, black);
    // The unscaled colour is kept so that the test below sees black only for a black or missing
    // property, never for an emissive texture (white). A missing Emissive property with
    // EmissiveFactor 1 gives self-illumination 1.
    values.emissive = Scaled(emissive, FactorOr(material, M::kEmissiveFactor, 1.0f));
    // Without an emissive colour, the factor alone says how far the surface lights itself.
    if (emissive == black)
        values.selfIllumination = FactorOr(material, M::kEmissiveFactor, 0.0f);
    values.opacityTexture = textures.GetTexture(FileTextureOf(material, M::kTransparentColor));
    // A Lambert material stops here, with the remaining fields at their defaults.
    if (!ReadsPhongProperties(material))
        return values;

    values.specularFactor = FactorOr(material, M::kSpecularFactor, 1.0f);
    const PropertyRef shininess = material.LookupProperty(M::kShininess, true);
    // Without Shininess the power stays 1. With it, the exponent goes through the fitted curve;
    // for example, 20 gives about 81.3.
    if (shininess.Exists())
        values.specularPower = SpecularPower(FloatOf(shininess));
    values.specularTexture = textures.GetTexture(FileTextureOf(material, M::kSpecular));
    values.specular = colour(values.specularTexture, M::kSpecular, black);
    values.normalTexture = textures.GetTexture(FileTextureOf(material, M::kNormalMap));
    // The bump factor is read even without a normal texture, but CreateMaterial writes it only
    // when one exists.
    values.bumpFactor = FactorOr(material, M::kBumpFactor, 1.0f);
    values.environmentTexture = textures.GetTexture(FileTextureOf(material, M::kReflection));
    values.environmentFactor = FactorOr(material, M::kReflectionFactor, 0.0f);
    return values;
}

// The texture whose placement (translation, rotation, scaling) the material's coordinates
// take: the first file texture of the colour properties, in a fixed order.
const FbxFileTexture* PlacedTextureOf(const FbxSurfaceMaterial& material)
{
    using M = FbxSurfaceMaterial;
    // Colour properties come first, so a material with both a diffuse and a normal texture takes
    // the diffuse texture's placement.
    for (const char* name : {M::kDiffuse, M::kTransparentColor, M::kEmissive})
        if (const FbxFileTexture* texture = FileTextureOf(material, name))
            return texture;
    if (ReadsPhongProperties(material))
        for (const char* name : {M::kNormalMap, M::kSpecular, M::kReflection})
            if (const FbxFileTexture* texture = FileTextureOf(material, name))
                return texture;
    return nullptr;
}

// "UOffset" and "VOffset": the texture's placement in the engine's coordinates, where v runs
// the other way (flipped before and after).
void SetUVTransform(Material& material, const FbxFileTexture& texture)
{
    const kit::Vec4d translation = texture.TranslationVector();
    const kit::Vec4d rotation = texture.RotationVector();
    const kit::Vec4d scaling = texture.ScalingVector();
    // Each matrix starts as the identity, and the product applies right to left to (u, v): flip v
    // to 1 − v, rotate by rotation.z, scale, translate, then flip back. Translation (0, 0.25) maps
    // v to 1 − (1 − v + 0.25) = v − 0.25, so VOffset ends in −0.25.
    Matrix3x4 flip;
    flip.m_[1][1] = -1.0f;
    flip.m_[1][3] = 1.0f;
    Matrix3x4 translate;
    translate.m_[0][3] = float(translation.x);
    translate.m_[1][3] = float(translation.y);
    Matrix3x4 scale;
    scale.m_[0][0] = float(scaling.x);
    scale.m_[1][1] = float(scaling.y);
    Matrix3x4 rotate;
    rotate.SetRotation(Quaternion::FromEulerAngles(0.0f, 0.0f, float(rotation.z)).RotationMatrix());
    const Matrix3x4 m = flip * translate * scale * rotate * flip;
    // Only the u and v rows reach the shader: the x and y weights, 0 for z, and the offset in w.
    material.SetShaderParameter("UOffset", Vector4(m.m_[0][0], m.m_[0][1], 0.0f, m.m_[0][3]));
    material.SetShaderParameter("VOffset", Vector4(m.m_[1][0], m.m_[1][1], 0.0f, m.m_[1][3]));
}

TechniqueChoice ChoiceOf(const MaterialValues& values)
{
    TechniqueChoice choice;
    choice.diffuseMap = values.diffuseTexture;
    choice.unlit = values.Unlit();
    choice.normalMap = values.normalTexture;
    choice.specularMap = values.specularTexture;
    choice.emissiveMap = values.emissiveTexture;
    choice.environmentMap = values.environmentTexture;
    // An opacity texture that is the diffuse texture itself adds no Opacity part, though it still
    // makes the material transparent.
    choice.ownOpacityMap = values.opacityTexture && values.opacityTexture != values.diffuseTexture;
    choice.transparent = values.alpha < 1.0f || values.opacityTexture;
    return choice;
}

// The engine's technique names shorten "Diffuse" and "Specular" to their first four letters.
String ShortTechniqueWord(const char* word)
{
    // "Diffuse" gives "Diff" and "Specular" gives "Spec"; the word needs at least four characters.
    return String(word, 4);
}

} // namespace

// Diffuse, normal and specular maps with alpha below 1 give "DiffNormalSpecAlpha". An unlit
// material with a normal map gives "DiffUnlit", leaving the normal map unnamed. For a choice from
// ChoiceOf, Opacity always comes with Alpha.
String TechniqueName(const TechniqueChoice& choice)
{
    String name = choice.diffuseMap ? ShortTechniqueWord("Diffuse") : "NoTexture";
    if (choice.unlit)
        name += "Unlit";
    else
    {
        if (choice.normalMap)
            name += "Normal";
        if (choice.specularMap)
            name += ShortTechniqueWord("Specular");
        if (choice.emissiveMap)
            name += "Emissive";
        if (choice.environmentMap)
            name += "EnvCube";
    }
    if (choice.ownOpacityMap)
        name += "Opacity";
    if (choice.transparent)
        name += "Alpha";
    return name;
}

float SpecularPower(float exponent)
{
    if (exponent < 1e-6f)
        return 0.0f;
    // For exponent 1 the curve gives 4.00012 − 0.624042 + 0.728329 + 1.22792 ≈ 5.33. For large
    // exponents it approaches four times the exponent plus 1.23.
    return ((4.00012f * exponent - 0.624042f / (exponent * exponent)) + 0.728329f / exponent) +
           1.22792f;
}

MaterialManager::MaterialManager(Context* context, const String& sceneDirectory,
                                 const String& relativeResourceDirectory,
                                 TextureManager* textureManager)
    : context_(context), sceneDirectory_(sceneDirectory),
      subdirectory_(relativeResourceDirectory + "/Materials"),
      shownDirectory_(JoinPath(sceneDirectory, "")), textureManager_(textureManager)
{
}

// The key is the pair, so one FBX material shown both mirrored and not yields two materials.
// bySource_ holds an index, which stays valid as materials_ grows, and the index is recorded only
// after CreateMaterial returns, so a throw leaves no entry.
SharedPtr<Material> MaterialManager::GetMaterial(const FbxSurfaceMaterial* material, bool mirrored)
{
    if (!material)
        return nullptr;
    const auto found = bySource_.find({material, mirrored});
    if (found != bySource_.end())
        return materials_[found->second];
    SharedPtr<Material> created = CreateMaterial(*material, mirrored);
    bySource_.emplace(std::make_pair(material, mirrored), materials_.size());
    materials_.push_back(created);
    return created;
}

SharedPtr<Material> MaterialManager::CreateMaterial(const FbxSurfaceMaterial& source,
                                                    bool mirrored)
{
    auto* cache = context_->GetSubsystem<ResourceCache>();
    SharedPtr<Material> material(new Material(context_));
    const String name = names_.MakeUnique(
        JoinPath(subdirectory_, SanitizeName(source.ReadName()) + ".xml"));
    material->SetName(name);

    // Values are gathered when a material is first asked for, so textures are requested in the
    // order materials are first met.
    const MaterialValues values = GatherValues(source, *textureManager_);
    if (const FbxFileTexture* placed = PlacedTextureOf(source))
        SetUVTransform(*material, *placed);

    // A mirrored material culls clockwise faces instead of counter-clockwise ones, and its shadows
    // do the same.
    const CullMode cull = mirrored ? CULL_CW : CULL_CCW;
    material->SetCullMode(cull);
    material->SetShadowCullMode(cull);

    material->SetShaderParameter("MatDiffColor", Vector4(values.diffuse.x_, values.diffuse.y_,
                                                         values.diffuse.z_, values.alpha));
    material->SetShaderParameter("MatEmissiveColor", values.emissive);
    // The specular rgb carries the factor and w carries the power, so a Lambert material writes
    // (0, 0, 0, 1).
    material->SetShaderParameter(
        "MatSpecColor",
        Vector4(values.specular.x_ * values.specularFactor, values.specular.y_ * values.specularFactor,
                values.specular.z_ * values.specularFactor, values.specularPower));
    material->SetShaderParameter("MatSelfIlluminationFactor", values.selfIllumination);
    if (values.normalTexture)
        material->SetShaderParameter("MatBumpFactor", values.bumpFactor);
    material->SetShaderParameter("MatEnvMapColor",
                                 Vector3(values.environmentFactor, values.environmentFactor,
                                         values.environmentFactor));

    material->SetTexture(TU_DIFFUSE, values.diffuseTexture);
    material->SetTexture(TU_EMISSIVE, values.emissiveTexture);
    material->SetTexture(TU_SPECULAR, values.specularTexture);
    material->SetTexture(TU_NORMAL, values.normalTexture);
    material->SetTexture(TU_ENVIRONMENT, values.environmentTexture);
    // The opacity texture goes to the first custom unit.
    material->SetTexture(TU_CUSTOM1, values.opacityTexture);

    const String technique = TechniqueName(ChoiceOf(values));
    // A combination with no technique file of that name ends the conversion with an exception, and
    // the material is never recorded.
    Technique* found = cache->GetResource<Technique>("Techniques/" + technique + ".xml");
    if (!found)
        throw FbxImporterException("Unknown technique " + technique);
    // The material gets one technique, at quality level 0 and LOD distance 0.
    material->SetNumTechniques(1);
    material->SetTechnique(0, found, 0, 0.0f);
    return material;
}

void MaterialManager::SaveMaterials()
{
    if (materials_.empty())
        return;
    const ResourceFolder folder(sceneDirectory_, subdirectory_);
    for (const SharedPtr<Material>& material : materials_)
    {
        const String& name = material->GetName();
        File file(context_);
        // The checks short-circuit: a failed open skips the save, and a failed save skips the
        // close. The first failure throws, leaving later materials unwritten.
        if (!folder.OpenForWriting(file, name) || !material->Save(file) || !file.Close())
            throw FbxImporterException(WithSystemReason(
                "Failed to write material " + shownDirectory_ + name, file.GetError()));
    }
}
