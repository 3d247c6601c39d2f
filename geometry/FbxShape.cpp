/*
 * Ties a blend-shape target to its channel and keeps its sparse index list. Channel membership
 * lives in the link graph, so AttachToChannel, Clear and CopyFrom all go through the channel's
 * target operations. MakeClone sets the clone-in-progress flag so that CopyFrom leaves the clone
 * outside any channel.
 */
#include "geometry/FbxShape.h"

#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/ObjectLinks.h"

namespace kit
{

KitStringList FbxShape::KindTags() const
{
    KitStringList tags;
    tags.Append("Shape");
    return tags;
}

bool FbxShape::AttachToChannel(FbxBlendShapeChannel* channel)
{
    // Through the channel's own target operations, so that its full weights stay one per
    // target: a new target gets the weight that reaches it at 100 percent.
    FbxBlendShapeChannel* present = OwningChannel();
    // Already in this channel, so there is nothing to do; otherwise the shape leaves its present
    // channel before joining, so it never sits in two.
    if (present == channel && channel)
        return true;
    if (present)
        present->DetachTarget(this);
    return !channel || channel->AttachTarget(this, kFullWeightOfJoiningShape);
}

FbxBlendShapeChannel* FbxShape::OwningChannel() const
{
    return FirstDestinationOf<FbxBlendShapeChannel>(*this);
}

FbxGeometry* FbxShape::BaseGeometry() const
{
    const FbxBlendShapeChannel* channel = OwningChannel();
    const FbxBlendShape* blendShape = channel ? channel->OwningDeformer() : nullptr;
    return blendShape ? blendShape->DeformedGeometry() : nullptr;
}

void FbxShape::AppendIndex(int32_t index)
{
    // Negative indices are dropped, so appending 5, -1 and 7 grows the list by two.
    if (index >= 0)
        indices_.Append(index);
}

void FbxShape::Clear()
{
    indices_.Clear();
    AttachToChannel(nullptr);
}

FbxObject* FbxShape::CopyFrom(const FbxObject& other)
{
    if (&other == this || !IsSameClass(&other))
        return this;
    const auto& shape = static_cast<const FbxShape&>(other);
    // Clear drops this shape's indices and channel before the base copy, so nothing of the old
    // target remains.
    Clear();
    ParentClass::CopyFrom(other);
    if (!TestFlags(kCloneInProgress))
        if (FbxBlendShapeChannel* channel = shape.OwningChannel())
            AttachToChannel(channel);
    indices_ = shape.indices_;
    return this;
}

FbxObject* FbxShape::MakeClone(int kind, FbxObject* container, CloneSet* cloneSet)
{
    if (kind != 0)
        return ParentClass::MakeClone(kind, container, cloneSet);
    FbxObject* clone = MakeSameClassObject(*this, container);
    if (!clone)
        return nullptr;
    // The flag keeps CopyFrom from attaching the clone as a target of the original's channel.
    clone->SetFlags(kCloneInProgress, true);
    clone->CopyFrom(*this);
    clone->SetFlags(kCloneInProgress, false);
    RecordClone(cloneSet, this, clone);
    return clone;
}

void FbxShape::TrimMemory()
{
    indices_.Fit();
    ParentClass::TrimMemory();
}

} // namespace kit
