#include "converter/MaterialManager.h"

#include "converter/FbxImporterException.h"
#include "converter/PropertyFloats.h"
#include "converter/RunDirectories.h"
#include "converter/SystemReason.h"
#include "engine/File.h"
#include "engine/Matrix3x4.h"
#include "engine/Quaternion.h"
#include "engine/ResourceCache.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxSurfaceLambert.h"
#include "geometry/FbxSurfacePhong.h"
#include "objects/ObjectFilter.h"

using namespace Urho3D;
using kit::FbxFileTexture;
using kit::FbxSurfaceLambert;
using kit::FbxSurfaceMaterial;
using kit::FbxSurfacePhong;
using kit::PropertyRef;

namespace
{

// What a material's properties give, every value rounded to single precision.
struct MaterialValues
{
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

// The property's first file texture, whether its file exists or not.
const FbxFileTexture* FileTextureOf(const PropertyRef& property)
{
    return static_cast<const FbxFileTexture*>(
        property.SourceObjectOfAt(kit::ObjectFilter::ForClass(FbxFileTexture::ClassId), 0));
}

const FbxSurfaceLambert* AsLambert(const FbxSurfaceMaterial& material)
{
    return material.ClassOf().IsA(FbxSurfaceLambert::ClassId)
               ? static_cast<const FbxSurfaceLambert*>(&material)
               : nullptr;
}

const FbxSurfacePhong* AsPhong(const FbxSurfaceMaterial& material)
{
    return material.ClassOf().IsA(FbxSurfacePhong::ClassId)
               ? static_cast<const FbxSurfacePhong*>(&material)
               : nullptr;
}

// Reads in a fixed order: the texture manager names new textures in the order they are asked
// for.
MaterialValues GatherValues(const FbxSurfaceMaterial& material, TextureManager& textures)
{
    MaterialValues values;
    const Vector3 white(1.0f, 1.0f, 1.0f);
    if (const FbxSurfaceLambert* lambert = AsLambert(material))
    {
        values.alpha = 1.0f - FloatOf(lambert->TransparencyFactor());
        values.diffuse = ColorOf(lambert->DiffuseColor());
        values.emissive = ColorOf(lambert->EmissiveColor());
        values.diffuseTexture = textures.GetTexture(FileTextureOf(lambert->DiffuseColor()));
        if (values.diffuseTexture)
            values.diffuse = white;
        values.emissiveTexture = textures.GetTexture(FileTextureOf(lambert->EmissiveColor()));
        if (values.emissiveTexture)
            values.emissive = white;
        if (values.emissive == Vector3(0.0f, 0.0f, 0.0f))
            values.selfIllumination = FloatOf(lambert->EmissiveFactor());
        values.opacityTexture = textures.GetTexture(FileTextureOf(lambert->TransparentColor()));
    }
    if (const FbxSurfacePhong* phong = AsPhong(material))
    {
        values.specularFactor = FloatOf(phong->SpecularFactor());
        values.specularPower = SpecularPower(FloatOf(phong->ShininessExponent()));
        values.specular = ColorOf(phong->SpecularColor());
        values.specularTexture = textures.GetTexture(FileTextureOf(phong->SpecularColor()));
        if (values.specularTexture)
            values.specular = white;
        values.normalTexture = textures.GetTexture(FileTextureOf(phong->NormalMap()));
        values.bumpFactor = FloatOf(phong->BumpFactor());
        values.environmentTexture = textures.GetTexture(FileTextureOf(phong->ReflectionColor()));
        values.environmentFactor = FloatOf(phong->ReflectionFactor());
    }
    return values;
}

// The texture whose placement (translation, rotation, scaling) the material's coordinates
// take: the first file texture of the colour properties, in a fixed order.
const FbxFileTexture* PlacedTextureOf(const FbxSurfaceMaterial& material)
{
    const FbxFileTexture* texture = nullptr;
    if (const FbxSurfaceLambert* lambert = AsLambert(material))
        for (const PropertyRef* property :
             {&lambert->DiffuseColor(), &lambert->TransparentColor(), &lambert->EmissiveColor()})
            if (!texture)
                texture = FileTextureOf(*property);
    if (const FbxSurfacePhong* phong = AsPhong(material))
        for (const PropertyRef* property :
             {&phong->NormalMap(), &phong->SpecularColor(), &phong->ReflectionColor()})
            if (!texture)
                texture = FileTextureOf(*property);
    return texture;
}

// "UOffset" and "VOffset": the texture's placement in the engine's coordinates, where v runs
// the other way (flipped before and after).
void SetUVTransform(Material& material, const FbxFileTexture& texture)
{
    const kit::Vec4d translation = texture.TranslationVector();
    const kit::Vec4d rotation = texture.RotationVector();
    const kit::Vec4d scaling = texture.ScalingVector();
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
    choice.ownOpacityMap = values.opacityTexture && values.opacityTexture != values.diffuseTexture;
    choice.transparent = values.alpha < 1.0f || values.opacityTexture;
    return choice;
}

// The engine's technique names shorten "Diffuse" and "Specular" to their first four letters.
String ShortTechniqueWord(const char* word)
{
    return String(word, 4);
}

} // namespace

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

    const MaterialValues values = GatherValues(source, *textureManager_);
    if (const FbxFileTexture* placed = PlacedTextureOf(source))
        SetUVTransform(*material, *placed);

    const CullMode cull = mirrored ? CULL_CW : CULL_CCW;
    material->SetCullMode(cull);
    material->SetShadowCullMode(cull);

    material->SetShaderParameter("MatDiffColor", Vector4(values.diffuse.x_, values.diffuse.y_,
                                                         values.diffuse.z_, values.alpha));
    material->SetShaderParameter("MatEmissiveColor", values.emissive);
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
    material->SetTexture(TU_CUSTOM1, values.opacityTexture);

    const String technique = TechniqueName(ChoiceOf(values));
    Technique* found = cache->GetResource<Technique>("Techniques/" + technique + ".xml");
    if (!found)
        throw FbxImporterException("Unknown technique " + technique);
    material->SetNumTechniques(1);
    material->SetTechnique(0, found, 0, 0.0f);
    return material;
}

void MaterialManager::SaveMaterials()
{
    if (materials_.empty())
        return;
    MakeDirectoriesBelow(sceneDirectory_, subdirectory_);
    for (const SharedPtr<Material>& material : materials_)
    {
        const String& name = material->GetName();
        File file(context_);
        if (!file.Open(JoinPath(sceneDirectory_, name), FILE_WRITE) || !material->Save(file) ||
            !file.Close())
            throw FbxImporterException(WithSystemReason(
                "Failed to write material " + shownDirectory_ + name, file.GetError()));
    }
}
