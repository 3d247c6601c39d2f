/*
 * Maps each limit kind to one of the node's three TransformLimit records through Limit, and turns
 * the older files' switches into that record's active bit and bound bits. The rotation default,
 * the rotation order and the post-rotation go to pivot set 0 of the node instead. Every limit
 * setter and getter goes through Limit first, so an unknown kind writes nothing and reads back the
 * zero vector.
 */
#include "scene/NodeLimitsView.h"

#include "scene/EulerOrderMath.h"
#include "scene/FbxNode.h"

namespace kit
{

TransformLimit* NodeLimitsView::Limit(NodeLimitKind kind) const
{
    // Fetched on each call, so the view keeps only the node pointer and never a pointer into its
    // transform record.
    NodeTransformData& data = node_->TransformData();
    switch (kind)
    {
    case kTranslationLimit:
        return &data.TranslationLimits();
    case kRotationLimit:
        return &data.RotationLimits();
    case kScalingLimit:
        return &data.ScalingLimits();
    default:
        return nullptr;
    }
}

void NodeLimitsView::WriteAuto(NodeLimitKind kind, bool automatic)
{
    TransformLimit* limit = Limit(kind);
    if (!limit)
        return;
    // Active is the inverse of auto, so writing auto true turns the limit off and AutoOf then
    // reads true.
    limit->WriteActive(!automatic);
    // Only turning a rotation limit on sets the limit-only flag; setting it back to auto leaves
    // that flag as it was.
    if (kind == kRotationLimit && !automatic)
        node_->WriteRotationSpaceForLimitOnlyOf(kSourcePivotSet, true);
}

bool NodeLimitsView::AutoOf(NodeLimitKind kind) const
{
    const TransformLimit* limit = Limit(kind);
    return !limit || !limit->IsActive();
}

void NodeLimitsView::WriteMinMaxEnabled(NodeLimitKind kind, bool enabled)
{
    TransformLimit* limit = Limit(kind);
    // With enabled true and, say, only min x already on, AnyMinMaxEnabled is already true, so the
    // other five bits stay off.
    if (!limit || limit->AnyMinMaxEnabled() == enabled)
        return;
    limit->WriteMinEnabled(enabled, enabled, enabled);
    limit->WriteMaxEnabled(enabled, enabled, enabled);
}

bool NodeLimitsView::MinMaxEnabledOf(NodeLimitKind kind) const
{
    const TransformLimit* limit = Limit(kind);
    return limit && limit->AnyMinMaxEnabled();
}

void NodeLimitsView::WriteDefault(NodeLimitKind kind, const Vec4d& value)
{
    if (kind == kRotationLimit)
    {
        // The rotation default lives in the pre-rotation rather than in the limit's bounds, and
        // DefaultOf reads it back from there.
        node_->WritePreRotation(kSourcePivotSet, value);
        return;
    }
    if (TransformLimit* limit = Limit(kind))
    {
        limit->WriteMin(value);
        limit->WriteMax(value);
    }
}

Vec4d NodeLimitsView::DefaultOf(NodeLimitKind kind) const
{
    if (kind == kRotationLimit)
        return node_->PreRotationOf(kSourcePivotSet);
    // WriteDefault set both bounds to the same value, so the minimum stands for the default.
    return MinOf(kind);
}

void NodeLimitsView::WriteMin(NodeLimitKind kind, const Vec4d& value)
{
    if (TransformLimit* limit = Limit(kind))
        limit->WriteMin(value);
}

Vec4d NodeLimitsView::MinOf(NodeLimitKind kind) const
{
    const TransformLimit* limit = Limit(kind);
    return limit ? limit->MinOf() : Vec4d();
}

void NodeLimitsView::WriteMax(NodeLimitKind kind, const Vec4d& value)
{
    if (TransformLimit* limit = Limit(kind))
        limit->WriteMax(value);
}

Vec4d NodeLimitsView::MaxOf(NodeLimitKind kind) const
{
    const TransformLimit* limit = Limit(kind);
    return limit ? limit->MaxOf() : Vec4d();
}

void NodeLimitsView::WriteRotationOrderFlag(bool euler)
{
    node_->WriteRotationOrderOf(kSourcePivotSet, euler ? 0 : kSphericXYZ);
}

bool NodeLimitsView::IsEulerOrder() const
{
    // Only spheric counts as not Euler, so an order such as 3 written elsewhere still reads as
    // Euler here.
    return node_->RotationOrderOf(kSourcePivotSet) != kSphericXYZ;
}

void NodeLimitsView::WritePostRotation(const Vec4d& euler)
{
    node_->WritePostRotation(kSourcePivotSet, euler);
}

Vec4d NodeLimitsView::PostRotationOf() const
{
    return node_->PostRotationOf(kSourcePivotSet);
}

} // namespace kit
