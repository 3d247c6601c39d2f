/*
 * Builds the base material's two class properties and lets derived classes overwrite the
 * shading-model text.
 */
#include "geometry/FbxSurfaceMaterial.h"

#include "objects/ObjectCast.h"
#include "scene/ClassProperty.h"

namespace kit
{

void FbxSurfaceMaterial::BuildClassProperties(bool firstObject)
{
    // The object's own properties come first; then "ShadingModel" defaults to "Unknown" and
    // "MultiLayer" to false.
    FbxObject::BuildClassProperties(firstObject);
    using D = StandardDataType;
    using V = ClassDefault;
    static const ClassPropertyRow<FbxSurfaceMaterial> rows[] = {
        {&FbxSurfaceMaterial::shadingModel_, {kShadingModel, D::KString, V::Text("Unknown")}},
        {&FbxSurfaceMaterial::multiLayer_, {kMultiLayer, D::Bool, V::Bool(false)}},
    };
    BuildClassPropertyTable(*this, rows, firstObject);
}

void FbxSurfaceMaterial::WriteShadingModel(const char* model)
{
    const KitString text(model);
    shadingModel_.WriteTyped(&text, TypeCode::String, true);
}

FbxSurfaceMaterial* CastToSurfaceMaterial(FbxObject* object)
{
    return ObjectCast<FbxSurfaceMaterial>(object);
}

} // namespace kit
