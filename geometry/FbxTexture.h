// The base of every texture: how a texture is used and placed on a surface (texture use, alpha,
// mapping, wrap modes, UV swap, premultiplied alpha, UV translation, rotation and scaling with
// their pivots, blend mode, UV set), held in class properties, plus the plain settings older
// files carry outside the property system (cropping, alpha source, mapping type with planar
// axis, model UV translation and scaling). The mapping type and "CurrentMappingType" follow
// each other through the texture's property event. Writers of properties compare first, so an
// unchanged value sends no event.
#pragma once

#include "foundation/Vec2d.h"
#include "foundation/Vec4d.h"
#include "objects/ObjectClass.h"

namespace kit
{

class FbxTexture : public ObjectClass<FbxTexture, FbxObject>
{
public:
    // Properties and plain settings of another texture of the same class, not the cropping.
    FbxObject* CopyFrom(const FbxObject& other) override;
    void InitProperties(FbxObject* source) override;
    bool OnPropertyEvent(int kind, const PropertyRef& property) override;
    // Plain settings back to their start values; properties keep theirs.
    virtual void ResetSettings();

    // Texture use: 0 standard, 1 shadow map, 2 light map, 3 spherical reflection map, 4 sphere
    // map, 5 bump normal map; other values are standard. Not the "TextureTypeUse" label order.
    void StoreTextureUse(int use);
    int TextureUseKind() const;
    void StoreAlpha(double alpha);
    double AlphaValue() const;
    // Mapping type: 0 null, 1 planar, 2 spherical, 3 cylindrical, 4 box, 5 face, 6 UV, 7
    // environment. Storing writes "CurrentMappingType", whose event reads the type back, so a
    // value outside 0 to 7 reads back as 0. A planar mapping needs an axis of 0 to 2 (x, y, z).
    void StoreMappingType(int type);
    int MappingKind() const { return mappingType_; }
    void StorePlanarAxis(int axis);
    int PlanarAxis() const { return planarAxis_; }
    // 0 repeat, 1 clamp.
    void StoreWrapModes(int wrapU, int wrapV);
    int WrapModeU() const;
    int WrapModeV() const;
    // 0 translucent, 1 additive, 2 modulate, 3 modulate2.
    void StoreBlendMode(int mode);
    int BlendModeKind() const;
    void StoreUVSwap(bool swap);
    bool UVSwapFlag() const;
    void StorePremultiply(bool premultiply);
    bool PremultiplyFlag() const;
    void StoreTranslationUV(double u, double v);
    double TranslationU() const { return TranslationVector().x; }
    double TranslationV() const { return TranslationVector().y; }
    void StoreRotationUVW(double u, double v, double w);
    double RotationU() const { return RotationVector().x; }
    double RotationV() const { return RotationVector().y; }
    double RotationW() const { return RotationVector().z; }
    void StoreScaleUV(double u, double v);
    double ScaleU() const { return ScalingVector().x; }
    double ScaleV() const { return ScalingVector().y; }
    // The property's three values with 1 as fourth component.
    Vec4d TranslationVector() const;
    Vec4d RotationVector() const;
    Vec4d ScalingVector() const;

    // 0 none, 1 RGB intensity, 2 alpha black; not checked.
    void StoreAlphaSource(int source) { alphaSource_ = source; }
    int AlphaSourceKind() const { return alphaSource_; }
    // The four values in the order a file's "Cropping" record gives them.
    void StoreCropping(int left, int top, int right, int bottom);
    int CroppingLeft() const { return croppingLeft_; }
    int CroppingTop() const { return croppingTop_; }
    int CroppingRight() const { return croppingRight_; }
    int CroppingBottom() const { return croppingBottom_; }
    void StoreModelUVTranslation(const Vec2d& translation) { modelUVTranslation_ = translation; }
    Vec2d ModelUVTranslation() const { return modelUVTranslation_; }
    void StoreModelUVScaling(const Vec2d& scaling) { modelUVScaling_ = scaling; }
    Vec2d ModelUVScaling() const { return modelUVScaling_; }

    // Whether two textures look alike: names equal once trailing digits and white space are
    // cut (case counts), equal translation and scaling in u and v, rotation, alpha, cropping,
    // alpha source, mapping type, planar axis, texture use, UV swap, premultiplication and
    // model UV values. Doubles compare exactly (a NaN is never equal). Wrap and blend modes,
    // UV set and pivots are not compared.
    bool SameAs(const FbxTexture& other) const;

    // Only for allocators.
    FbxTexture(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstObject) override;

private:
    void ResetTextureSettings();
    void WriteMappingLabel();

    PropertyRef textureTypeUse_;
    PropertyRef alpha_;
    PropertyRef currentMappingType_;
    PropertyRef wrapModeU_;
    PropertyRef wrapModeV_;
    PropertyRef uvSwap_;
    PropertyRef premultiplyAlpha_;
    PropertyRef translation_;
    PropertyRef rotation_;
    PropertyRef scaling_;
    PropertyRef rotationPivot_;
    PropertyRef scalingPivot_;
    PropertyRef currentTextureBlendMode_;
    PropertyRef uvSet_;

    int croppingLeft_ = 0;
    int croppingTop_ = 0;
    int croppingRight_ = 0;
    int croppingBottom_ = 0;
    int alphaSource_ = 0;
    int mappingType_ = 6;
    int planarAxis_ = 0;
    Vec2d modelUVScaling_{1.0, 1.0};
    Vec2d modelUVTranslation_;
};

// The object as a texture when its class is-a FbxTexture, else null.
FbxTexture* CastToTexture(FbxObject* object);

} // namespace kit
