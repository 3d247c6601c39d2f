#include "converter/TextureManager.h"

#include "converter/FbxImporterException.h"
#include "converter/LightTextures.h"
#include "converter/RunDirectories.h"
#include "converter/SystemReason.h"
#include "engine/File.h"
#include "engine/PathUtils.h"
#include "engine/ProcessUtils.h"
#include "geometry/FbxFileTexture.h"
#include "objects/FbxDocument.h"
#include "objects/FbxDocumentInfo.h"
#include "scene/FbxLight.h"

#include <cerrno>

using namespace Urho3D;
using kit::FbxFileTexture;
using kit::FbxLight;

namespace
{

// The name of the copy: the path's last name, unless that names no file.
String CopyName(const String& path)
{
    const String name = GetFileNameAndExtension(path);
    return name == "." || name == ".." ? String() : name;
}

} // namespace

String ResolveTexturePath(const FbxFileTexture& texture)
{
    const String name = GetInternalPath(texture.RelativeFileName());
    if (IsAbsolutePath(name))
        return name;
    const auto* document = static_cast<const kit::FbxDocument*>(texture.OwnerScene());
    const kit::FbxDocumentInfo* info = document ? document->InfoObject() : nullptr;
    if (!info)
        return String();
    const String source = info->sourceDocumentUrl.ValueAsString().ConstChars();
    return source.empty() ? String() : GetPath(source) + name;
}

TextureManager::TextureManager(Context* context, const String& sceneDirectory,
                               const String& relativeResourceDirectory)
    : context_(context), sceneDirectory_(sceneDirectory),
      subdirectory_(relativeResourceDirectory + "/Textures"),
      shownDirectory_(JoinPath(sceneDirectory, ""))
{
}

SharedPtr<Texture2D> TextureManager::GetTexture(const FbxFileTexture* texture)
{
    if (!texture)
        return nullptr;
    const String path = ResolveTexturePath(*texture);
    const String fileName = CopyName(path);
    // A folder, a device or a pipe named as an image is as good as missing (copying a device
    // would never end), and so is any file the engine could not load as an image.
    ImageSource source;
    String reason;
    if (!fileName.empty() && IsImageFileName(fileName) && ImageSource::Find(path, source, reason))
    {
        // One file is one copy, however the texture names it.
        const auto [found, added] = bySource_.emplace(source.Identity(), textures_.size());
        if (!added)
            return textures_[found->second].texture;
        return AddTexture(fileName, {nullptr, nullptr, nullptr, path, source});
    }
    PrintLine("Can't find texture: '" +
              (path.empty() ? String(texture->RelativeFileName()) : path) + "'" +
              (reason.empty() ? String() : ": " + reason));
    return nullptr;
}

SharedPtr<Texture2D> TextureManager::GetRampTexture(const String& name, const FbxLight* light)
{
    if (!light)
        return nullptr;
    SharedPtr<Image> image(new Image(context_));
    FillRampImage(*image, *light);
    return AddGeneratedTexture(SanitizeName(name) + "_Ramp.png", image, "clamp");
}

SharedPtr<Texture2D> TextureManager::GetShapeTexture(const String& name, const FbxLight* light)
{
    if (!light)
        return nullptr;
    SharedPtr<Image> image(new Image(context_));
    FillShapeImage(*image, *light);
    return AddGeneratedTexture(SanitizeName(name) + "_Shape.png", image, "border");
}

SharedPtr<Texture2D> TextureManager::AddTexture(const String& fileName, TextureEntry entry)
{
    entry.texture = new Texture2D(context_);
    // Each texture holds the name of the parameter file the engine reads beside it as well:
    // a light's parameter file neither overwrites a copied image nor applies to one.
    entry.texture->SetName(names_.MakeUnique(JoinPath(subdirectory_, fileName), ".xml"));
    textures_.push_back(std::move(entry));
    return textures_.back().texture;
}

// Generated images are clamped to a black border in u, and in v as the mode says; they have
// no mip levels.
SharedPtr<Texture2D> TextureManager::AddGeneratedTexture(const String& fileName,
                                                         SharedPtr<Image> image, const char* vMode)
{
    SharedPtr<XMLFile> parameters(new XMLFile(context_));
    XMLElement root = parameters->CreateRoot("texture");
    XMLElement u = root.CreateChild("address");
    u.SetAttribute("coord", "u");
    u.SetAttribute("mode", "border");
    XMLElement v = root.CreateChild("address");
    v.SetAttribute("coord", "v");
    v.SetAttribute("mode", vMode);
    root.CreateChild("mipmap").SetBool("enabled", false);
    root.CreateChild("border").SetColor("color", Color::BLACK);
    return AddTexture(fileName, {nullptr, image, parameters, String(), ImageSource()});
}

void TextureManager::SaveTextures()
{
    if (textures_.empty())
        return;
    MakeDirectoriesBelow(sceneDirectory_, subdirectory_);
    for (const TextureEntry& entry : textures_)
        SaveTexture(entry);
}

void TextureManager::SaveTexture(const TextureEntry& entry) const
{
    const String& name = entry.texture->GetName();
    const String destination = JoinPath(sceneDirectory_, name);
    if (!entry.image)
    {
        String reason;
        if (!entry.source.CopyTo(context_, destination, reason))
            throw FbxImporterException("Failed to copy image file " + entry.sourcePath + " to " +
                                       shownDirectory_ + name + ": " + reason);
        return;
    }
    // The writer says only that it failed; the system's last error says why.
    errno = 0;
    if (!entry.image->SavePNG(destination))
        throw FbxImporterException(
            WithSystemReason("Failed to save png file " + shownDirectory_ + name, errno));
    File file(context_);
    if (!file.Open(ReplaceExtension(destination, ".xml"), FILE_WRITE) ||
        !entry.parameters->Save(file) || !file.Close())
        throw FbxImporterException(WithSystemReason(
            "Failed to write xml desc " + ReplaceExtension(shownDirectory_ + name, ".xml"),
            file.GetError()));
}
