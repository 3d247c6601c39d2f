/*
 * Keeps a video's file names and passes them to the objects it links to. Absolute names live in
 * the "Path" property and relative names in a plain member. StoreName writes one and then hands it
 * to the first file texture the video is connected to. When a link from the video's root property
 * is attempted, PassNamesTo writes the names into file textures, into lights through their
 * "FileName" property, and into binding tables through their URL properties.
 */
#include "geometry/FbxVideo.h"

#include "objects/ClassRegistry.h"
#include "objects/ConnectionEvent.h"
#include "objects/ObjectCast.h"
#include "objects/ObjectFilter.h"
#include "scene/ClassProperty.h"

#include <cstring>

namespace kit
{

namespace
{

// Classes of other layers that a video passes its path to, found by name once registered.
const ClassByName kLight("FbxLight");
const ClassByName kBindingTable("FbxBindingTable");

const char* const kInterlaceNames[] = {"None",     "Fields",  "HalfEven",    "HalfOdd",
                                       "FullEven", "FullOdd", "FullEvenOdd", nullptr};
const char* const kAccessNames[] = {"Disk", "Memory", "DiskAsync", nullptr};

void WriteText(const PropertyRef& property, const KitString& text)
{
    property.WriteTyped(&text, TypeCode::String, true);
}

} // namespace

void FbxVideo::BuildClassProperties(bool firstObject)
{
    FbxObject::BuildClassProperties(firstObject);
    using Vi = FbxVideo;
    using D = StandardDataType;
    using V = ClassDefault;
    static const ClassPropertyRow<Vi> rows[] = {
        {&Vi::imageSequence_, {"ImageSequence", D::Bool, V::Bool(false)}},
        {&Vi::imageSequenceOffset_, {"ImageSequenceOffset", D::Integer, V::Integer(0)}},
        {&Vi::frameRate_, {"FrameRate", D::Number, V::Number(0)}},
        {&Vi::lastFrame_, {"LastFrame", D::Integer, V::Integer(0)}},
        {&Vi::width_, {"Width", D::Integer, V::Integer(0)}},
        {&Vi::height_, {"Height", D::Integer, V::Integer(0)}},
        {&Vi::path_, {"Path", D::XRefUrl, V::Text("")}},
        {&Vi::startFrame_, {"StartFrame", D::Integer, V::Integer(0)}},
        {&Vi::stopFrame_, {"StopFrame", D::Integer, V::Integer(0)}},
        {&Vi::playSpeed_, {"PlaySpeed", D::Number, V::Number(0)}},
        {&Vi::offset_, {"Offset", D::Time, V::Time(0)}},
        {&Vi::interlaceMode_, {"InterlaceMode", D::Enum, V::Integer(0), kInterlaceNames}},
        {&Vi::freeRunning_, {"FreeRunning", D::Bool, V::Bool(false)}},
        {&Vi::loop_, {"Loop", D::Bool, V::Bool(false)}},
        {&Vi::accessMode_, {"AccessMode", D::Enum, V::Integer(0), kAccessNames}},
    };
    BuildClassPropertyTable(*this, rows, firstObject);
}

void FbxVideo::InitProperties(FbxObject* source)
{
    FbxObject::InitProperties(source);
    // Plain settings only; relativeFileName_ is not reset here.
    ResetSettings();
}

void FbxVideo::ResetSettings()
{
    useMipMap_ = false;
    originalFormat_ = true;
    originalFileName_ = "";
    originalFileNameRecorded_ = false;
}

KitStringList FbxVideo::KindTags() const
{
    KitStringList tags;
    tags.Append("Clip");
    return tags;
}

FbxObject* FbxVideo::CopyFrom(const FbxObject& other)
{
    if (!IsSameClass(&other))
        return this;
    FbxObject::CopyFrom(other);
    const auto& video = static_cast<const FbxVideo&>(other);
    // Unlike ResetSettings, copying also takes relativeFileName_.
    useMipMap_ = video.useMipMap_;
    originalFormat_ = video.originalFormat_;
    originalFileName_ = video.originalFileName_;
    originalFileNameRecorded_ = video.originalFileNameRecorded_;
    relativeFileName_ = video.relativeFileName_;
    return this;
}

// --- File names ---

bool FbxVideo::StoreFileName(const char* name)
{
    return StoreName(NameKind::Absolute, name);
}

bool FbxVideo::StoreRelativeFileName(const char* name)
{
    return StoreName(NameKind::Relative, name);
}

bool FbxVideo::StoreName(NameKind kind, const char* name)
{
    // Null and empty names are refused with false; every other name returns true, even when it
    // ends up not stored.
    if (!name || !*name)
        return false;
    // An unchanged name, or an absolute path the property did not keep, stops here, so nothing is
    // passed on.
    if (HasName(kind, name) || !AssignFileName(kind, name))
        return true;
    // Only the first file-texture destination is told, and it gets the name through
    // AssignFileName, not through its own Store methods.
    if (FbxFileTexture* texture = FirstFileTexture())
    {
        texture->AssignFileName(kind, name);
        FbxFileTexture::PassNameAlong(texture, kind, name);
    }
    return true;
}

bool FbxVideo::HasName(NameKind kind, const char* name) const
{
    if (kind == NameKind::Relative)
        return relativeFileName_ == name;
    return FileName() == name;
}

bool FbxVideo::AssignFileName(NameKind kind, const char* name)
{
    if (kind == NameKind::Relative)
    {
        relativeFileName_ = name;
        return true;
    }
    // The path is read back after writing, so false means the property did not end up holding the
    // name.
    WriteText(path_, KitString(name));
    return HasName(kind, name);
}

FbxFileTexture* FbxVideo::FirstFileTexture() const
{
    return ObjectCast<FbxFileTexture>(
        RootProperty().DestinationObjectOfAt(ObjectFilter::ForClass(FbxFileTexture::ClassId), 0));
}

// --- Links ---

bool FbxVideo::OnConnectionEvent(const ConnectionEvent& event)
{
    // Names are written while the link is still being attempted, and only for links whose source
    // is this video's root property; the event then goes to the base handler in every case.
    if (event.kind == ConnectionEvent::kLinkAttempted &&
        event.side == ConnectionEvent::kAskedOnDestination && event.source &&
        event.source->SameAs(RootProperty()) && event.destination)
        PassNamesTo(*event.destination);
    return FbxObject::OnConnectionEvent(event);
}

void FbxVideo::PassNamesTo(const PropertyRef& destination)
{
    FbxObject* owner = destination.OwnerObject();
    if (!owner)
        return;
    // The path is read only for a destination that takes it; most links (to documents) do not.
    if (destination.IsRoot())
    {
        if (FbxFileTexture* texture = ObjectCast<FbxFileTexture>(owner))
        {
            PassFileNamesTo(*texture, FileName());
            texture->StoreMediaName(ReadName());
        }
        else if (owner->RuntimeClassIsA(kLight.Get()))
            WriteText(owner->LookupProperty("FileName", true), FileName());
        return;
    }
    // A non-root destination counts only when it is a binding table's "DescAbsoluteURL" property;
    // the relative name goes to that table's "DescRelativeURL".
    if (owner->RuntimeClassIsA(kBindingTable.Get()) &&
        std::strcmp(destination.NameChars(), "DescAbsoluteURL") == 0)
    {
        WriteText(destination, FileName());
        WriteText(owner->LookupProperty("DescRelativeURL", true), relativeFileName_);
    }
}

// A texture whose first video is this one passes the names no further (this video has them),
// so it only takes the names that differ from its own.
void FbxVideo::PassFileNamesTo(FbxFileTexture& texture, const KitString& path)
{
    // Another video comes first on this texture, so the texture's Store methods are used and it
    // takes the names as it would any new name.
    if (texture.FirstVideo() != this)
    {
        texture.StoreFileName(path);
        texture.StoreRelativeFileName(relativeFileName_);
        return;
    }
    // Empty names are skipped, so an unset name on the video never clears the texture's.
    if (!path.IsEmptyText() && std::strcmp(texture.FileName(), path.ConstChars()) != 0)
        texture.AssignFileName(NameKind::Absolute, path.ConstChars());
    if (!relativeFileName_.IsEmptyText() &&
        std::strcmp(texture.RelativeFileName(), relativeFileName_.ConstChars()) != 0)
        texture.AssignFileName(NameKind::Relative, relativeFileName_.ConstChars());
}

} // namespace kit
