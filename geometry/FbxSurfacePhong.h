// The Phong material: a Lambert material with specular colour and factor, shininess exponent
// (20 by default) and reflection colour and factor, all animatable class properties. Its
// shading model reads "Phong"; readers also make "Blinn" materials of this class.
#pragma once

#include "geometry/FbxSurfaceLambert.h"
#include "objects/ObjectClass.h"

namespace kit
{

class FbxSurfacePhong : public ObjectClass<FbxSurfacePhong, FbxSurfaceLambert>
{
public:
    // Writes "Phong" into "ShadingModel" (compare-first).
    void RestoreShadingModel() { WriteShadingModel("Phong"); }

    const PropertyRef& SpecularColor() const { return specularColor_; }
    const PropertyRef& SpecularFactor() const { return specularFactor_; }
    const PropertyRef& ShininessExponent() const { return shininessExponent_; }
    const PropertyRef& ReflectionColor() const { return reflectionColor_; }
    const PropertyRef& ReflectionFactor() const { return reflectionFactor_; }

    // Only for allocators.
    FbxSurfacePhong(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstObject) override;

private:
    PropertyRef specularColor_;
    PropertyRef specularFactor_;
    PropertyRef shininessExponent_;
    PropertyRef reflectionColor_;
    PropertyRef reflectionFactor_;
};

} // namespace kit
