// A surface material: how a surface reflects light, held entirely in typed class properties.
// The base class carries the shading-model text ("Unknown" here, "Lambert" and "Phong" in the
// derived classes); readers pick the class from a file's "ShadingModel" text. Textures attach
// to a material as sources of its properties; nodes hold materials as sources of their root.
// The property names below are the texts other code looks properties up by.
#pragma once
#include "objects/ObjectClass.h"

namespace kit
{

class FbxSurfaceMaterial : public ObjectClass<FbxSurfaceMaterial, FbxObject>
{
public:
    static constexpr const char* kShadingModel = "ShadingModel";
    static constexpr const char* kMultiLayer = "MultiLayer";
    static constexpr const char* kEmissive = "EmissiveColor";
    static constexpr const char* kEmissiveFactor = "EmissiveFactor";
    static constexpr const char* kAmbient = "AmbientColor";
    static constexpr const char* kAmbientFactor = "AmbientFactor";
    static constexpr const char* kDiffuse = "DiffuseColor";
    static constexpr const char* kDiffuseFactor = "DiffuseFactor";
    static constexpr const char* kNormalMap = "NormalMap";
    static constexpr const char* kBump = "Bump";
    static constexpr const char* kBumpFactor = "BumpFactor";
    static constexpr const char* kTransparentColor = "TransparentColor";
    static constexpr const char* kTransparencyFactor = "TransparencyFactor";
    static constexpr const char* kDisplacementColor = "DisplacementColor";
    static constexpr const char* kDisplacementFactor = "DisplacementFactor";
    static constexpr const char* kVectorDisplacementColor = "VectorDisplacementColor";
    static constexpr const char* kVectorDisplacementFactor = "VectorDisplacementFactor";
    static constexpr const char* kSpecular = "SpecularColor";
    static constexpr const char* kSpecularFactor = "SpecularFactor";
    static constexpr const char* kShininess = "ShininessExponent";
    static constexpr const char* kReflection = "ReflectionColor";
    static constexpr const char* kReflectionFactor = "ReflectionFactor";

    const PropertyRef& ShadingModel() const { return shadingModel_; }
    const PropertyRef& MultiLayer() const { return multiLayer_; }

    // Only for allocators.
    FbxSurfaceMaterial(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstObject) override;
    // The derived classes' last step: their model's name, written with compare-first.
    void WriteShadingModel(const char* model);

private:
    PropertyRef shadingModel_;
    PropertyRef multiLayer_;
};

// The object as a material when its class is-a FbxSurfaceMaterial, else null.
FbxSurfaceMaterial* CastToSurfaceMaterial(FbxObject* object);

} // namespace kit
