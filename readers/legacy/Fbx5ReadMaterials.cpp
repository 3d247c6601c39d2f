// File textures, materials and videos of 5.x files. In 5.8 and later files they are objects of
// "Objects" with a property block; before, textures and materials stand inside a geometry (the
// record selected, its value the name, its children the settings) and videos come from the
// "Media" block.
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FieldFile.h"
#include "fileio/TextureRecords.h"
#include "foundation/DoubleTuples.h"
#include "foundation/KitFileUtil.h"
#include "foundation/KitPath.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxSurfacePhong.h"
#include "geometry/FbxVideo.h"
#include "readers/legacy/NamedCodes.h"

#include <algorithm>

namespace kit
{

namespace
{

// Both helpers look the property up by name with the flag set to true, then write the value.
void AssignDouble3(FbxObject& object, const char* name, const double3& value)
{
    object.LookupProperty(name, true).AssignAsDouble3(value);
}

void AssignDouble(FbxObject& object, const char* name, double value)
{
    object.LookupProperty(name, true).AssignAsDouble(value);
}

// "ShadingModel", lower-cased ("phong" by default).
void ReadShadingModel(FieldFile& file, FbxObject& material)
{
    // The model is lower-cased, so "Phong" and "PHONG" are both stored as "phong".
    KitString model = KitString(file.StringOf("ShadingModel", "phong")).ToLowerCopy();
    material.LookupProperty("ShadingModel", true).AssignAsString(model);
}

} // namespace

// In the new layout the texture is read from its file-name, media and property records, then its
// placement with the swapped flag. In the old layout the name comes from the record's value and
// the settings from its children. Always returns true.
bool Fbx5Reader::ReadTexture(FbxFileTexture& texture)
{
    FieldFile& file = *file_;
    if (!IsOldLayout())
    {
        TextureRecords::ReadFileNames(file, texture, nullptr);
        TextureRecords::ReadMediaName(file, texture);
        ReadProperties(&texture);
        // The vectors are written swapped and the cropping from the last side on.
        TextureRecords::ReadPlacement(file, texture, true);
        return true;
    }
    texture.AssignName(StripNamePrefix(file.NextString()).ConstChars());
    if (!file.EnterChildren())
        return true;
    TextureRecords::ReadMediaName(file, texture);
    if (file.SelectField("Translation"))
    {
        // The first value is read into a local so that u is read before v, because argument
        // evaluation order is unspecified. Translation gets z = 0 and scaling (below) z = 1.
        const double u = file.NextDouble();
        texture.LookupProperty("Translation", true).AssignAsDouble3(double3{{u, file.NextDouble(), 0.0}});
        file.ReleaseField();
    }
    if (file.SelectField("Rotation"))
    {
        double3 rotation;
        file.NextDouble3(rotation.v);
        texture.LookupProperty("Rotation", true).AssignAsDouble3(rotation);
        file.ReleaseField();
    }
    if (file.SelectField("Scaling"))
    {
        const double u = file.NextDouble();
        texture.LookupProperty("Scaling", true).AssignAsDouble3(double3{{u, file.NextDouble(), 1.0}});
        file.ReleaseField();
    }
    if (file.SelectField("TextureAlpha"))
    {
        // The alpha is clamped to [0, 1], so 1.4 is stored as 1.0 and -0.2 as 0.0.
        texture.StoreAlpha(std::clamp(file.NextDouble(), 0.0, 1.0));
        file.ReleaseField();
    }
    TextureRecords::ReadPlacement(file, texture, true);
    // The mapping type, planar axis and texture use are stored in the files as names, and these
    // tables turn them into codes.
    static constexpr NamedCode kMappingTypes[] = {
        {"None", 0}, {"Planar", 1}, {"Spherical", 2}, {"Cylindrical", 3},
        {"Box", 4},  {"Face", 5},   {"UV", 6},        {"Environment", 7}};
    static constexpr NamedCode kPlanarAxes[] = {{"X", 0}, {"Y", 1}, {"Z", 2}};
    static constexpr NamedCode kUses[] = {{"Standard", 0},
                                          {"ShadowMap", 1},
                                          {"LightMap", 2},
                                          {"SphericalReflexionMap", 3},
                                          {"SphereReflexionMap", 4},
                                          {"BumpNormalMap", 5}};
    texture.StoreMappingType(CodeOfName(kMappingTypes, file.StringOf("Texture_Mapping_Type", "")));
    texture.StorePlanarAxis(
        CodeOfName(kPlanarAxes, file.StringOf("Texture_Planar_Mapping_Normal", "")));
    texture.StoreUVSwap(file.IntOf("SwapUV", 0) != 0);
    texture.StoreMaterialUse(file.IntOf("MaterialMode", 0));
    texture.StoreTextureUse(CodeOfName(kUses, file.StringOf("TextureUse", "")));
    const int wrapV = file.IntOf("WrapV", 0);
    texture.StoreWrapModes(file.IntOf("WrapU", 0), wrapV);
    texture.StoreBlendMode(file.IntOf("BlendMode", 0));
    file.LeaveChildren();
    return true;
}

// A new-layout material reads its version, shading model, "MultiLayer" flag and property block. An
// old-layout material takes its name from the record's value and its settings from the record's
// children. Always returns true.
bool Fbx5Reader::ReadMaterial(FbxSurfacePhong& material)
{
    FieldFile& file = *file_;
    if (!IsOldLayout())
    {
        file.IntOf("Version", 100);
        ReadShadingModel(file, material);
        material.LookupProperty("MultiLayer", true).AssignAsBool(file.IntOf("MultiLayer", 0) != 0);
        ReadProperties(&material);
        return true;
    }
    material.AssignName(StripNamePrefix(file.NextString()).ConstChars());
    if (!file.EnterChildren())
        return true;
    ReadShadingModel(file, material);
    static const struct
    {
        const char* record;
        const char* colour;
        const char* factor;
    } kColours[] = {{"Ambient", "AmbientColor", "AmbientFactor"},
                    {"Diffuse", "DiffuseColor", "DiffuseFactor"},
                    {"Specular", "SpecularColor", "SpecularFactor"},
                    {"Emissive", "EmissiveColor", "EmissiveFactor"}};
    // Each colour record present sets its colour and a factor of 1.0. A colour whose record is
    // missing is left untouched.
    for (const auto& colour : kColours)
        if (file.SelectField(colour.record))
        {
            double3 value;
            file.NextDouble3(value.v);
            AssignDouble3(material, colour.colour, value);
            AssignDouble(material, colour.factor, 1.0);
            file.ReleaseField();
        }
    if (file.SelectField("Shininess"))
    {
        // Sections before version 3000 give the shininess on another scale.
        constexpr int32_t kFirstExponentVersion = 3000;
        double shininess = file.NextDouble();
        // In a section of version 2000, a shininess of 128 is stored as an exponent of 100.
        if (file.CurrentSectionVersion() < kFirstExponentVersion)
            shininess /= 1.28;
        AssignDouble(material, "ShininessExponent", shininess);
        file.ReleaseField();
    }
    if (file.SelectField("Reflectivity"))
    {
        AssignDouble(material, "ReflectionFactor", file.NextDouble());
        // Reflectivity supplies only the factor; the reflection colour is set to white.
        AssignDouble3(material, "ReflectionColor", double3{{1, 1, 1}});
        file.ReleaseField();
    }
    if (file.SelectField("Alpha"))
    {
        AssignDouble3(material, "TransparentColor", double3{{1, 1, 1}});
        // The file gives opacity, so an "Alpha" of 0.25 becomes a transparency factor of 0.75 over
        // a white transparent colour.
        AssignDouble(material, "TransparencyFactor", 1.0 - file.NextDouble());
        file.ReleaseField();
    }
    file.LeaveChildren();
    return true;
}

// The old layout reads nothing here and returns true. Otherwise it returns whether the video has a
// file name once any embedded content is extracted.
bool Fbx5Reader::ReadVideo(FbxVideo& video)
{
    FieldFile& file = *file_;
    if (IsOldLayout())
        return true;
    ReadProperties(&video);
    video.StoreUseMipMap(file.IntOf("UseMipMap", 0) != 0);
    // Only versions above 100 carry the original format flag and the original file name.
    if (file.IntOf("Version", 0) > 100)
    {
        video.StoreOriginalFormatFlag(file.IntOf("OriginalFormat", 0) != 0);
        video.StoreOriginalFileName(file.StringOf("OriginalFilename", ""));
        video.MarkOriginalFileName();
    }
    // The name is copied after the property block is read, so extraction can rewrite both names
    // before they are stored back.
    KitString fileName = video.FileName();
    KitString relativeName(file.StringOf("RelativeFilename", ""));
    const bool extract = OptionBool("Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData", true);
    if (extract && file.SelectField("Content"))
    {
        // Written only inside the media folder and never over a file; on failure the names
        // stay as read.
        file.ExtractEmbeddedMedia(fileName, relativeName, "", nullptr);
        file.ReleaseField();
    }
    video.StoreFileName(fileName.ConstChars());
    video.StoreRelativeFileName(relativeName.ConstChars());
    // The result is taken before the fallback below. A name found only by that fallback does not
    // change the return value.
    const bool named = !video.FileName().IsEmptyText();
    // When the stored file is missing, the relative name joined to the file's folder is tried. It
    // replaces the file name only if that path exists.
    if (extract && !KitFileUtil::PathExists(video.FileName().ConstChars()) &&
        !relativeName.IsEmptyText())
    {
        KitString beside = KitPath::Normalize(file.JoinFileFolder(relativeName.ConstChars()));
        if (KitFileUtil::PathExists(beside.ConstChars()))
            video.StoreFileName(beside.ConstChars());
    }
    return named;
}

} // namespace kit
