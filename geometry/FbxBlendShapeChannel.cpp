/*
 * Implements a blend-shape channel. It holds an animatable DeformPercent, target shapes linked as
 * FbxShape sources of the root property, and a list of full weights indexed like the targets.
 * AttachTarget and DetachTarget change a target and its weight together, and Clear resets the
 * percent, the weights and the shape links at once. CopyFrom fills new shapes from the other
 * channel's targets. MakeClone clones the targets, then replaces their provisional weights with
 * the original's.
 */
#include "geometry/FbxBlendShapeChannel.h"

#include "geometry/FbxBlendShape.h"
#include "geometry/FbxShape.h"
#include "geometry/ObjectLinks.h"
#include "objects/PropertyEntry.h"
#include "scene/ClassProperty.h"

namespace kit
{

void FbxBlendShapeChannel::BuildClassProperties(bool firstObject)
{
    ParentClass::BuildClassProperties(firstObject);
    // DeformPercent defaults to 0 and is animatable; firstObject is passed on exactly as the
    // parent received it.
    deformPercent = BuildClassProperty(RootProperty(),
                                       {"DeformPercent", StandardDataType::Number,
                                        ClassDefault::Number(0.0), nullptr,
                                        PropertyFlags::Animatable},
                                       firstObject);
}

void FbxBlendShapeChannel::InitProperties(FbxObject* source)
{
    ParentClass::InitProperties(source);
    // Clearing after the parent's setup leaves a new channel with percent 0, no weights and no
    // shapes.
    Clear();
}

KitStringList FbxBlendShapeChannel::KindTags() const
{
    KitStringList tags;
    tags.Append("SubDeformer");
    return tags;
}

bool FbxBlendShapeChannel::AttachToDeformer(FbxBlendShape* blendShape)
{
    return ReplaceDestinationOfClass(*this, blendShape, FbxBlendShape::ClassId);
}

FbxBlendShape* FbxBlendShapeChannel::OwningDeformer() const
{
    return FirstDestinationOf<FbxBlendShape>(*this);
}

bool FbxBlendShapeChannel::AttachTarget(FbxShape* shape, double fullWeight)
{
    // A negative index from Append means the weight was not stored, so nothing is linked.
    if (fullWeights_.Append(fullWeight) < 0)
        return false;
    // A null shape also fails here, after its weight was appended.
    if (shape && RootProperty().LinkSourceObject(shape, 0))
        return true;
    // A refused link must not leave a weight without its target.
    fullWeights_.RemoveRange(fullWeights_.Count() - 1, 1);
    return false;
}

FbxShape* FbxBlendShapeChannel::DetachTarget(FbxShape* shape)
{
    // The index is looked up before unlinking, because afterwards the shape is no longer among the
    // sources. The weight at that index is then removed; detaching the second of three targets
    // drops weight 1.
    const int32_t index = TargetIndex(shape);
    if (index < 0 || !RootProperty().UnlinkSourceObject(shape))
        return nullptr;
    fullWeights_.RemoveRange(index, 1);
    return shape;
}

int32_t FbxBlendShapeChannel::TargetCount() const
{
    return SourceCountOf<FbxShape>(*this);
}

FbxShape* FbxBlendShapeChannel::TargetAt(int32_t index) const
{
    return SourceOfAt<FbxShape>(*this, index);
}

int32_t FbxBlendShapeChannel::TargetIndex(const FbxShape* shape) const
{
    // Linear scan by pointer; a null shape or one that is not attached gives -1.
    if (!shape)
        return -1;
    const int32_t count = TargetCount();
    for (int32_t i = 0; i < count; ++i)
        if (TargetAt(i) == shape)
            return i;
    return -1;
}

bool FbxBlendShapeChannel::SetFullWeightCount(int32_t count)
{
    // Sizes only the weight list and leaves the target links unchanged.
    return fullWeights_.SetSize(count);
}

void FbxBlendShapeChannel::Clear()
{
    deformPercent.AssignAsDouble(0.0);
    fullWeights_.Clear();
    RootProperty().UnlinkSourceObjectsOf(ObjectFilter::ForClass(FbxShape::ClassId));
}

FbxObject* FbxBlendShapeChannel::CopyFrom(const FbxObject& other)
{
    // Copying from itself or from an object of another class changes nothing and still returns
    // this.
    if (&other == this || !IsSameClass(&other))
        return this;
    const auto& channel = static_cast<const FbxBlendShapeChannel&>(other);
    // Clear runs before the parent copy, unlinking this channel's current targets without deleting
    // them.
    Clear();
    ParentClass::CopyFrom(other);
    deformPercent.AssignAsDouble(channel.deformPercent.ValueAsDouble());
    const int32_t count = channel.TargetCount();
    for (int32_t i = 0; i < count; ++i)
    {
        FbxShape* shape = FbxShape::MakeInManager(OwnerManager(), "");
        if (!shape)
            continue;
        // Copied as in a clone, so that the new shape does not join the other's channel too.
        shape->SetFlags(kCloneInProgress, true);
        shape->CopyFrom(*channel.TargetAt(i));
        shape->SetFlags(kCloneInProgress, false);
        // The finished copy is linked to this channel only.
        RootProperty().LinkSourceObject(shape, 0);
    }
    // The other's weights are copied whole, position for position.
    fullWeights_ = channel.fullWeights_;
    return this;
}

FbxObject* FbxBlendShapeChannel::MakeClone(int kind, FbxObject* container, CloneSet* cloneSet)
{
    if (kind != 0)
        return ParentClass::MakeClone(kind, container, cloneSet);
    auto* clone = static_cast<FbxBlendShapeChannel*>(MakeSameClassObject(*this, container));
    if (!clone)
        return nullptr;
    // The clone is cleared, and only the FbxObject-level copy is used, so no shape copies are made
    // beyond the clones attached below.
    clone->Clear();
    clone->FbxObject::CopyFrom(*this);
    const int32_t count = TargetCount();
    for (int32_t i = 0; i < count; ++i)
    {
        FbxShape* target = TargetAt(i);
        FbxObject* targetClone = target->MakeClone(0, container, cloneSet);
        if (!targetClone || !targetClone->RuntimeClassIsA(FbxShape::ClassId))
            continue;
        // The weight 100 is provisional, because the full weights are replaced from this channel
        // after the loop. A clone is recorded in cloneSet only when attaching it succeeded.
        if (clone->AttachTarget(static_cast<FbxShape*>(targetClone), 100.0))
            RecordClone(cloneSet, target, targetClone);
    }
    // Set after the loop, replacing the 0 that Clear left.
    clone->deformPercent.AssignAsDouble(deformPercent.ValueAsDouble());
    clone->fullWeights_ = fullWeights_;
    return clone;
}

} // namespace kit
