/*
 * Builds the Lambert material's class properties on top of the surface material's, then writes its
 * shading-model name last.
 */
#include "geometry/FbxSurfaceLambert.h"

#include "objects/PropertyEntry.h"
#include "scene/ClassProperty.h"

namespace kit
{

void FbxSurfaceLambert::BuildClassProperties(bool firstObject)
{
    BuildLambertProperties(firstObject);
    RestoreShadingModel();
}

void FbxSurfaceLambert::BuildLambertProperties(bool firstObject)
{
    // The qualified call builds the base properties, "ShadingModel" and "MultiLayer", ahead of the
    // Lambert ones without going back through this class's override.
    FbxSurfaceMaterial::BuildClassProperties(firstObject);
    using L = FbxSurfaceLambert;
    using D = StandardDataType;
    using V = ClassDefault;
    constexpr uint32_t animatable = PropertyFlags::Animatable;
    // Creation order is the order files and walks see: "Bump" comes before "NormalMap".
    static const ClassPropertyRow<L> rows[] = {
        {&L::emissiveColor_, {kEmissive, D::Color, V::Vector(0, 0, 0), nullptr, animatable}},
        {&L::emissiveFactor_, {kEmissiveFactor, D::Number, V::Number(1), nullptr, animatable}},
        {&L::ambientColor_, {kAmbient, D::Color, V::Vector(0.2, 0.2, 0.2), nullptr, animatable}},
        {&L::ambientFactor_, {kAmbientFactor, D::Number, V::Number(1), nullptr, animatable}},
        {&L::diffuseColor_, {kDiffuse, D::Color, V::Vector(0.8, 0.8, 0.8), nullptr, animatable}},
        {&L::diffuseFactor_, {kDiffuseFactor, D::Number, V::Number(1), nullptr, animatable}},
        {&L::bump_, {kBump, D::Vector, V::Vector(0, 0, 0)}},
        {&L::normalMap_, {kNormalMap, D::Vector, V::Vector(0, 0, 0)}},
        {&L::bumpFactor_, {kBumpFactor, D::Number, V::Number(1)}},
        {&L::transparentColor_,
         {kTransparentColor, D::Color, V::Vector(0, 0, 0), nullptr, animatable}},
        {&L::transparencyFactor_,
         {kTransparencyFactor, D::Number, V::Number(0), nullptr, animatable}},
        {&L::displacementColor_, {kDisplacementColor, D::Color, V::Vector(0, 0, 0)}},
        {&L::displacementFactor_, {kDisplacementFactor, D::Number, V::Number(1)}},
        {&L::vectorDisplacementColor_, {kVectorDisplacementColor, D::Color, V::Vector(0, 0, 0)}},
        {&L::vectorDisplacementFactor_, {kVectorDisplacementFactor, D::Number, V::Number(1)}},
    };
    // Each row ties one member to its property name, data type, default and flags; the table is a
    // static local, built once, and the rows are handed over in their listed order.
    BuildClassPropertyTable(*this, rows, firstObject);
}

} // namespace kit
