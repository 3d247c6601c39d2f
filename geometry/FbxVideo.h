// The media object behind a file texture: an image file or image sequence (a clip) with its
// playback settings. The absolute file name is the "Path" property, the relative one a plain
// text; both are kept in step with the file textures the video is linked to as a source (a
// name stored on either side reaches the first partner, see FbxFileTexture). When linked as a
// source, the video hands its names to a file texture, its path to a light's "FileName", or
// both names to a binding table's "DescAbsoluteURL" and "DescRelativeURL". File names are data,
// kept exactly as given.
#pragma once

#include "foundation/KitString.h"
#include "foundation/TimeValue.h"
#include "geometry/FbxFileTexture.h"
#include "objects/ObjectClass.h"

namespace kit
{

class FbxVideo : public ObjectClass<FbxVideo, FbxObject>
{
public:
    // Properties, flags and names of another video of the same class; not its links.
    FbxObject* CopyFrom(const FbxObject& other) override;
    void InitProperties(FbxObject* source) override;
    // The one text "Clip".
    KitStringList KindTags() const override;
    bool OnConnectionEvent(const ConnectionEvent& event) override;

    // A null or empty name is refused (false); the present name is accepted and goes nowhere.
    bool StoreFileName(const char* name);
    KitString FileName() const { return path_.ValueAsString(); }
    bool StoreRelativeFileName(const char* name);
    const char* RelativeFileName() const { return relativeFileName_.ConstChars(); }
    void StoreUseMipMap(bool use) { useMipMap_ = use; }
    bool UseMipMap() const { return useMipMap_; }
    void StoreOriginalFormatFlag(bool original) { originalFormat_ = original; }
    bool OriginalFormatFlag() const { return originalFormat_; }
    // The file name as the file recorded it; it does not follow later changes of "Path" (such
    // as the extracted copy of embedded media).
    void StoreOriginalFileName(const char* name) { originalFileName_ = name; }
    const char* OriginalFileName() const { return originalFileName_.ConstChars(); }
    // Set by a reader once it has recorded the original file name, which may be empty.
    void MarkOriginalFileName() { originalFileNameRecorded_ = true; }
    bool OriginalFileNameRecorded() const { return originalFileNameRecorded_; }
    // Mip-maps off, original format on, no original file name recorded.
    void ResetSettings();

    void StoreImageSequence(bool sequence) { imageSequence_.AssignAsBool(sequence); }
    bool ImageSequence() const { return imageSequence_.ValueAsBool(); }
    void StoreImageSequenceOffset(int offset) { imageSequenceOffset_.AssignAsInteger(offset); }
    int ImageSequenceOffset() const { return imageSequenceOffset_.ValueAsInteger(); }
    double FrameRate() const { return frameRate_.ValueAsDouble(); }
    int LastFrame() const { return lastFrame_.ValueAsInteger(); }
    int Width() const { return width_.ValueAsInteger(); }
    int Height() const { return height_.ValueAsInteger(); }
    void StoreStartFrame(int frame) { startFrame_.AssignAsInteger(frame); }
    int StartFrame() const { return startFrame_.ValueAsInteger(); }
    void StoreStopFrame(int frame) { stopFrame_.AssignAsInteger(frame); }
    int StopFrame() const { return stopFrame_.ValueAsInteger(); }
    void StorePlaySpeed(double speed) { playSpeed_.AssignAsDouble(speed); }
    double PlaySpeed() const { return playSpeed_.ValueAsDouble(); }
    void StoreOffset(TimeValue offset) { offset_.AssignAsTime(offset); }
    TimeValue Offset() const { return offset_.ValueAsTime(); }
    // 0 none, 1 fields, 2 half even, 3 half odd, 4 full even, 5 full odd, 6 full even-odd.
    void StoreInterlaceMode(int mode) { interlaceMode_.AssignAsInteger(mode); }
    int InterlaceMode() const { return interlaceMode_.ValueAsInteger(); }
    void StoreFreeRunning(bool freeRunning) { freeRunning_.AssignAsBool(freeRunning); }
    bool FreeRunning() const { return freeRunning_.ValueAsBool(); }
    void StoreLoop(bool loop) { loop_.AssignAsBool(loop); }
    bool Loop() const { return loop_.ValueAsBool(); }
    // 0 disk, 1 memory, 2 disk asynchronous.
    void StoreAccessMode(int mode) { accessMode_.AssignAsInteger(mode); }
    int AccessMode() const { return accessMode_.ValueAsInteger(); }

    // Only for allocators.
    FbxVideo(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstObject) override;

private:
    friend class FbxFileTexture;
    using NameKind = FbxFileTexture::NameKind;
    bool HasName(NameKind kind, const char* name) const;
    // Stores the name on this side only; false when it could not be stored.
    bool AssignFileName(NameKind kind, const char* name);
    // The first file texture the video is linked to as a source; null when none.
    FbxFileTexture* FirstFileTexture() const;
    bool StoreName(NameKind kind, const char* name);
    // The video's names, handed to the object that owns the destination of a new link.
    void PassNamesTo(const PropertyRef& destination);
    void PassFileNamesTo(FbxFileTexture& texture, const KitString& path);

    PropertyRef imageSequence_;
    PropertyRef imageSequenceOffset_;
    PropertyRef frameRate_;
    PropertyRef lastFrame_;
    PropertyRef width_;
    PropertyRef height_;
    PropertyRef path_;
    PropertyRef startFrame_;
    PropertyRef stopFrame_;
    PropertyRef playSpeed_;
    PropertyRef offset_;
    PropertyRef interlaceMode_;
    PropertyRef freeRunning_;
    PropertyRef loop_;
    PropertyRef accessMode_;

    bool useMipMap_ = false;
    bool originalFormat_ = true;
    KitString originalFileName_;
    bool originalFileNameRecorded_ = false;
    KitString relativeFileName_;
};

// The video's hook only looks at links made.
template <> struct ConnectionHookKinds<bool (FbxVideo::*)(const ConnectionEvent&)>
{
    static constexpr uint32_t value = ConnectionEvent::Bit(ConnectionEvent::kLinkAttempted);
};

} // namespace kit
