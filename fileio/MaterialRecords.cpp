#include "fileio/MaterialRecords.h"

#include "fileio/FieldFile.h"
#include "fileio/ReadObjectCreation.h"
#include "geometry/FbxSurfacePhong.h"
#include "objects/FbxObjectManager.h"

#include <strings.h>

namespace kit
{

namespace
{

// The version from which materials carry only the current property names.
constexpr int kCurrentNamesVersion = 102;

// A class registered under this name, when there is one, makes every material of a file.
constexpr const char* kMaterialDefinitionClass = "ADSKSurfaceMaterialDefinition";

bool SameText(const char* a, const char* b)
{
    return ::strcasecmp(a, b) == 0;
}

// Copies an old colour to its current name and sets the current factor to 1.
void MoveColour(FbxObject& material, const char* oldName, const char* colourName,
                const char* factorName)
{
    PropertyRef old = material.LookupProperty(oldName, true);
    if (!old.Exists())
        return;
    material.LookupProperty(colourName, true).AssignAsDouble3(old.ValueAsDouble3());
    material.LookupProperty(factorName, true).AssignAsDouble(1.0);
}

void MoveNumber(FbxObject& material, const char* oldName, const char* newName, bool inverted)
{
    PropertyRef old = material.LookupProperty(oldName, true);
    if (!old.Exists())
        return;
    double value = old.ValueAsDouble();
    material.LookupProperty(newName, true).AssignAsDouble(inverted ? 1.0 - value : value);
}

void MoveOldProperties(FbxSurfaceMaterial& material)
{
    if (!material.RuntimeClassIsA(FbxSurfaceLambert::ClassId))
        return;
    using M = FbxSurfaceMaterial;
    MoveColour(material, "Emissive", M::kEmissive, M::kEmissiveFactor);
    MoveColour(material, "Ambient", M::kAmbient, M::kAmbientFactor);
    MoveColour(material, "Diffuse", M::kDiffuse, M::kDiffuseFactor);
    MoveNumber(material, "Opacity", M::kTransparencyFactor, true);
    if (!material.RuntimeClassIsA(FbxSurfacePhong::ClassId))
        return;
    MoveColour(material, "Specular", M::kSpecular, M::kSpecularFactor);
    MoveNumber(material, "Shininess", M::kShininess, false);
    MoveNumber(material, "Reflectivity", M::kReflectionFactor, false);
}

// The referenced material's clone, else the class a definition or the shading model names;
// the class's template applied. Null when no material can be made.
FbxSurfaceMaterial* CreateMaterial(const MaterialRecords::Creation& creation, const char* name,
                                   const char* shadingModel, FbxSurfaceMaterial* referenced)
{
    FbxObjectManager* manager = creation.manager;
    const PropertyTemplateMap* templates = creation.templates;
    if (referenced)
        return CreateObjectForRead<FbxSurfaceMaterial>(manager, name, referenced, templates);
    if (!manager->FindClassByName(kMaterialDefinitionClass).IsNull())
        return CreateObjectForRead<FbxSurfaceMaterial>(manager, name, nullptr, templates,
                                                       kMaterialDefinitionClass);
    if (SameText(shadingModel, "Phong") || SameText(shadingModel, "Blinn"))
        return CreateObjectForRead<FbxSurfacePhong>(manager, name, nullptr, templates);
    if (SameText(shadingModel, "Lambert"))
        return CreateObjectForRead<FbxSurfaceLambert>(manager, name, nullptr, templates);
    if (creation.classByModelName && !manager->FindClassByName(shadingModel).IsNull())
        return CreateObjectForRead<FbxSurfaceMaterial>(manager, name, nullptr, templates,
                                                       shadingModel);
    FbxSurfaceMaterial* material =
        CreateObjectForRead<FbxSurfaceMaterial>(manager, name, nullptr, templates);
    // The model's own text: a class of its own may come with a later plug-in, and the
    // converter tells unknown models apart by it.
    if (material)
        material->ShadingModel().AssignAsString(shadingModel);
    return material;
}

} // namespace

FbxSurfaceMaterial* MaterialRecords::ReadMaterial(FieldFile& file, const Creation& creation,
                                                  const char* name, const char* subType,
                                                  FbxSurfaceMaterial* referenced,
                                                  const PropertiesReader& readProperties)
{
    int32_t version = file.IntOf("Version", 100);
    KitString shadingModel = subType && *subType
                                 ? KitString(subType)
                                 : KitString(file.StringOf("ShadingModel", "Phong"));
    FbxSurfaceMaterial* material = CreateMaterial(creation, name, shadingModel, referenced);
    if (!material)
        return nullptr;
    material->MultiLayer().AssignAsBool(file.IntOf("MultiLayer", 0) != 0);
    readProperties(*material);
    if (version < kCurrentNamesVersion)
        MoveOldProperties(*material);
    return material;
}

} // namespace kit
