// A document of reusable objects and sub-libraries that can translate texts through a
// localizer of its own. Every manager holds three: "Fbx Libraries" and, inside it, the system
// and the user library. Its settings ("SystemLibrary", "LocalizationPrefix") are properties of
// its information object, so a library without one answers false or "" and ignores setters.
#pragma once

#include "objects/FbxDocument.h"
#include "objects/ObjectClass.h"
#include "objects/ObjectFilter.h"

namespace kit
{

class Localizer;

class FbxLibrary : public ObjectClass<FbxLibrary, FbxDocument>
{
public:
    // The library's own translation when its localizer holds the text, else the manager's
    // (the default, or the text itself, without a manager).
    const char* TranslateText(const char* text, const char* defaultText) override;

    bool IsSystemLibrary() const;
    bool SetSystemLibrary(bool value);
    // "FBXASSET" unless a non-empty prefix is set; "" without an information object.
    KitString LocalizationPrefix() const;
    void SetLocalizationPrefix(const char* prefix);
    // Made on the first call and registered with the manager; it reads its language files from
    // the folder of the prefix's files, found through the manager's external references.
    Localizer* LibraryLocalizer();
    KitString LocalizationFolder(const char* prefix) const;

    // The first destination library, or null.
    FbxLibrary* ParentLibrary() const;
    bool AddSubLibrary(FbxObject* library);
    bool RemoveSubLibrary(FbxObject* library);
    int SubLibraryCount() const;
    FbxLibrary* SubLibraryAt(int index) const;

    // --- Assets: lights, surface materials and textures held as sources ---
    // False, linking nothing, for an object of another kind.
    bool AddAsset(FbxObject* object);
    bool RemoveAsset(FbxObject* object);
    int AssetCount() const;
    // The index-th asset among the sources, in source order; null outside.
    FbxObject* AssetAt(int index) const;
    // What an asset drags along when copied: every object but binding tables and
    // implementations.
    static ObjectFilter DependencyFilter();
    // What a container hands over on import: every object but global settings and plain
    // collections (exact classes: documents and libraries pass).
    static ObjectFilter ImportFilter();
    // Clones the object and everything it depends on into the container, with the links among
    // them; returns the object's clone, null when it could not be cloned.
    FbxObject* CloneAssetInto(FbxObject* object, FbxObject* container);
    // Moves the container's importable sources and their dependencies into the library; true
    // when the container has no importable source left.
    bool ImportAssets(FbxObject* container);

    // Only for allocators.
    FbxLibrary(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    void InitProperties(FbxObject* source) override;

protected:
    void TearDown(bool recursive) override;

private:
    Localizer* localizer_ = nullptr;
};

} // namespace kit
