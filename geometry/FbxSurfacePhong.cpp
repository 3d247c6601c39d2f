/*
 * Builds the Phong class properties in one pass: the Lambert ones first, then a static table
 * binding each member to its name, type, default and flags, then the shading model written last.
 */
#include "geometry/FbxSurfacePhong.h"

#include "objects/PropertyEntry.h"
#include "scene/ClassProperty.h"

namespace kit
{

void FbxSurfacePhong::BuildClassProperties(bool firstObject)
{
    BuildLambertProperties(firstObject);
    using P = FbxSurfacePhong;
    using D = StandardDataType;
    using V = ClassDefault;
    constexpr uint32_t animatable = PropertyFlags::Animatable;
    // Static, so the table is made once and shared by every object; firstObject is passed through
    // to the table builder.
    static const ClassPropertyRow<P> rows[] = {
        {&P::specularColor_, {kSpecular, D::Color, V::Vector(0.2, 0.2, 0.2), nullptr, animatable}},
        {&P::specularFactor_, {kSpecularFactor, D::Number, V::Number(1), nullptr, animatable}},
        {&P::shininessExponent_, {kShininess, D::Number, V::Number(20), nullptr, animatable}},
        {&P::reflectionColor_, {kReflection, D::Color, V::Vector(0, 0, 0), nullptr, animatable}},
        {&P::reflectionFactor_, {kReflectionFactor, D::Number, V::Number(1), nullptr, animatable}},
    };
    BuildClassPropertyTable(*this, rows, firstObject);
    // Comes after both builds so that "Phong" is the value the object ends with, whatever the
    // earlier steps wrote.
    RestoreShadingModel();
}

} // namespace kit
