/*
 * Forwards each handle call to the wrapped channel-tree node. A null handle gets null, zero or an
 * empty handle instead of a dereference. The static helpers make free nodes, and fetch or drop the
 * tree an FBX curve node holds. Destroy deletes what the handle points at and then empties it.
 */
#include "animation/ChannelNodeRef.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/FbxAnimCurveNode.h"

namespace kit
{

const char* ChannelNodeRef::Name() const
{
    return node_ ? node_->Name() : nullptr;
}

ChannelNodeRef ChannelNodeRef::LinkedNode() const
{
    return ChannelNodeRef(node_ ? node_->LinkedNode() : nullptr);
}

ChannelNodeRef ChannelNodeRef::FindLayerNode(int32_t layerId) const
{
    // Unlike the other lookups, this hands node_ to the static search without a null test of its
    // own.
    return ChannelNodeRef(AnimCurveChannelNode::FindLayerNode(node_, layerId));
}

int ChannelNodeRef::ChildCount() const
{
    return node_ ? node_->ChildCount() : 0;
}

ChannelNodeRef ChannelNodeRef::ChildAt(int i) const
{
    return ChannelNodeRef(node_ ? node_->ChildAt(i) : nullptr);
}

AnimKeyCurve* ChannelNodeRef::KeyCurveAt(int i) const
{
    if (!node_)
        return nullptr;
    // Slot -1 is the node itself and 0 upward are its children, the same numbering SetKeyCurveAt
    // uses.
    if (i == -1)
        return node_->KeyCurve();
    const AnimCurveChannelNode* child = node_->ChildAt(i);
    return child ? child->KeyCurve() : nullptr;
}

void ChannelNodeRef::SetKeyCurveAt(AnimKeyCurve* curve, int i) const
{
    if (!node_)
        return;
    AnimCurveChannelNode* holder = i == -1 ? node_ : node_->ChildAt(i);
    // A missing child makes this a no-op, just as a null handle does.
    if (holder)
        holder->SetKeyCurve(curve, false);
}

ChannelNodeRef ChannelNodeRef::FindChild(const char* name) const
{
    return ChannelNodeRef(node_ && name ? node_->FindChild(name) : nullptr);
}

ChannelNodeRef ChannelNodeRef::Create(const char* name)
{
    // The one name fills both name arguments of the factory, and no value type is given.
    return ChannelNodeRef(AnimCurveChannelNode::Create(name, name, nullptr));
}

ChannelNodeRef ChannelNodeRef::FromCurveNode(FbxAnimCurveNode* curveNode)
{
    return ChannelNodeRef(curveNode ? curveNode->ChannelTree(false) : nullptr);
}

void ChannelNodeRef::ReleaseFromCurveNode(FbxAnimCurveNode* curveNode)
{
    if (curveNode)
        curveNode->DropChannelTree();
}

void ChannelNodeRef::Destroy()
{
    AnimCurveChannelNode::Delete(node_);
    // Cleared so that the handle reads as null once its tree is gone, rather than pointing at
    // freed memory.
    node_ = nullptr;
}

} // namespace kit
