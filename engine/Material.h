#pragma once
// Surface description for rendering: techniques, textures by unit, shader parameters and
// render states, saved as the engine's material XML. A new material holds the cache's
// "Techniques/NoTexture.xml" (when a ResourceCache is registered and finds it) and the
// eight default shader parameters; setting an existing parameter keeps its position.

#include "engine/GraphicsDefs.h"
#include "engine/Resource.h"
#include "engine/Technique.h"
#include "engine/Texture.h"
#include "engine/Variant.h"

namespace Urho3D
{

struct TechniqueEntry
{
    SharedPtr<Technique> technique_;
    int qualityLevel_ = 0;
    float lodDistance_ = 0.0f;
};

struct MaterialShaderParameter
{
    String name_;
    Variant value_;
};

class Material : public Resource
{
    URHO3D_OBJECT(Material, Resource)

public:
    explicit Material(Context* context);

    bool Save(Serializer& dest) const override;

    // New slots are empty; an empty slot is not saved.
    void SetNumTechniques(unsigned num);
    // Ignored for an index out of range.
    void SetTechnique(unsigned index, Technique* technique, int qualityLevel = 0,
                      float lodDistance = 0.0f);
    void SetShaderParameter(const String& name, const Variant& value);
    // A null texture empties the unit; units out of range are ignored.
    void SetTexture(TextureUnit unit, Texture* texture);
    void SetVertexShaderDefines(const String& defines) { vertexShaderDefines_ = defines; }
    void SetPixelShaderDefines(const String& defines) { pixelShaderDefines_ = defines; }
    void SetCullMode(CullMode mode) { cullMode_ = mode; }
    void SetShadowCullMode(CullMode mode) { shadowCullMode_ = mode; }

    unsigned GetNumTechniques() const { return static_cast<unsigned>(techniques_.size()); }
    Technique* GetTechnique(unsigned index) const;
    const Vector<MaterialShaderParameter>& GetShaderParameters() const { return parameters_; }
    // The parameter's value, or an empty variant.
    const Variant& GetShaderParameter(const String& name) const;
    Texture* GetTexture(TextureUnit unit) const;
    CullMode GetCullMode() const { return cullMode_; }
    CullMode GetShadowCullMode() const { return shadowCullMode_; }

    // The unit's name in material files ("diffuse", ..., "custom1" for unit 6).
    static const char* GetTextureUnitName(TextureUnit unit);

private:
    Vector<TechniqueEntry> techniques_;
    SharedPtr<Texture> textures_[MAX_TEXTURE_UNITS];
    Vector<MaterialShaderParameter> parameters_;
    String vertexShaderDefines_;
    String pixelShaderDefines_;
    CullMode cullMode_ = CULL_CCW;
    CullMode shadowCullMode_ = CULL_CCW;
};

} // namespace Urho3D
