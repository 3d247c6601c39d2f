/*
 * Implements the blend-shape deformer's links: the deformed geometry is a destination connection
 * replaced by class, and the channels are source connections on the root property. Copying or
 * cloning rebuilds the channels as new objects attached to this deformer rather than sharing the
 * other's.
 */
#include "geometry/FbxBlendShape.h"

#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxGeometry.h"
#include "geometry/ObjectLinks.h"

namespace kit
{

KitStringList FbxBlendShape::KindTags() const
{
    KitStringList tags;
    tags.Append("Deformer");
    return tags;
}

bool FbxBlendShape::AttachToGeometry(FbxGeometry* geometry)
{
    return ReplaceDestinationOfClass(*this, geometry, FbxGeometry::ClassId);
}

FbxGeometry* FbxBlendShape::DeformedGeometry() const
{
    return FirstDestinationOf<FbxGeometry>(*this);
}

bool FbxBlendShape::AttachChannel(FbxBlendShapeChannel* channel)
{
    // A null channel is refused without touching any connection.
    return channel && RootProperty().LinkSourceObject(channel, 0);
}

FbxBlendShapeChannel* FbxBlendShape::DetachChannel(FbxBlendShapeChannel* channel)
{
    // Returns the channel only when the unlink succeeded, so a channel that was never attached
    // yields null.
    return channel && RootProperty().UnlinkSourceObject(channel) ? channel : nullptr;
}

int32_t FbxBlendShape::ChannelCount() const
{
    return SourceCountOf<FbxBlendShapeChannel>(*this);
}

FbxBlendShapeChannel* FbxBlendShape::ChannelAt(int32_t index) const
{
    return SourceOfAt<FbxBlendShapeChannel>(*this, index);
}

void FbxBlendShape::DetachAllChannels()
{
    RootProperty().UnlinkSourceObjectsOf(ObjectFilter::ForClass(FbxBlendShapeChannel::ClassId));
}

FbxObject* FbxBlendShape::CopyFrom(const FbxObject& other)
{
    // Copying from itself or from an object of another class changes nothing and still returns
    // this.
    if (&other == this || !IsSameClass(&other))
        return this;
    const auto& blendShape = static_cast<const FbxBlendShape&>(other);
    // The current channels are unlinked first, not deleted, so afterwards only the copies made
    // below are attached.
    DetachAllChannels();
    ParentClass::CopyFrom(other);
    const int32_t count = blendShape.ChannelCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // Each channel of the other gets a fresh, unnamed channel in this object's manager. A
        // failed allocation drops that channel, so the count can end lower.
        FbxBlendShapeChannel* channel = FbxBlendShapeChannel::MakeInManager(OwnerManager(), "");
        if (!channel)
            continue;
        channel->CopyFrom(*blendShape.ChannelAt(i));
        AttachChannel(channel);
    }
    return this;
}

FbxObject* FbxBlendShape::MakeClone(int kind, FbxObject* container, CloneSet* cloneSet)
{
    // Only kind 0 is handled here; other kinds go to the parent's clone.
    if (kind != 0)
        return ParentClass::MakeClone(kind, container, cloneSet);
    auto* clone = static_cast<FbxBlendShape*>(MakeSameClassObject(*this, container));
    if (!clone)
        return nullptr;
    clone->DetachAllChannels();
    // This uses the FbxObject-level copy, not this class's CopyFrom, which would make a second set
    // of channel copies in the clone.
    clone->FbxObject::CopyFrom(*this);
    const int32_t count = ChannelCount();
    for (int32_t i = 0; i < count; ++i)
    {
        FbxBlendShapeChannel* channel = ChannelAt(i);
        // Each channel is cloned into the same container and recorded in cloneSet as original to
        // clone. A null clone, or one that is not a channel, is dropped.
        FbxObject* channelClone = channel->MakeClone(0, container, cloneSet);
        if (!channelClone || !channelClone->RuntimeClassIsA(FbxBlendShapeChannel::ClassId))
            continue;
        clone->AttachChannel(static_cast<FbxBlendShapeChannel*>(channelClone));
        RecordClone(cloneSet, channel, channelClone);
    }
    return clone;
}

} // namespace kit
