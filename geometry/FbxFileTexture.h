// A texture whose image comes from a file: the texture settings plus the material-use and
// mip-map flags and three plain texts, the absolute file name, the relative file name and the
// name of the media (video) object it shows. File names are data: they are kept exactly as
// given, neither is derived from the other, and only the converter turns them into paths.
// A name stored here goes on to the first video linked as a source of the texture, which
// passes it on to its own first texture, and so on until a partner already has it.
#pragma once

#include "foundation/KitString.h"
#include "geometry/FbxTexture.h"
#include "objects/ObjectClass.h"

namespace kit
{

class FbxVideo;

class FbxFileTexture : public ObjectClass<FbxFileTexture, FbxTexture>
{
public:
    // The texture part, then the three texts, from a file texture of the same class.
    FbxObject* CopyFrom(const FbxObject& other) override;

    // A null or empty name is refused (false) and changes nothing.
    bool StoreFileName(const char* name);
    bool StoreRelativeFileName(const char* name);
    // "" when never set.
    const char* FileName() const { return fileName_.ConstChars(); }
    const char* RelativeFileName() const { return relativeFileName_.ConstChars(); }
    void StoreMediaName(const char* name) { mediaName_ = name; }
    const char* MediaName() const { return mediaName_.ConstChars(); }
    // Use 0 sets "UseMaterial"; any other value clears it. MaterialUse reads it back that way.
    void StoreMaterialUse(int use);
    int MaterialUse() const;

    // FbxTexture::SameAs, and equal "UseMaterial", absolute file names (exact bytes) and media
    // names; relative names and "UseMipMap" are not compared.
    bool SameAs(const FbxFileTexture& other) const;

    // Only for allocators.
    FbxFileTexture(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstObject) override;

private:
    friend class FbxVideo;
    enum class NameKind
    {
        Absolute,
        Relative,
    };
    // Passes a name just stored on the texture along its chain of first partners: each video
    // that differs takes it and hands it to its first file texture. The chain is walked in a
    // loop, since a file decides how long it is.
    static void PassNameAlong(FbxFileTexture* texture, NameKind kind, const char* name);
    void AssignFileName(NameKind kind, const char* name);
    FbxVideo* FirstVideo() const;

    PropertyRef useMaterial_;
    PropertyRef useMipMap_;
    KitString fileName_;
    KitString relativeFileName_;
    KitString mediaName_;
};

} // namespace kit
