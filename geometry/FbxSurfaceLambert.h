// The Lambert material: emissive, ambient and diffuse colours with their factors, bump and
// normal maps, transparency and displacement, all class properties (colours and factors
// animatable, maps and displacement not). Transparency defaults to 0 (opaque); every other
// factor to 1. Its shading model reads "Lambert".
#pragma once

#include "geometry/FbxSurfaceMaterial.h"
#include "objects/ObjectClass.h"

namespace kit
{

class FbxSurfaceLambert : public ObjectClass<FbxSurfaceLambert, FbxSurfaceMaterial>
{
public:
    // Writes "Lambert" into "ShadingModel" (compare-first).
    void RestoreShadingModel() { WriteShadingModel("Lambert"); }

    const PropertyRef& EmissiveColor() const { return emissiveColor_; }
    const PropertyRef& EmissiveFactor() const { return emissiveFactor_; }
    const PropertyRef& AmbientColor() const { return ambientColor_; }
    const PropertyRef& AmbientFactor() const { return ambientFactor_; }
    const PropertyRef& DiffuseColor() const { return diffuseColor_; }
    const PropertyRef& DiffuseFactor() const { return diffuseFactor_; }
    const PropertyRef& NormalMap() const { return normalMap_; }
    const PropertyRef& Bump() const { return bump_; }
    const PropertyRef& BumpFactor() const { return bumpFactor_; }
    const PropertyRef& TransparentColor() const { return transparentColor_; }
    const PropertyRef& TransparencyFactor() const { return transparencyFactor_; }
    const PropertyRef& DisplacementColor() const { return displacementColor_; }
    const PropertyRef& DisplacementFactor() const { return displacementFactor_; }
    const PropertyRef& VectorDisplacementColor() const { return vectorDisplacementColor_; }
    const PropertyRef& VectorDisplacementFactor() const { return vectorDisplacementFactor_; }

    // Only for allocators.
    FbxSurfaceLambert(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstObject) override;
    // The material's and the Lambert properties, leaving the shading model for the class to
    // write: a Phong writes its own, and "Lambert" before it would only be written over.
    void BuildLambertProperties(bool firstObject);

private:
    PropertyRef emissiveColor_;
    PropertyRef emissiveFactor_;
    PropertyRef ambientColor_;
    PropertyRef ambientFactor_;
    PropertyRef diffuseColor_;
    PropertyRef diffuseFactor_;
    PropertyRef normalMap_;
    PropertyRef bump_;
    PropertyRef bumpFactor_;
    PropertyRef transparentColor_;
    PropertyRef transparencyFactor_;
    PropertyRef displacementColor_;
    PropertyRef displacementFactor_;
    PropertyRef vectorDisplacementColor_;
    PropertyRef vectorDisplacementFactor_;
};

} // namespace kit
