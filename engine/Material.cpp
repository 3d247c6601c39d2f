#include "engine/Material.h"

#include "engine/Context.h"
#include "engine/ResourceCache.h"
#include "engine/StringUtils.h"
#include "engine/XMLFile.h"

namespace Urho3D
{

namespace
{

const char* const textureUnitNames[MAX_TEXTURE_UNITS] = {
    "diffuse",     "normal",  "specular",  "emissive",   "environment", "volume",
    "custom1",     "custom2", "lightramp", "lightshape", "shadowmap",   "faceselect",
    "indirection", "depth",   "light",     "zone",
};

const char* CullModeName(CullMode mode)
{
    switch (mode)
    {
    case CULL_NONE:
        return "none";
    case CULL_CW:
        return "cw";
    default:
        return "ccw";
    }
}

// Parameters stored as plain numbers; every other type also names its type.
bool IsNumericParameter(VariantType type)
{
    return type == VAR_FLOAT || type == VAR_VECTOR2 || type == VAR_VECTOR3 || type == VAR_VECTOR4;
}

} // namespace

Material::Material(Context* context) : Resource(context)
{
    techniques_.resize(1);
    if (auto* cache = context_->GetSubsystem<ResourceCache>())
        techniques_[0].technique_ = cache->GetResource<Technique>("Techniques/NoTexture.xml");
    SetShaderParameter("UOffset", Vector4(1.0f, 0.0f, 0.0f, 0.0f));
    SetShaderParameter("VOffset", Vector4(0.0f, 1.0f, 0.0f, 0.0f));
    SetShaderParameter("MatDiffColor", Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    SetShaderParameter("MatEmissiveColor", Vector3(0.0f, 0.0f, 0.0f));
    SetShaderParameter("MatEnvMapColor", Vector3(1.0f, 1.0f, 1.0f));
    SetShaderParameter("MatSpecColor", Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    SetShaderParameter("Roughness", 0.5f);
    SetShaderParameter("Metallic", 0.0f);
}

void Material::SetNumTechniques(unsigned num)
{
    techniques_.resize(num);
}

void Material::SetTechnique(unsigned index, Technique* technique, int qualityLevel,
                            float lodDistance)
{
    if (index >= techniques_.size())
        return;
    techniques_[index] = TechniqueEntry{SharedPtr<Technique>(technique), qualityLevel, lodDistance};
}

void Material::SetShaderParameter(const String& name, const Variant& value)
{
    for (MaterialShaderParameter& parameter : parameters_)
    {
        if (parameter.name_ == name)
        {
            parameter.value_ = value;
            return;
        }
    }
    parameters_.push_back({name, value});
}

void Material::SetTexture(TextureUnit unit, Texture* texture)
{
    if (unit >= 0 && unit < MAX_TEXTURE_UNITS)
        textures_[unit] = texture;
}

Technique* Material::GetTechnique(unsigned index) const
{
    return index < techniques_.size() ? techniques_[index].technique_.Get() : nullptr;
}

const Variant& Material::GetShaderParameter(const String& name) const
{
    static const Variant empty;
    for (const MaterialShaderParameter& parameter : parameters_)
    {
        if (parameter.name_ == name)
            return parameter.value_;
    }
    return empty;
}

Texture* Material::GetTexture(TextureUnit unit) const
{
    return unit >= 0 && unit < MAX_TEXTURE_UNITS ? textures_[unit].Get() : nullptr;
}

const char* Material::GetTextureUnitName(TextureUnit unit)
{
    return unit >= 0 && unit < MAX_TEXTURE_UNITS ? textureUnitNames[unit] : "";
}

bool Material::Save(Serializer& dest) const
{
    SharedPtr<XMLFile> xml(new XMLFile(context_));
    XMLElement root = xml->CreateRoot("material");

    for (const TechniqueEntry& entry : techniques_)
    {
        if (!entry.technique_)
            continue;
        XMLElement element = root.CreateChild("technique");
        element.SetAttribute("name", entry.technique_->GetName());
        element.SetInt("quality", entry.qualityLevel_);
        element.SetFloat("loddistance", entry.lodDistance_);
    }
    for (int unit = 0; unit < MAX_TEXTURE_UNITS; ++unit)
    {
        if (!textures_[unit])
            continue;
        XMLElement element = root.CreateChild("texture");
        element.SetAttribute("unit", textureUnitNames[unit]);
        element.SetAttribute("name", textures_[unit]->GetName());
    }
    if (!vertexShaderDefines_.empty() || !pixelShaderDefines_.empty())
    {
        XMLElement element = root.CreateChild("shader");
        if (!vertexShaderDefines_.empty())
            element.SetAttribute("vsdefines", vertexShaderDefines_);
        if (!pixelShaderDefines_.empty())
            element.SetAttribute("psdefines", pixelShaderDefines_);
    }
    for (const MaterialShaderParameter& parameter : parameters_)
    {
        XMLElement element = root.CreateChild("parameter");
        element.SetAttribute("name", parameter.name_);
        if (IsNumericParameter(parameter.value_.GetType()))
            element.SetAttribute("value", parameter.value_.ToString());
        else
            element.SetVariant(parameter.value_);
    }
    root.CreateChild("cull").SetAttribute("value", CullModeName(cullMode_));
    root.CreateChild("shadowcull").SetAttribute("value", CullModeName(shadowCullMode_));
    // Render states the converter never changes: the engine's defaults.
    root.CreateChild("fill").SetAttribute("value", "solid");
    XMLElement depthBias = root.CreateChild("depthbias");
    depthBias.SetFloat("constant", 0.0f);
    depthBias.SetFloat("slopescaled", 0.0f);
    root.CreateChild("alphatocoverage").SetBool("enable", false);
    root.CreateChild("lineantialias").SetBool("enable", false);
    root.CreateChild("renderorder").SetUInt("value", 128);
    root.CreateChild("occlusion").SetBool("enable", true);
    return xml->Save(dest, "\t");
}

} // namespace Urho3D
