// The "Material" records that 6.x and 7.x files write alike: the class comes from the shading
// model (the subtype, else the "ShadingModel" record), and materials written before version 102
// get their colours moved from the old property names to the current ones (the old properties
// stay).
#pragma once

#include <functional>

namespace kit
{

class FbxObjectManager;
class FbxSurfaceMaterial;
class FieldFile;
class PropertyTemplateMap;

namespace MaterialRecords
{
struct Creation
{
    FbxObjectManager* manager;
    const PropertyTemplateMap* templates;
    // 7.x: a shading model that names a registered class makes an object of that class.
    bool classByModelName;
};

// Reads the material's property block at the cursor.
using PropertiesReader = std::function<void(FbxSurfaceMaterial& material)>;

// The material of the record at the cursor: the referenced one's clone, else a material of the
// class a registered definition or the shading model names ("Phong" and "Blinn" Phong,
// "Lambert" Lambert, in any case; any other model a plain material keeping the model's text),
// with "MultiLayer", its block and the old names moved. Null when none can be made.
FbxSurfaceMaterial* ReadMaterial(FieldFile& file, const Creation& creation, const char* name,
                                 const char* subType, FbxSurfaceMaterial* referenced,
                                 const PropertiesReader& readProperties);
} // namespace MaterialRecords

} // namespace kit
