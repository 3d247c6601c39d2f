#pragma once
// Makes the engine materials that static models show: one per FBX surface material and
// mirrored flag (a mirrored node culls the other faces). Colours, factors and textures come
// from the Lambert and Phong properties, found by name whatever the material's shading model;
// a colour is written times its factor, a textured one as white times it. The technique is
// chosen by name from what was found and looked up among the engine's technique files. Each
// material is named after its FBX material below the resource directory's "Materials" and
// written there at the end of the run. Textures come from the texture manager.

#include "converter/ResourceNames.h"
#include "converter/TextureManager.h"
#include "engine/Material.h"

#include <unordered_map>

namespace kit
{
class FbxSurfaceMaterial;
}

// What decides a material's technique.
struct TechniqueChoice
{
    bool diffuseMap = false;
    // Lit by itself: no light-dependent part appears in the name.
    bool unlit = false;
    bool normalMap = false;
    bool specularMap = false;
    bool emissiveMap = false;
    bool environmentMap = false;
    // An opacity map that is not the diffuse map.
    bool ownOpacityMap = false;
    // Alpha below 1 or any opacity map.
    bool transparent = false;
};

// The technique's name: Diff, or NoTexture without a diffuse map; then Unlit, or a part for
// each map present in this order: normal, specular (its first four letters), emissive and
// environment cube (EnvCube); then Opacity, then Alpha. Its file is "Techniques/" + name +
// ".xml" among the engine's resource directories.
Urho3D::String TechniqueName(const TechniqueChoice& choice);

// The engine's specular power for an FBX shininess exponent (0 below 1e-6); a fitted curve,
// evaluated in single precision.
float SpecularPower(float exponent);

class MaterialManager : public Urho3D::RefCounted
{
public:
    MaterialManager(Urho3D::Context* context, const Urho3D::String& sceneDirectory,
                    const Urho3D::String& relativeResourceDirectory,
                    TextureManager* textureManager);

    // The material made for the pair, made now when there is none; null for no material.
    // Throws FbxImporterException "Unknown technique " + name when no technique file of the
    // chosen name exists.
    Urho3D::SharedPtr<Urho3D::Material> GetMaterial(const kit::FbxSurfaceMaterial* material,
                                                    bool mirrored);

    // Messages name a written file as this followed by its resource name (the scene directory
    // as the user named it, while the files are written elsewhere until the run ends); by
    // default the scene directory and "/".
    void SetShownDirectory(const Urho3D::String& prefix) { shownDirectory_ = prefix; }

    // Writes every material, in creation order; nothing (not even the directory) without
    // one. Throws FbxImporterException "Failed to write material <file>: <reason>".
    void SaveMaterials();

private:
    Urho3D::SharedPtr<Urho3D::Material> CreateMaterial(const kit::FbxSurfaceMaterial& source,
                                                       bool mirrored);

    Urho3D::SharedPtr<Urho3D::Context> context_;
    Urho3D::String sceneDirectory_;
    Urho3D::String subdirectory_;
    Urho3D::String shownDirectory_;
    Urho3D::SharedPtr<TextureManager> textureManager_;
    // In creation order.
    Urho3D::Vector<Urho3D::SharedPtr<Urho3D::Material>> materials_;
    struct SourceHash
    {
        std::size_t operator()(const std::pair<const kit::FbxSurfaceMaterial*, bool>& key) const
        {
            return std::hash<const void*>()(key.first) ^ std::size_t(key.second);
        }
    };
    std::unordered_map<std::pair<const kit::FbxSurfaceMaterial*, bool>, std::size_t, SourceHash>
        bySource_;
    ResourceNameSet names_;
};
