/*
 * Implements file-texture storage. Its two bool properties come from a static row table. Absolute
 * and relative file names are refused when null or empty. A stored name is pushed along the chain
 * of first video, then its first file texture, then that texture's first video, and so on. The
 * material-use number maps onto "UseMaterial" inverted, and SameAs extends the texture comparison
 * with the file-specific fields.
 */
#include "geometry/FbxFileTexture.h"

#include "geometry/FbxVideo.h"
#include "objects/ObjectCast.h"
#include "objects/ObjectFilter.h"
#include "scene/ClassProperty.h"

namespace kit
{

void FbxFileTexture::BuildClassProperties(bool firstObject)
{
    FbxTexture::BuildClassProperties(firstObject);
    using D = StandardDataType;
    using V = ClassDefault;
    static const ClassPropertyRow<FbxFileTexture> rows[] = {
        {&FbxFileTexture::useMaterial_, {"UseMaterial", D::Bool, V::Bool(false)}},
        {&FbxFileTexture::useMipMap_, {"UseMipMap", D::Bool, V::Bool(false)}},
    };
    BuildClassPropertyTable(*this, rows, firstObject);
}

FbxObject* FbxFileTexture::CopyFrom(const FbxObject& other)
{
    // A source of another class leaves this texture unchanged; the base texture part is copied
    // before the three texts.
    if (!IsSameClass(&other))
        return this;
    FbxTexture::CopyFrom(other);
    const auto& texture = static_cast<const FbxFileTexture&>(other);
    fileName_ = texture.fileName_;
    relativeFileName_ = texture.relativeFileName_;
    mediaName_ = texture.mediaName_;
    return this;
}

bool FbxFileTexture::StoreFileName(const char* name)
{
    if (!name || !*name)
        return false;
    AssignFileName(NameKind::Absolute, name);
    // The name is already stored on this texture, so the walk starts from its first video.
    PassNameAlong(this, NameKind::Absolute, name);
    return true;
}

bool FbxFileTexture::StoreRelativeFileName(const char* name)
{
    if (!name || !*name)
        return false;
    AssignFileName(NameKind::Relative, name);
    PassNameAlong(this, NameKind::Relative, name);
    return true;
}

void FbxFileTexture::AssignFileName(NameKind kind, const char* name)
{
    (kind == NameKind::Absolute ? fileName_ : relativeFileName_) = name;
}

FbxVideo* FbxFileTexture::FirstVideo() const
{
    return ObjectCast<FbxVideo>(
        RootProperty().SourceObjectOfAt(ObjectFilter::ForClass(FbxVideo::ClassId), 0));
}

void FbxFileTexture::PassNameAlong(FbxFileTexture* texture, NameKind kind, const char* name)
{
    // Every round gives one more video the name, and a video that has it ends the walk, so
    // the walk ends after at most one round per video.
    while (texture)
    {
        FbxVideo* video = texture->FirstVideo();
        // The walk stops when there is no video, when the video already holds the name, or when
        // the video refuses it.
        if (!video || video->HasName(kind, name) || !video->AssignFileName(kind, name))
            return;
        texture = video->FirstFileTexture();
        // The next texture takes the name directly; the next round continues from that texture's
        // own first video.
        if (texture)
            texture->AssignFileName(kind, name);
    }
}

void FbxFileTexture::StoreMaterialUse(int use)
{
    // Inverted mapping: StoreMaterialUse(0) sets the property to true, and StoreMaterialUse(5)
    // sets it to false.
    useMaterial_.AssignAsBool(use == 0);
}

int FbxFileTexture::MaterialUse() const
{
    // The inverse mapping, so after StoreMaterialUse(5) this returns 1 rather than 5.
    return useMaterial_.ValueAsBool() ? 0 : 1;
}

bool FbxFileTexture::SameAs(const FbxFileTexture& other) const
{
    return FbxTexture::SameAs(other) &&
           useMaterial_.ValueAsBool() == other.useMaterial_.ValueAsBool() &&
           fileName_ == other.fileName_ && mediaName_ == other.mediaName_;
}

} // namespace kit
