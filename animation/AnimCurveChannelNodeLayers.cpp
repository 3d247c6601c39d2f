// Layer types, layer chains and copies of channel trees.
#include "animation/AnimCurveChannelNode.h"

#include "animation/AnimKeyCurve.h"
#include "animation/AnimValueType.h"

#include <algorithm>

namespace kit
{

namespace
{

// The identity of the layer type for the i-th curve: 1 for scalings, (0, 0, 0, 1) for
// quaternions, else 0.
float IdentityComponent(int32_t layerType, int index)
{
    if (layerType == AnimCurveChannelNode::kScalingLayer)
        return 1.0f;
    if (layerType == AnimCurveChannelNode::kQuaternionLayer)
        return index == 3 ? 1.0f : 0.0f;
    return 0.0f;
}

// Gives the layer's curves, depth first, the layer type's identity as default value and the
// colour of the matching curve of the model tree.
void StartLayerCurves(AnimCurveChannelNode* layer, const AnimCurveChannelNode* model,
                      int32_t layerType, int& index)
{
    // The index advances only on nodes that own a key curve, so nodes without curves take no
    // identity slot; for a quaternion layer the fourth curve found depth first gets 1.
    if (AnimKeyCurve* curve = layer->KeyCurve())
    {
        curve->SetDefaultValue(IdentityComponent(layerType, index++));
        layer->SetCurveColor(model->CurveColor());
    }
    // Only the children both trees share are visited; extra children on either side keep their
    // defaults and colours.
    const int count =
        layer->ChildCount() < model->ChildCount() ? layer->ChildCount() : model->ChildCount();
    for (int i = 0; i < count; ++i)
        StartLayerCurves(layer->ChildAt(i), model->ChildAt(i), layerType, index);
}

// Copies of the keys in the range (all of them for the infinite range); null when memory ran
// out.
AnimKeyCurve* CopyKeys(const AnimKeyCurve& curve, TimeValue start, TimeValue stop)
{
    return curve.CloneSpan(start, stop);
}

} // namespace

// Only Euler (3) and quaternion (4) layers fix a child count; any other type keeps the current
// count, so only the type changes.
void AnimCurveChannelNode::SetLayerType(int32_t type, AnimCurveChannelNode* fourthBase)
{
    if (type == layerType_)
        return;
    const int count = ChildCount();
    const int needed = type == kEulerRotationLayer ? 3 : type == kQuaternionLayer ? 4 : count;
    if (needed != count)
    {
        // Example: an Euler node with X, Y, Z switched to quaternion gains a fourth child "W" with
        // an empty key curve.
        if (count == 3 && type == kQuaternionLayer)
        {
            AnimCurveChannelNode* w = CreateByName("W", AnimValueTypeTable(AnimValueType::kNumber),
                                                   kPlainLayer, layerId_);
            AnimKeyCurve* curve = w ? AnimKeyCurve::Create() : nullptr;
            // On any failure both the curve and the child are freed and the function returns
            // before layerType_ is set, so the old type stays.
            if (!curve || AppendChild(w) < 0)
            {
                AnimKeyCurve::Destroy(curve);
                Delete(w);
                return;
            }
            w->SetKeyCurve(curve, false);
            if (fourthBase)
                w->baseNode_ = fourthBase;
        }
        else if (count == 4 && layerType_ == kQuaternionLayer && type == kEulerRotationLayer)
        {
            DestroyChildAt(3);
        }
    }
    layerType_ = type;
}

// The new node replaces the whole tail after this node, and the old tail is not relinked behind
// it; without destroyOld the caller keeps ownership of the old chain.
void AnimCurveChannelNode::SetNextLayerNode(AnimCurveChannelNode* node, bool destroyOld)
{
    if (node == nextLayer_)
        return;
    AnimCurveChannelNode* old = nextLayer_;
    nextLayer_ = node;
    if (destroyOld)
        Release(old);
    NotifyBase(kLayerChainChanged);
}

// A node without kLayerable maps every id to 0, so lookups land on the base layer.
int32_t AnimCurveChannelNode::EffectiveLayerId(int32_t id) const
{
    return HasFlag(kLayerable) ? id : 0;
}

// Relies on the chain being sorted by ascending layerId_ and stops at the first larger id.
// Example: in chain 0→2→5, id 3 stops at 5 and gives null.
AnimCurveChannelNode* AnimCurveChannelNode::LayerNodeOf(AnimCurveChannelNode* start, int32_t id)
{
    for (AnimCurveChannelNode* node = start; node; node = node->nextLayer_)
    {
        if (node->layerId_ == id)
            return node;
        if (node->layerId_ > id)
            return nullptr;
    }
    return nullptr;
}

AnimCurveChannelNode* AnimCurveChannelNode::FindLayerNode(AnimCurveChannelNode* start, int32_t id)
{
    return start ? LayerNodeOf(start, start->EffectiveLayerId(id)) : nullptr;
}

// Returns the last node whose successor's id is not below id, so a layer with that id belongs
// after it; it does not check whether the id already exists. Example: chain 0→2→5 and id 3 give
// node 2.
AnimCurveChannelNode* AnimCurveChannelNode::InsertionPointForLayer(AnimCurveChannelNode* start,
                                                                   int32_t id)
{
    if (id == 0 || !start)
        return nullptr;
    AnimCurveChannelNode* node = start;
    while (node->nextLayer_ && node->nextLayer_->layerId_ < id)
        node = node->nextLayer_;
    return node;
}

// The search starts at start's successor, so start itself is never unlinked. The detached node has
// its next link cleared so that releasing it does not take the tail, and its base set to start.
AnimCurveChannelNode* AnimCurveChannelNode::UnlinkLayer(AnimCurveChannelNode* start, int32_t id,
                                                        bool destroy)
{
    if (id == 0 || !start)
        return nullptr;
    AnimCurveChannelNode* before = start;
    while (before->nextLayer_ && before->nextLayer_->layerId_ != id)
        before = before->nextLayer_;
    AnimCurveChannelNode* node = before->nextLayer_;
    if (!node)
        return nullptr;
    before->nextLayer_ = node->nextLayer_;
    node->nextLayer_ = nullptr;
    node->baseNode_ = start;
    if (!destroy)
        return node;
    // With destroy the result is null even when a layer was found and released.
    Release(node);
    return nullptr;
}

AnimCurveChannelNode* AnimCurveChannelNode::MakeLayerNode(int32_t id) const
{
    // This call clones the tree structure with empty key curves and no keys, giving every node the
    // layer id.
    AnimCurveChannelNode* layer = Clone(false, false, true, id);
    if (!layer)
        return nullptr;
    int index = 0;
    StartLayerCurves(layer, this, layerType_, index);
    return layer;
}

// Unlike EnsureLayer, the layer goes directly after this node in place of the existing chain, with
// no regard to sorted order.
AnimCurveChannelNode* AnimCurveChannelNode::AddLayerNode(int32_t id, bool destroyOld)
{
    if (!HasFlag(kLayerable))
        return nullptr;
    AnimCurveChannelNode* layer = MakeLayerNode(id);
    if (layer)
        SetNextLayerNode(layer, destroyOld);
    return layer;
}

void AnimCurveChannelNode::EnsureLayer(int32_t id)
{
    // Ids at or below this node's own id are never added.
    if (!HasFlag(kLayerable) || id <= layerId_)
        return;
    AnimCurveChannelNode* before = this;
    while (before->nextLayer_ && before->nextLayer_->layerId_ < id)
        before = before->nextLayer_;
    if (before->nextLayer_ && before->nextLayer_->layerId_ == id)
        return;
    AnimCurveChannelNode* layer = MakeLayerNode(id);
    if (!layer)
        return;
    // Example: chain 0→2→5 and id 3 stop at node 2, and the new layer is linked between 2 and 5,
    // keeping the chain sorted.
    layer->nextLayer_ = before->nextLayer_;
    before->nextLayer_ = layer;
    NotifyBase(kLayerChainChanged);
}

AnimCurveChannelNode* AnimCurveChannelNode::LayerNodeFor(int32_t id, bool create)
{
    // For a non-layerable node the id becomes 0, so EnsureLayer adds nothing and the second lookup
    // finds the same result.
    AnimCurveChannelNode* node = FindLayerNode(this, id);
    if (!node && create)
    {
        EnsureLayer(id);
        node = FindLayerNode(this, id);
    }
    return node;
}

// --- Copies ---

AnimCurveChannelNode* AnimCurveChannelNode::Clone(bool copyMode, bool copyKeys, bool emptyCurves,
                                                  int32_t layerId) const
{
    // -1 keeps this node's own layer id.
    const int32_t id = layerId == -1 ? layerId_ : layerId;
    AnimCurveChannelNode* clone =
        copyMode ? CloneFresh(*this) : Create(Name(), UserNameText(), ValueType(), layerType_, id);
    if (!clone)
        return nullptr;
    clone->lockCount_ = lockCount_;
    clone->quaternionMode_ = quaternionMode_;
    clone->rotationOrder_ = rotationOrder_;
    clone->SetFlag(kTagged, HasFlag(kTagged));
    // Cleared values keep the clone from carrying this node's cached results.
    clone->ClearValues();
    clone->NotifyBase(kLayerChainChanged);
    // Only layer clones share the base node; a clone with id 0 is a base itself.
    if (id != 0)
        clone->baseNode_ = baseNode_;
    // copyKeys copies every key, emptyCurves alone gives a fresh empty curve, and with neither set
    // the clone has no curve.
    if (keyCurve_ && (copyKeys || emptyCurves))
    {
        AnimKeyCurve* curve =
            copyKeys ? CopyKeys(*keyCurve_, TimeValue::MinusInfinite(), TimeValue::Infinite())
                     : AnimKeyCurve::Create();
        if (!curve)
        {
            Delete(clone);
            return nullptr;
        }
        clone->keyCurve_ = curve;
    }
    // Children get the same layer id, so the whole subtree belongs to one layer. Any failure
    // deletes the partial clone and returns null. The layer chain (nextLayer_) is not copied.
    for (const AnimCurveChannelNode* child : children_)
    {
        AnimCurveChannelNode* copy = child->Clone(copyMode, copyKeys, emptyCurves, layerId);
        if (!copy || clone->AppendChild(copy) < 0)
        {
            Delete(copy);
            Delete(clone);
            return nullptr;
        }
    }
    return clone;
}

void AnimCurveChannelNode::CopyContent(AnimCurveChannelNode* dst, AnimCurveChannelNode* src,
                                       bool move)
{
    if (!dst || !src || dst == src)
        return;
    // Cached values are copied whatever the curves do.
    std::copy(src->values_, src->values_ + kValueCount, dst->values_);
    dst->valuesCount_ = src->valuesCount_;
    dst->valuesTime_ = src->valuesTime_;
    dst->valuesState_ = src->valuesState_;
    if (src->keyCurve_)
    {
        // Moving hands src's curve to dst and leaves src without one. Copying reuses dst's curve
        // if it has one, otherwise it makes a full copy, and a failed copy leaves dst unchanged.
        if (move)
        {
            AnimKeyCurve* curve = src->keyCurve_;
            src->SetKeyCurve(nullptr, false);
            dst->SetKeyCurve(curve, true);
        }
        else if (dst->keyCurve_)
        {
            dst->keyCurve_->CopyKeysFrom(*src->keyCurve_, true);
        }
        else if (AnimKeyCurve* copy =
                     CopyKeys(*src->keyCurve_, TimeValue::MinusInfinite(), TimeValue::Infinite()))
        {
            dst->SetKeyCurve(copy, true);
        }
    }
    // The type is set before the children are counted, so a W child that is added or removed is
    // already reflected in count.
    dst->SetLayerType(src->layerType_);
    const int count = dst->ChildCount() < src->ChildCount() ? dst->ChildCount() : src->ChildCount();
    for (int i = 0; i < count; ++i)
    {
        CopyContent(dst->ChildAt(i), src->ChildAt(i), move);
        SyncLayerChain(dst->ChildAt(i), src->ChildAt(i), move);
    }
}

// The walk merges two chains sorted by id. Dst layers below the next src id are released, missing
// ones are made with MakeLayerNode, and matching ones receive src's content. Example: dst 0→1→3
// and src 0→2→3 release 1, insert 2 and copy into 3.
void AnimCurveChannelNode::SyncLayerChain(AnimCurveChannelNode* dst, AnimCurveChannelNode* src,
                                          bool move)
{
    if (!dst || !src || dst == src)
        return;
    AnimCurveChannelNode* at = dst;
    for (AnimCurveChannelNode* layer = src->nextLayer_; layer; layer = layer->nextLayer_)
    {
        AnimCurveChannelNode* next = at->nextLayer_;
        // Layers that dst has and src lacks go.
        while (next && next->layerId_ < layer->layerId_)
        {
            at->nextLayer_ = next->nextLayer_;
            next->nextLayer_ = nullptr;
            Release(next);
            dst->NotifyBase(kLayerChainChanged);
            next = at->nextLayer_;
        }
        if (!next || next->layerId_ != layer->layerId_)
        {
            AnimCurveChannelNode* added = dst->MakeLayerNode(layer->layerId_);
            // If allocation fails, the walk stops with the chain only partly synced.
            if (!added)
                return;
            added->nextLayer_ = next;
            at->nextLayer_ = added;
            dst->NotifyBase(kLayerChainChanged);
            next = added;
        }
        CopyContent(next, layer, move);
        at = next;
    }
    // Dst layers beyond src's last layer are released.
    if (AnimCurveChannelNode* rest = at->nextLayer_)
    {
        at->nextLayer_ = nullptr;
        Release(rest);
        dst->NotifyBase(kLayerChainChanged);
    }
}

void AnimCurveChannelNode::CopyContentAndLayers(AnimCurveChannelNode* dst,
                                                AnimCurveChannelNode* src, bool move)
{
    CopyContent(dst, src, move);
    SyncLayerChain(dst, src, move);
}

AnimCurveChannelNode* AnimCurveChannelNode::CopyLayerInto(AnimCurveChannelNode* node, int32_t id,
                                                          AnimCurveChannelNode* src)
{
    // The layer is created if it is missing, and src's content is copied rather than moved.
    AnimCurveChannelNode* target = node ? node->LayerNodeFor(id, true) : nullptr;
    if (target)
        CopyContent(target, src, false);
    return target;
}

AnimCurveChannelNode* AnimCurveChannelNode::CopyRange(TimeValue start, TimeValue stop) const
{
    // The copy starts as layer type 0 with id 0; its type and id are set only after its children
    // exist.
    AnimCurveChannelNode* copy = Create(Name(), UserNameText(), ValueType(), 0, 0);
    if (!copy)
        return nullptr;
    // A node without a key curve gets none in the copy.
    if (keyCurve_ && !(copy->keyCurve_ = CopyKeys(*keyCurve_, start, stop)))
    {
        Delete(copy);
        return nullptr;
    }
    for (const AnimCurveChannelNode* child : children_)
    {
        AnimCurveChannelNode* childCopy = child->CopyRange(start, stop);
        if (!childCopy || copy->AppendChild(childCopy) < 0)
        {
            Delete(childCopy);
            Delete(copy);
            return nullptr;
        }
        // AddLayerNode makes the first layer only when the child copy is layerable; SyncLayerChain
        // then makes the rest of the chain match the child's.
        if (child->nextLayer_ && childCopy->AddLayerNode(child->nextLayer_->layerId_, true))
            SyncLayerChain(childCopy, const_cast<AnimCurveChannelNode*>(child), false);
    }
    // Setting the type after the children are appended lets a quaternion type see the copied child
    // count and add W only when three children were copied.
    copy->SetLayerType(layerType_);
    copy->layerId_ = layerId_;
    return copy;
}

AnimCurveChannelNode* AnimCurveChannelNode::CopyRangeWithLayers(TimeValue start,
                                                                TimeValue stop) const
{
    AnimCurveChannelNode* copy = CopyRange(start, stop);
    // The node's own layer chain is rebuilt the same way each child's chain is in CopyRange.
    if (copy && nextLayer_ && copy->AddLayerNode(nextLayer_->layerId_, true))
        SyncLayerChain(copy, const_cast<AnimCurveChannelNode*>(this), false);
    return copy;
}

} // namespace kit
