// Candidates of channel trees: values set at a time without keys, answered by the values block
// until they are cleared or committed into the curves of one layer, and the inverse of layer
// blending that committing needs.
#include "animation/AnimCurveChannelNode.h"

#include "animation/ChannelScratch.h"
#include "foundation/AffineMatrix.h"
#include "foundation/KitMemory.h"
#include "scene/EulerOrderMath.h"

#include <algorithm>

namespace kit
{

namespace
{

// Reads exactly three doubles from v and leaves the fourth component to the Vec4d three-argument
// constructor.
Vec4d Triple(const double* v)
{
    return Vec4d(v[0], v[1], v[2]);
}

// Builds the rotation matrix for an Euler triple in the given rotation order, so the layers of an
// Euler channel can be multiplied as matrices.
AffineMatrix EulerMatrix(int32_t order, const double* euler)
{
    AffineMatrix m;
    EulerOrderMath::MatrixFromEuler(order, m, Triple(euler));
    return m;
}

// Reads four doubles from v and passes them to the constructor in the same order, matching the
// component order LayerTotal writes with q.Data().
Quaternion4d QuaternionOf(const double* v)
{
    return Quaternion4d(v[0], v[1], v[2], v[3]);
}

// The quaternion of an Euler XYZ triple.
Quaternion4d QuaternionOfEuler(const double* euler)
{
    AffineMatrix m;
    m.ReplaceEulerRotation(Triple(euler));
    return m.QuaternionRotation();
}

} // namespace

// Turns caller-facing values into the form the layers blend and returns how many it wrote. A
// quaternion node without its own curve, given exactly three values, reads them as Euler XYZ and
// writes four quaternion components, so out must hold max(count, 4). Every other case copies count
// values unchanged: for example, count 3 on a plain node writes 3.
int AnimCurveChannelNode::LayerTotal(const double* values, int count, double* out) const
{
    if (layerType_ == kQuaternionLayer && !keyCurve_ && count == 3)
    {
        const Quaternion4d q = QuaternionOfEuler(values);
        std::copy(q.Data(), q.Data() + 4, out);
        return 4;
    }
    std::copy(values, values + count, out);
    return count;
}

// Candidate times are kept in warped time. KeyCandidate calls this on the base node, so the base
// node's warp decides.
TimeValue AnimCurveChannelNode::CandidateTime(TimeValue time)
{
    return timeWarp_ ? WarpedTime(time, true, 0) : time;
}

// Works only on the base layer node (layerId_ 0) and returns how many input values the node and
// its children consumed; null values consume nothing. First, channels without keys get defaults
// through LayerValueForTotal. Then the values block is rebuilt, and the candidate is passed down
// to the children.
int AnimCurveChannelNode::SetCandidate(TimeValue time, const double* values, int count,
                                       int32_t layerId)
{
    if (layerId_ != 0 || !values)
        return 0;
    const int32_t id = EffectiveLayerId(layerId);
    time = CandidateTime(time);

    // Channels without keys in any layer take the candidate as the layer's default values.
    const bool ownKeyless = !parent_ && keyCurve_ && KeyCount(true) == 0;
    // The search stops at the first child with no keys on it; one keyless child is enough to run
    // the default pass.
    bool anyKeyless = ownKeyless;
    for (int i = 0; i < ChildCount() && !anyKeyless; ++i)
        anyKeyless = KeyCountOnChild(i) == 0;
    if (anyKeyless)
    {
        // total needs at least four slots because LayerTotal may expand three Euler values into
        // four quaternion components.
        ChannelScratch total(std::max(count, 4)), layerValues(ChannelValueCount());
        const int totalCount =
            LayerTotal(values, std::min(count, total.Capacity()), total.Values());
        // The defaults are layer-space values: combined with every other layer, they give back the
        // candidate. n is 0 when the capacities are too small, and then no default is set.
        const int n = LayerValueForTotal(layerValues.Values(), layerValues.Capacity(),
                                         total.Values(), totalCount, time, id, nullptr);
        // Creates the layer before the lookup, so LayerNodeOf can find it for a layer that did not
        // exist yet.
        EnsureLayer(id);
        if (AnimCurveChannelNode* layer = LayerNodeOf(this, id); layer && n > 0)
        {
            int at = 0;
            // When the node has its own curve, slot 0 of layerValues belongs to it, and the
            // children's values start at slot 1.
            if (keyCurve_)
            {
                if (ownKeyless && layer->keyCurve_)
                {
                    layer->keyCurve_->SetDefaultValue(float(layerValues.Values()[0]));
                    ForgetCachePair(*layer->keyCurve_);
                }
                ++at;
            }
            // Only children with no keys take a default; keyed children keep their curves. The
            // loop is bounded by n, so it never reads past the converted values.
            for (int i = 0; i < ChildCount() && at + i < n; ++i)
            {
                AnimCurveChannelNode* child = layer->ChildAt(i);
                if (KeyCountOnChild(i) != 0 || !child || !child->keyCurve_)
                    continue;
                child->keyCurve_->SetDefaultValue(float(layerValues.Values()[at + i]));
                ForgetCachePair(*child->keyCurve_);
            }
        }
    }

    // A new candidate invalidates nothing below: the block becomes valid at the warped time and is
    // refilled from zero.
    candidateState_ = kCandidatePending;
    valuesState_ = kValuesValid;
    valuesTime_ = time;
    valuesCount_ = 0;
    int used = 0;
    if (keyCurve_ && used < count)
        values_[valuesCount_++] = values[used++];
    // A quaternion node keeps its three Euler angles in the block. Each child gets one quaternion
    // component. With fewer than three values left, it returns only what the own curve took.
    // Example: count 4 with an own curve consumes 1 + 3 = 4.
    if (layerType_ == kQuaternionLayer)
    {
        if (count - used < 3)
            return used;
        const double* euler = values + used;
        for (int i = 0; i < 3 && valuesCount_ < kValueCount; ++i)
            values_[valuesCount_++] = euler[i];
        const Quaternion4d q = QuaternionOfEuler(euler);
        for (int i = 0; i < ChildCount() && i < 4; ++i)
        {
            const double component = q[i];
            children_[i]->SetCandidate(time, &component, 1, 0);
        }
        return used + 3;
    }
    // The block records only the first value of each child's span, and the cursor then advances by
    // what the child consumed. The step is at least 1, so a child that consumes nothing still
    // moves the loop forward.
    for (AnimCurveChannelNode* child : children_)
    {
        if (used >= count)
            break;
        if (valuesCount_ < kValueCount)
            values_[valuesCount_++] = values[used];
        used += std::max(1, child->SetCandidate(time, values + used, count - used, 0));
    }
    return used;
}

// Warps the time and writes straight into the curve caches of the layer, bypassing the values
// block.
int AnimCurveChannelNode::SetCurveCandidates(TimeValue time, const double* values, int count,
                                             int32_t layerId)
{
    return CurveCandidatesAt(CandidateTime(time), values, count, layerId);
}

// Expects an already warped time. Each node it passes clears its own candidate and invalidates its
// block. On the target layer, the own value goes into the curve cache, and also into the default
// when the curve has no keys; children consume the following values in order. Other layers walk
// the chain, which stays sorted by ascending id.
int AnimCurveChannelNode::CurveCandidatesAt(TimeValue time, const double* values, int count,
                                            int32_t layerId)
{
    if (!values)
        return 0;
    candidateState_ = kNoCandidate;
    valuesState_ = kValuesInvalid;
    const int32_t id = EffectiveLayerId(layerId);
    if (id == layerId_)
    {
        int used = 0;
        if (keyCurve_ && used < count)
        {
            const float value = float(values[used++]);
            keyCurve_->SetCache(time, value);
            if (keyCurve_->KeyCount() == 0)
                keyCurve_->SetDefaultValue(value);
        }
        for (AnimCurveChannelNode* child : children_)
            used += child->CurveCandidatesAt(time, values + used, count - used, layerId);
        return used;
    }
    // At the end of the chain a new layer is appended; the recursion below then reaches it.
    if (!nextLayer_)
    {
        if (!AddLayerNode(id, true))
            return 0;
    }
    else if (nextLayer_->layerId_ > id)
    {
        // Inserts before a higher id to keep the order. The tail is detached so that AddLayerNode
        // creates the node directly after this one, and then it is reattached. Example: chain 0→5
        // with id 3 becomes 0→3→5. On failure the old link is put back.
        AnimCurveChannelNode* after = nextLayer_;
        nextLayer_ = nullptr;
        AnimCurveChannelNode* inserted = AddLayerNode(id, false);
        if (!inserted)
        {
            nextLayer_ = after;
            return 0;
        }
        inserted->nextLayer_ = after;
        NotifyBase(kLayerChainChanged);
    }
    return nextLayer_->CurveCandidatesAt(time, values, count, layerId);
}

// Commits only a valid, pending candidate on the base node. It converts the block back to layer
// totals (Euler angles become a quaternion where needed), inverts the blending, and writes the
// result into the layer's curve caches.
bool AnimCurveChannelNode::CommitCandidate(int32_t layerId)
{
    if (layerId_ != 0 || valuesState_ != kValuesValid || candidateState_ != kCandidatePending)
        return false;
    const int32_t id = EffectiveLayerId(layerId);
    const TimeValue time = valuesTime_;
    // A quaternion node's block holds Euler angles: its layers blend quaternions.
    double total[kValueCount];
    const int totalCount = LayerTotal(values_, valuesCount_, total);
    ChannelScratch layerValues(ChannelValueCount());
    const int n = LayerValueForTotal(layerValues.Values(), layerValues.Capacity(), total,
                                     totalCount, time, id, nullptr);
    // The block's time was warped when the candidate was set.
    CurveCandidatesAt(time, layerValues.Values(), n, id);
    // CurveCandidatesAt reset both states on this node, so they are set again afterwards: the
    // block stays readable as the committed value.
    candidateState_ = kCandidateCommitted;
    valuesState_ = kValuesValid;
    return true;
}

// Gives the block only while it is valid, truncated to capacity.
int AnimCurveChannelNode::CandidateValues(double* out, int capacity) const
{
    if (!IsValuesValid() || !out)
        return 0;
    const int n = std::min<int>(valuesCount_, capacity);
    std::copy(values_, values_ + n, out);
    return n;
}

// Unlike CandidateValues, copies whether the block is valid or not and always reports its time. A
// null out gives just the count and the time.
int AnimCurveChannelNode::ValuesBlock(double* out, int capacity, TimeValue& time) const
{
    time = valuesTime_;
    const int n = std::min<int>(valuesCount_, capacity);
    if (out)
        std::copy(values_, values_ + n, out);
    return n;
}

// Collects cached curve values depth first, own value before the children. time is overwritten by
// each curve visited, so the last curve wins. Example: a node with a curve and three child curves
// writes 4 values.
int AnimCurveChannelNode::CurveCacheValues(double* out, int capacity, TimeValue& time) const
{
    int written = 0;
    if (keyCurve_)
    {
        if (written < capacity)
            out[written++] = keyCurve_->CachedValue();
        time = keyCurve_->CachedTime();
    }
    for (const AnimCurveChannelNode* child : children_)
        written += child->CurveCacheValues(out + written, capacity - written, time);
    return written;
}

// Walks the chain in ascending id order. A pending candidate on the target node is committed
// first, so its caches include it. Passing a higher id means the layer does not exist, and
// identity is written. A pending candidate on the last node is inverted from the block without
// writing any curve.
int AnimCurveChannelNode::LayerValues(double* out, int capacity, TimeValue& time, int32_t layerId)
{
    const int32_t id = EffectiveLayerId(layerId);
    for (AnimCurveChannelNode* node = this; node; node = node->nextLayer_)
    {
        if (node->candidateState_ == kCandidatePending && node->layerId_ == id)
            node->CommitCandidate(id);
        if (node->layerId_ == id)
            return node->CurveCacheValues(out, capacity, time);
        if (node->layerId_ > id)
        {
            LayerIdentity(out, capacity);
            return 0;
        }
        if (node->candidateState_ == kCandidatePending && !node->nextLayer_)
        {
            time = node->valuesTime_;
            double total[kValueCount];
            const int totalCount = node->LayerTotal(node->values_, node->valuesCount_, total);
            return node->LayerValueForTotal(out, capacity, total, totalCount, node->valuesTime_, id,
                                            nullptr);
        }
    }
    return 0;
}

// Inverse of layer blending: finds the value that the given layer must hold so that all layers
// together give total. It returns 0 unless both capacity and totalCount reach ChannelValueCount.
// The lambda evaluates one layer node into a shared scratch buffer starting from identity, so each
// call overwrites the previous result.
int AnimCurveChannelNode::LayerValueForTotal(double* out, int capacity, const double* total,
                                             int totalCount, TimeValue time, int32_t layerId,
                                             int* hint)
{
    const int count = ChannelValueCount();
    if (!out || !total || capacity < count || totalCount < count)
        return 0;
    const int32_t id = EffectiveLayerId(layerId);
    ChannelScratch layer(count);
    auto layerValues = [&](AnimCurveChannelNode* node)
    {
        LayerIdentity(layer.Values(), count);
        bool truncated = false;
        node->EvaluateNode(layer.Values(), count, time, hint, OneLayer(false), 0, truncated);
        return layer.Values();
    };
    switch (CombineKind())
    {
    // Every other layer is folded into rest, by sum or by product. Example: total 10 with other
    // layers 2 and 3 gives rest 5 and out 5; for scaling, total 12 with others 2 and 3 gives 12 /
    // 6 = 2. rest aliases out, and each index is read before it is written.
    case kPlainLayer:
    case kTranslationLayer:
    case kScalingLayer:
    {
        const bool multiply = CombineKind() == kScalingLayer;
        double* rest = out;
        LayerIdentity(rest, count);
        for (AnimCurveChannelNode* node = this; node; node = node->nextLayer_)
            if (node->layerId_ != id)
            {
                const double* v = layerValues(node);
                for (int i = 0; i < count; ++i)
                    rest[i] = multiply ? rest[i] * v[i] : rest[i] + v[i];
            }
        for (int i = 0; i < count; ++i)
            out[i] = multiply ? total[i] / rest[i] : total[i] - rest[i];
        return count;
    }
    // Layers multiply in chain order, so total = below · L · above. L is then below⁻¹ · total ·
    // above⁻¹, converted back to angles in rotationOrder_.
    case kEulerRotationLayer:
    {
        AffineMatrix below, above;
        for (AnimCurveChannelNode* node = this; node; node = node->nextLayer_)
            if (node->layerId_ != id)
            {
                AffineMatrix& product = node->layerId_ < id ? below : above;
                product = product * EulerMatrix(rotationOrder_, layerValues(node));
            }
        const AffineMatrix wanted =
            below.Inverted() * EulerMatrix(rotationOrder_, total) * above.Inverted();
        const Vec4d euler = EulerOrderMath::EulerFromMatrix(rotationOrder_, wanted);
        out[0] = euler.x;
        out[1] = euler.y;
        out[2] = euler.z;
        return 3;
    }
    // The children's curves give the current value, with identity components for missing curves.
    // wanted is flipped into the same hemisphere, so the result stays near what the layer holds.
    // Conjugates serve as inverses of unit quaternions in below* · wanted · above*.
    case kQuaternionLayer:
    {
        Quaternion4d wanted = QuaternionOf(total);
        double current[4] = {0.0, 0.0, 0.0, 1.0};
        for (int i = 0; i < 4 && i < ChildCount(); ++i)
            if (AnimKeyCurve* curve = children_[i]->keyCurve_)
                current[i] = curve->EvaluateCached(time, hint);
        if (wanted.Dot4(QuaternionOf(current)) < 0.0)
            wanted = -wanted;
        Quaternion4d below, above;
        for (AnimCurveChannelNode* node = this; node; node = node->nextLayer_)
            if (node->layerId_ != id)
            {
                Quaternion4d& product = node->layerId_ < id ? below : above;
                product = product.Multiply(QuaternionOf(layerValues(node)));
            }
        below.ConjugateInPlace();
        above.ConjugateInPlace();
        const Quaternion4d q = below.Multiply(wanted).Multiply(above);
        std::copy(q.Data(), q.Data() + 4, out);
        return 4;
    }
    // Kinds without a blend rule pass the totals through.
    default:
        std::copy(total, total + count, out);
        return count;
    }
}

// Keys the candidate into one layer. The source is the valid block, whose time is kept unless a
// time is given. With no candidate, it is the curve caches at the given time; otherwise the
// channel is evaluated at time. An infinite time or no values clears the candidate and returns
// false. The values are then inverted into layer space, written into the caches, and keyed.
bool AnimCurveChannelNode::KeyCandidate(int* hint, int32_t layerId, const uint8_t* mask,
                                        const CandidateKeySettings& settings, TimeValue time)
{
    AnimCurveChannelNode* base = baseNode_ ? baseNode_ : this;
    const bool noTime = time == TimeValue::Infinite();
    const int count = ChannelValueCount();
    ChannelScratch total(std::max(count, kValueCount));
    int n = 0;
    TimeValue at = time;
    if (IsValuesValid())
    {
        n = ValuesBlock(total.Values(), total.Capacity(), at);
        if (!noTime)
            at = time;
    }
    else if (candidateState_ == kNoCandidate)
    {
        if (noTime)
        {
            // Nothing to key.
            base->ClearCandidate(0, true);
            return false;
        }
        n = CurveCacheValues(total.Values(), total.Capacity(), at);
        // The caller's time replaces the time the caches report.
        at = time;
    }
    else
    {
        n = Evaluate(total.Values(), total.Capacity(), time, hint, true);
    }
    if (at == TimeValue::Infinite() || n == 0)
    {
        base->ClearCandidate(0, true);
        return false;
    }
    at = base->CandidateTime(at);

    const int32_t id = EffectiveLayerId(layerId);
    // The scratch holds at least four slots for the Euler-to-quaternion expansion in LayerTotal.
    ChannelScratch layerTotal(std::max(n, 4)), layer(count);
    const int totalCount = LayerTotal(total.Values(), n, layerTotal.Values());
    const int layerCount = LayerValueForTotal(layer.Values(), layer.Capacity(), layerTotal.Values(),
                                              totalCount, at, id, hint);
    if (layerType_ == kEulerRotationLayer && layerCount == 3 && candidateState_ != kNoCandidate)
    {
        // Next to what the layer holds now, not a whole turn away.
        double own[3] = {};
        // If the layer node is missing, own stays at zero, and FilterEuler picks the angles that
        // are equivalent and nearest to it.
        if (AnimCurveChannelNode* node = LayerNodeOf(this, id))
        {
            bool truncated = false;
            node->EvaluateNode(own, 3, at, hint, OneLayer(true), 0, truncated);
        }
        Vec4d continuous;
        EulerOrderMath::FilterEuler(rotationOrder_, continuous, Triple(layer.Values()),
                                    Triple(own));
        std::copy(&continuous.x, &continuous.x + 3, layer.Values());
    }
    // Keys are made from these caches, so writing them must come before KeysFromCache.
    CurveCandidatesAt(at, layer.Values(), layerCount, id);
    if (AnimCurveChannelNode* node = LayerNodeOf(this, id))
        node->KeysFromCache(hint, mask, settings);
    base->ClearCandidate(0, true);
    return true;
}

// Inserts a key at the cached time and value of each curve selected by the mask that has a cache.
// Child i is checked with bit i and gets the mask offset by i.
void AnimCurveChannelNode::KeysFromCache(int* hint, const uint8_t* mask,
                                         const CandidateKeySettings& settings)
{
    if (keyCurve_ && MaskBit(mask, 0) && keyCurve_->HasCache())
        keyCurve_->InsertKeyKeepingShape(hint, settings.interpolation, settings.tangentMode,
                                         settings.tcbOption, true, TimeValue::Infinite(),
                                         settings.tolerance);
    for (int i = 0; i < ChildCount(); ++i)
        if (MaskBit(mask, i))
            children_[i]->KeysFromCache(hint, mask ? mask + i : nullptr, settings);
}

// --- Snapshots ---

ChannelStateSnapshot* AnimCurveChannelNode::SaveState() const
{
    // Returns null when allocation fails; the snapshot is freed with DestroySnapshot.
    ChannelStateSnapshot* snapshot = KitNew<ChannelStateSnapshot>();
    if (snapshot)
        SaveInto(*snapshot);
    return snapshot;
}

// The whole values array is copied, whatever valuesCount_ is. The curve fields are filled only
// when a curve exists. The layer chain is saved as a linked list of records through nextLayer.
void AnimCurveChannelNode::SaveInto(ChannelStateSnapshot& snapshot) const
{
    snapshot.candidateState = candidateState_;
    snapshot.valuesState = valuesState_;
    std::copy(values_, values_ + kValueCount, snapshot.values);
    snapshot.valuesCount = valuesCount_;
    snapshot.valuesTime = valuesTime_;
    snapshot.layerId = layerId_;
    snapshot.hasCurve = keyCurve_ != nullptr;
    if (keyCurve_)
    {
        snapshot.cacheValue = keyCurve_->CachedValue();
        snapshot.cacheTime = keyCurve_->CachedTime();
        snapshot.defaultValue = keyCurve_->DefaultValue();
    }
    // A record has four child slots: further children are not kept.
    for (int i = 0; i < ChannelStateSnapshot::kChildSlots; ++i)
    {
        const AnimCurveChannelNode* child = ChildAt(i);
        if (child && (snapshot.children[i] = KitNew<ChannelStateSnapshot>()))
            child->SaveInto(*snapshot.children[i]);
    }
    if (nextLayer_ && (snapshot.nextLayer = KitNew<ChannelStateSnapshot>()))
        nextLayer_->SaveInto(*snapshot.nextLayer);
}

// With dropMissingLayers on the base node, layers whose ids are missing from the snapshot chain
// are unlinked and released first. After that, records are matched to children and layers by
// position, not by id. Cache and default are restored only when both the node and the record have
// a curve.
void AnimCurveChannelNode::RestoreState(const ChannelStateSnapshot& snapshot,
                                        bool dropMissingLayers)
{
    if (dropMissingLayers && baseNode_ == this)
    {
        AnimCurveChannelNode* at = this;
        while (AnimCurveChannelNode* next = at->nextLayer_)
        {
            bool recorded = false;
            for (const ChannelStateSnapshot* r = snapshot.nextLayer; r && !recorded;
                 r = r->nextLayer)
                recorded = r->layerId == next->layerId_;
            if (recorded)
            {
                at = next;
                continue;
            }
            // The released node's link is cleared so it no longer points into the chain. at stays
            // in place, so the new successor is checked next.
            at->nextLayer_ = next->nextLayer_;
            next->nextLayer_ = nullptr;
            Release(next);
        }
    }
    candidateState_ = snapshot.candidateState;
    valuesState_ = snapshot.valuesState;
    std::copy(snapshot.values, snapshot.values + kValueCount, values_);
    valuesCount_ = snapshot.valuesCount;
    valuesTime_ = snapshot.valuesTime;
    if (keyCurve_ && snapshot.hasCurve)
    {
        keyCurve_->SetCache(snapshot.cacheTime, snapshot.cacheValue);
        keyCurve_->SetDefaultValue(snapshot.defaultValue);
    }
    for (int i = 0; i < ChannelStateSnapshot::kChildSlots; ++i)
        if (AnimCurveChannelNode* child = ChildAt(i); child && snapshot.children[i])
            child->RestoreState(*snapshot.children[i], false);
    if (nextLayer_ && snapshot.nextLayer)
        nextLayer_->RestoreState(*snapshot.nextLayer, false);
}

void AnimCurveChannelNode::DestroySnapshot(ChannelStateSnapshot* snapshot)
{
    // The records of a layer chain follow each other: walked, not nested.
    while (snapshot)
    {
        // The next record is read before this one is deleted. Children recurse, while the chain
        // itself is followed in this loop.
        ChannelStateSnapshot* next = snapshot->nextLayer;
        for (ChannelStateSnapshot* child : snapshot->children)
            DestroySnapshot(child);
        KitDelete(snapshot);
        snapshot = next;
    }
}

} // namespace kit

namespace kit
{

// all is cleared when a key's interpolation shares no bit with mask; any is set by any key. With
// withLayers, each node, its children included, also walks its own layer chain.
void AnimCurveChannelNode::KeyInterpolationCheck(uint32_t mask, bool withLayers, bool& all,
                                                 bool& any) const
{
    for (const AnimCurveChannelNode* node = this; node;
         node = withLayers ? node->nextLayer_ : nullptr)
    {
        if (const AnimKeyCurve* curve = node->keyCurve_)
            for (int k = 0; k < curve->KeyCount(); ++k)
            {
                any = true;
                if ((KeyFlags::InterpolationOf(curve->KeyFlagsAt(k)) & mask) == 0)
                    all = false;
            }
        for (const AnimCurveChannelNode* child : node->children_)
            child->KeyInterpolationCheck(mask, withLayers, all, any);
    }
}

// True only when at least one key exists and every key matches; with no keys at all, the result is
// false.
bool AnimCurveChannelNode::AllKeysMatch(uint32_t mask, bool withLayers) const
{
    bool all = true;
    bool any = false;
    KeyInterpolationCheck(mask, withLayers, all, any);
    return all && any;
}

} // namespace kit
