/*
 * Stores a material's techniques, a fixed array of texture units, an ordered list of shader
 * parameters, shader defines and cull modes, and writes them out as material XML. Parameters are
 * found by a linear scan over their names. Save streams elements through XMLTextWriter in a fixed
 * order: techniques, textures, shader defines, parameters, cull modes, and then render states that
 * are always the same.
 */
#include "engine/Material.h"

#include "engine/Context.h"
#include "engine/ResourceCache.h"
#include "engine/StringUtils.h"
#include "engine/XMLTextWriter.h"
#include "engine/XMLVariantWriter.h"

namespace Urho3D
{

namespace
{

// Indexed by TextureUnit value, so the order must match that enum. Save and GetTextureUnitName
// both look names up by unit number.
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
    // CULL_CCW, and any value not listed above, is written as "ccw".
    default:
        return "ccw";
    }
}

// Parameters stored as plain numbers; every other type also names its type.
bool IsNumericParameter(VariantType type)
{
    // Numeric parameters are written as a single value attribute. Other types, such as a Color, go
    // through WriteXMLVariant.
    return type == VAR_FLOAT || type == VAR_VECTOR2 || type == VAR_VECTOR3 || type == VAR_VECTOR4;
}

// An element with one "value" attribute, complete.
void PutValueElement(XMLTextWriter& xml, const char* element, const char* value)
{
    xml.StartTag(element);
    xml.Attribute("value", value);
    xml.EndEmptyElement();
}

} // namespace

Material::Material(Context* context) : Resource(context)
{
    // One technique slot always exists. Without a ResourceCache it stays empty, and Save skips
    // empty slots.
    techniques_.resize(1);
    if (auto* cache = context_->GetSubsystem<ResourceCache>())
        techniques_[0].technique_ = cache->GetResource<Technique>("Techniques/NoTexture.xml");
    // The defaults are added in this order. SetShaderParameter appends new names and updates
    // existing ones in place, so Save writes these eight first.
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
    // The whole entry is replaced, so a null technique empties the slot.
    techniques_[index] = TechniqueEntry{SharedPtr<Technique>(technique), qualityLevel, lodDistance};
}

void Material::SetShaderParameter(const String& name, const Variant& value)
{
    // Names are compared exactly. The first match is updated in place, so a parameter keeps the
    // position it got when first set.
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
    // Both bounds are checked, because an enum argument can carry a value outside its range.
    if (unit >= 0 && unit < MAX_TEXTURE_UNITS)
        textures_[unit] = texture;
}

Technique* Material::GetTechnique(unsigned index) const
{
    return index < techniques_.size() ? techniques_[index].technique_.Get() : nullptr;
}

const Variant& Material::GetShaderParameter(const String& name) const
{
    // Static, so the returned reference stays valid after the call. Callers can tell a missing
    // parameter by this variant's empty type.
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
    // Written straight from the values: a document per material would cost more than the
    // text itself.
    XMLTextWriter xml(dest, "\t");
    xml.StartTag("material");
    xml.OpenContent();
    // Empty slots are skipped, so the order in the file follows the slot order but slot numbers
    // can be lost.
    for (const TechniqueEntry& entry : techniques_)
    {
        if (!entry.technique_)
            continue;
        xml.StartTag("technique");
        xml.Attribute("name", entry.technique_->GetName());
        // Quality level and LOD distance are written as text through IntToText and FloatToText.
        xml.Attribute("quality", IntToText(entry.qualityLevel_));
        xml.Attribute("loddistance", FloatToText(entry.lodDistance_));
        xml.EndEmptyElement();
    }
    for (int unit = 0; unit < MAX_TEXTURE_UNITS; ++unit)
    {
        if (!textures_[unit])
            continue;
        xml.StartTag("texture");
        xml.Attribute("unit", textureUnitNames[unit]);
        xml.Attribute("name", textures_[unit]->GetName());
        xml.EndEmptyElement();
    }
    // The shader element is written only when at least one define string is set, and each
    // attribute only when its own string is non-empty.
    if (!vertexShaderDefines_.empty() || !pixelShaderDefines_.empty())
    {
        xml.StartTag("shader");
        if (!vertexShaderDefines_.empty())
            xml.Attribute("vsdefines", vertexShaderDefines_);
        if (!pixelShaderDefines_.empty())
            xml.Attribute("psdefines", pixelShaderDefines_);
        xml.EndEmptyElement();
    }
    for (const MaterialShaderParameter& parameter : parameters_)
    {
        xml.StartTag("parameter");
        xml.Attribute("name", parameter.name_);
        // A numeric value closes the element here. Any other type is handed to WriteXMLVariant
        // along with the open element.
        if (IsNumericParameter(parameter.value_.GetType()))
        {
            xml.Attribute("value", parameter.value_.ToString());
            xml.EndEmptyElement();
        }
        else
            WriteXMLVariant(xml, "parameter", parameter.value_, context_);
    }
    // The normal cull mode is written before the shadow cull mode.
    PutValueElement(xml, "cull", CullModeName(cullMode_));
    PutValueElement(xml, "shadowcull", CullModeName(shadowCullMode_));
    // Render states the converter never changes: the engine's defaults.
    PutValueElement(xml, "fill", "solid");
    xml.StartTag("depthbias");
    xml.Attribute("constant", "0");
    xml.Attribute("slopescaled", "0");
    xml.EndEmptyElement();
    xml.StartTag("alphatocoverage");
    xml.Attribute("enable", "false");
    xml.EndEmptyElement();
    xml.StartTag("lineantialias");
    xml.Attribute("enable", "false");
    xml.EndEmptyElement();
    PutValueElement(xml, "renderorder", "128");
    xml.StartTag("occlusion");
    xml.Attribute("enable", "true");
    xml.EndEmptyElement();
    xml.EndTag("material");
    // Save returns whatever Finish reports.
    return xml.Finish();
}

} // namespace Urho3D
