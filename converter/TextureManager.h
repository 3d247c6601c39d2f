#pragma once
// The textures that materials and lights refer to. A file texture names an image file: the
// manager finds it (relative names under the input file's folder), names it after the file
// below the resource directory's "Textures" and copies it there when saving; one file (by its
// identity on disk, whatever path names it) is one texture however often it is used. Only
// image files that ImageSource allows are copied (by the name the input uses and with every
// link resolved, an image format the engine loads; none from /proc, /sys or /dev; at most
// kMaxImageFileBytes; checked again on the very file the copy reads): a texture name in a file
// must not make the output carry other files along. A light gets generated textures, its own
// every time: the ramp over its range and, for a spot, the cone's shape, saved as PNG images,
// each with a parameter file of the same name. Copies and generated files share one set of
// names, every texture holding its parameter file's name too. A texture that cannot be found
// is reported on standard output and left out; the run goes on.

#include "converter/ImageSource.h"
#include "converter/ResourceNames.h"
#include "engine/Context.h"
#include "engine/Image.h"
#include "engine/Texture2D.h"
#include "engine/XMLFile.h"

#include <unordered_map>

namespace kit
{
class FbxFileTexture;
class FbxLight;
} // namespace kit

// The path of the texture's file: its relative file name ("\" or "/" between folders) when
// absolute, else under the folder of the input file its scene was read from. Empty when there
// is no such folder (a texture in no scene, or a scene read from nowhere).
Urho3D::String ResolveTexturePath(const kit::FbxFileTexture& texture);

class TextureManager : public Urho3D::RefCounted
{
public:
    TextureManager(Urho3D::Context* context, const Urho3D::String& sceneDirectory,
                   const Urho3D::String& relativeResourceDirectory);

    // The texture of the file the texture names; null for none, and, after the line "Can't
    // find texture: '<path>'", for a file that is not there or may not be copied (followed by
    // ": " and the reason for a file too large).
    Urho3D::SharedPtr<Urho3D::Texture2D> GetTexture(const kit::FbxFileTexture* texture);
    // A new ramp (or spot shape) texture for the light, named after the node; null for no
    // light.
    Urho3D::SharedPtr<Urho3D::Texture2D> GetRampTexture(const Urho3D::String& name,
                                                        const kit::FbxLight* light);
    Urho3D::SharedPtr<Urho3D::Texture2D> GetShapeTexture(const Urho3D::String& name,
                                                         const kit::FbxLight* light);

    // Messages name a written file as this followed by its resource name (the scene directory
    // as the user named it, while the files are written elsewhere until the run ends); by
    // default the scene directory and "/".
    void SetShownDirectory(const Urho3D::String& prefix) { shownDirectory_ = prefix; }

    // Copies the files and writes the generated images with their parameter files, in
    // creation order; nothing (not even the directory) without textures. Throws
    // FbxImporterException "Failed to copy image file <source> to <file>", "Failed to save png
    // file <file>" or "Failed to write xml desc <file>", each followed by ": " and the reason.
    void SaveTextures();

private:
    struct TextureEntry
    {
        Urho3D::SharedPtr<Urho3D::Texture2D> texture;
        // Generated textures only.
        Urho3D::SharedPtr<Urho3D::Image> image;
        Urho3D::SharedPtr<Urho3D::XMLFile> parameters;
        // File textures only: the path the texture names, and its file.
        Urho3D::String sourcePath;
        ImageSource source;
    };

    Urho3D::SharedPtr<Urho3D::Texture2D> AddTexture(const Urho3D::String& fileName,
                                                    TextureEntry entry);
    Urho3D::SharedPtr<Urho3D::Texture2D> AddGeneratedTexture(const Urho3D::String& fileName,
                                                             Urho3D::SharedPtr<Urho3D::Image> image,
                                                             const char* vMode);
    void SaveTexture(const TextureEntry& entry) const;

    Urho3D::SharedPtr<Urho3D::Context> context_;
    Urho3D::String sceneDirectory_;
    Urho3D::String subdirectory_;
    Urho3D::String shownDirectory_;
    Urho3D::Vector<TextureEntry> textures_;
    // File textures by their source file.
    std::unordered_map<FileIdentity, std::size_t, FileIdentityHash> bySource_;
    ResourceNameSet names_;
};
