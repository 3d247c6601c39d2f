// Evaluation of channel trees: time warps, the values cache, layer blending and the values
// that layers combine by.
#include "animation/AnimCurveChannelNode.h"

#include "animation/AnimKeyCurve.h"
#include "animation/ChannelScratch.h"
#include "foundation/AffineMatrix.h"
#include "scene/EulerOrderMath.h"

#include <algorithm>

namespace kit
{

namespace
{

AffineMatrix EulerMatrix(int32_t order, const double* euler)
{
    AffineMatrix m;
    EulerOrderMath::MatrixFromEuler(order, m, Vec4d(euler[0], euler[1], euler[2]));
    return m;
}

AffineMatrix XyzMatrix(const double* euler)
{
    AffineMatrix m;
    m.SetRotationEulerXYZ(Vec4d(euler[0], euler[1], euler[2]));
    return m;
}

void WriteTriple(double* out, const Vec4d& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

} // namespace

// Full evaluation: Blended(useCache) mode at warp depth 0, and the truncation flag is dropped.
// Returns the number of doubles written, or 0 when out is null.
int AnimCurveChannelNode::Evaluate(double* out, int capacity, TimeValue time, int* hint,
                                   bool useCache)
{
    bool truncated = false;
    return out ? EvaluateNode(out, capacity, time, hint, Blended(useCache), 0, truncated) : 0;
}

// Works out the rotation in a local three-slot array, so a small buffer still gets the leading
// values. For example, capacity 2 with a count of 3 copies the first two angles and returns 2.
int AnimCurveChannelNode::RotationEvaluate(double* out, int capacity, TimeValue time, int* hint,
                                           bool useCache)
{
    if (!out)
        return 0;
    double rotation[3];
    bool truncated = false;
    const int count = RotationValues(rotation, time, hint, Blended(useCache), 0, truncated);
    const int written = std::min(count, capacity);
    std::copy(rotation, rotation + written, out);
    return written;
}

// Returns 0 when out is null or FindLayerNode finds no node for layerId. Otherwise evaluation
// starts at that layer's node. It differs from EvaluateLayerCached only in the flag passed to
// OneLayer.
int AnimCurveChannelNode::EvaluateLayer(double* out, int capacity, TimeValue time, int32_t layerId,
                                        int* hint)
{
    AnimCurveChannelNode* layer = FindLayerNode(this, layerId);
    bool truncated = false;
    return out && layer
               ? layer->EvaluateNode(out, capacity, time, hint, OneLayer(false), 0, truncated)
               : 0;
}

int AnimCurveChannelNode::EvaluateLayerCached(double* out, int capacity, TimeValue time,
                                              int32_t layerId, int* hint)
{
    AnimCurveChannelNode* layer = FindLayerNode(this, layerId);
    bool truncated = false;
    return out && layer
               ? layer->EvaluateNode(out, capacity, time, hint, OneLayer(true), 0, truncated)
               : 0;
}

// The warp node's single output is read as seconds. It is always evaluated in Blended mode with
// capacity 1 and its own hint, whatever the caller's mode. When it writes nothing, time passes
// through unchanged.
TimeValue AnimCurveChannelNode::WarpedTime(TimeValue time, bool useCache, int warpDepth)
{
    // A warp already being evaluated further up would warp itself: it is left out, as are
    // warps nested past the limit.
    AnimCurveChannelNode* warp = timeWarp_;
    if (!warp || warp->warping_ || warpDepth >= kMaxWarpDepth)
        return time;
    double seconds = 0.0;
    int hint = 0;
    bool truncated = false;
    // The flag must be raised before the nested evaluation and lowered after it. While it is up, a
    // warp chain that leads back to this warp gets the time unwarped.
    warp->warping_ = true;
    const int written =
        warp->EvaluateNode(&seconds, 1, time, &hint, Blended(useCache), warpDepth + 1, truncated);
    warp->warping_ = false;
    // FromSeconds saturates infinite values and takes NaN as 0.
    return written > 0 ? TimeValue::FromSeconds(seconds) : time;
}

// Concatenates the children's outputs in child order, each child getting only the space still
// left. The loop stops as soon as the buffer is exactly full, even if later children would write
// nothing. For example, capacity 3 with four one-value children writes 3, skips the fourth child
// and sets truncated.
int AnimCurveChannelNode::EvaluateChildren(double* out, int capacity, TimeValue time, int* hint,
                                           const EvalMode& mode, int warpDepth, bool& truncated)
{
    int written = 0;
    for (AnimCurveChannelNode* child : children_)
    {
        if (written == capacity)
        {
            truncated = true;
            break;
        }
        written += child->EvaluateNode(out + written, capacity - written, time, hint, mode,
                                       warpDepth, truncated);
    }
    return written;
}

// Steps run in this order: warp the time, try the values block, handle a leaf, sample the own
// curve and the children or rotation, blend the following layer, convert a quaternion to Euler,
// write the rotation, then store the values. truncated is only ever set here, never cleared.
int AnimCurveChannelNode::EvaluateNode(double* out, int capacity, TimeValue time, int* hint,
                                       const EvalMode& mode, int warpDepth, bool& truncated)
{
    if (mode.warp && timeWarp_)
        time = WarpedTime(time, mode.curveCache, warpDepth);
    // Only nodes of layer 0 use the values block. The test runs after warping, so valuesTime_ is
    // compared with the warped time. kValuesAnyTime makes any time a hit.
    if (mode.valuesCache && valuesState_ == kValuesValid && layerId_ == 0 &&
        (valuesTime_ == time || HasFlag(kValuesAnyTime)))
    {
        const int written = std::min<int>(valuesCount_, capacity);
        std::copy(values_, values_ + written, out);
        truncated = truncated || written < valuesCount_;
        return written;
    }

    // A node with no children and no following layer to blend is a leaf; without a curve it yields
    // 0 values.
    if (children_.IsEmpty() && !(mode.layers && nextLayer_))
    {
        // A leaf: its curve's value alone.
        if (!keyCurve_)
            return 0;
        if (capacity < 1)
        {
            truncated = true;
            return 0;
        }
        out[0] = SampleCurve(time, hint, mode.curveCache);
        if (mode.valuesCache && layerId_ == 0)
            StoreValues(out, 1, time);
        return 1;
    }

    // cut tracks this node's own losses apart from the caller's truncated, so the store below is
    // skipped only when this node itself dropped values.
    bool cut = false;
    int written = 0;
    if (keyCurve_)
    {
        const double value = SampleCurve(time, hint, mode.curveCache);
        if (capacity > 0)
            out[written++] = value;
        else
            cut = true;
    }
    // Rotations and quaternions are worked out whole, then written as far as they fit.
    double rotation[4] = {0.0, 0.0, 0.0, 1.0};
    int rotationCount = 0;
    const bool quaternion = layerType_ == kQuaternionLayer;
    // A layer-0 quaternion node outside a layer view hands out an Euler triple instead of four
    // components.
    const bool eulerOut = quaternion && layerId_ == 0 && !mode.layerView;
    if (quaternion)
    {
        // Each of the first four children fills one component, and any further children are
        // ignored. Components with no child keep the identity (0, 0, 0, 1). Each child gets
        // exactly one slot, so its truncation is ignored.
        rotationCount = std::min(ChildCount(), 4);
        for (int i = 0; i < rotationCount; ++i)
        {
            bool ignored = false;
            children_[i]->EvaluateNode(&rotation[i], 1, time, hint, mode, warpDepth, ignored);
        }
    }
    else if (layerType_ == kEulerRotationLayer)
    {
        rotationCount = RotationValues(rotation, time, hint, mode, warpDepth, cut);
    }
    else
    {
        written +=
            EvaluateChildren(out + written, capacity - written, time, hint, mode, warpDepth, cut);
    }

    if (mode.layers && nextLayer_)
    {
        // The scratch holds at least 4 values so a quaternion layer fits. mode.layers stays set,
        // so the next layer blends its own successors first and the chain folds from its far end.
        ChannelScratch layer(std::max(written, 4));
        bool ignored = false;
        const int layerCount = nextLayer_->EvaluateNode(layer.Values(), layer.Capacity(), time,
                                                        nullptr, mode, warpDepth, ignored);
        if (keyCurve_)
        {
            // A node with its own curve blends only that first value: plain and translation layers
            // add, scaling multiplies, and other types keep the base value.
            if (written > 0 && layerCount > 0)
            {
                if (layerType_ == kPlainLayer || layerType_ == kTranslationLayer)
                    out[0] += layer.Values()[0];
                else if (layerType_ == kScalingLayer)
                    out[0] *= layer.Values()[0];
            }
        }
        else if (layerType_ == kEulerRotationLayer)
        {
            // Both rotations are turned into matrices in this node's rotationOrder_, base times
            // layer, and converted back. This happens only when both sides gave three angles.
            if (rotationCount == 3 && layerCount >= 3)
                WriteTriple(rotation,
                            EulerOrderMath::EulerFromMatrix(
                                rotationOrder_, EulerMatrix(rotationOrder_, rotation) *
                                                    EulerMatrix(rotationOrder_, layer.Values())));
        }
        else if (quaternion)
        {
            if (rotationCount == 4 && layerCount >= 4)
            {
                const double* b = layer.Values();
                const Quaternion4d q =
                    Quaternion4d(rotation[0], rotation[1], rotation[2], rotation[3])
                        .Multiply(Quaternion4d(b[0], b[1], b[2], b[3]));
                std::copy(q.Data(), q.Data() + 4, rotation);
            }
        }
        else
        {
            // The count is also capped by the next layer's child count. For example, if 3 values
            // were written and the next layer has 2 children, only the first two are combined.
            CombineLayers(out, std::min(written, nextLayer_->ChildCount()), layer.Values(),
                          layerCount);
        }
    }

    // The conversion runs after blending, so quaternion layers compose as quaternions before the
    // result becomes three angles.
    if (eulerOut)
    {
        AffineMatrix m;
        m.ReplaceQuaternionRotation(
            Quaternion4d(rotation[0], rotation[1], rotation[2], rotation[3]));
        WriteTriple(rotation, m.EulerRotation());
        rotationCount = 3;
    }
    if (rotationCount > 0)
    {
        // Rotation values follow the own curve value. A partial fit writes a prefix and marks cut.
        const int fits = std::min(rotationCount, capacity - written);
        std::copy(rotation, rotation + fits, out + written);
        written += fits;
        cut = cut || fits < rotationCount;
    }

    // The block holds four values: a node that writes more, or did not write all it had, is
    // not kept.
    if (mode.valuesCache && layerId_ == 0 && !cut && written <= kValueCount)
        StoreValues(out, written, time);
    truncated = truncated || cut;
    return written;
}

// Combines element by element over the shorter of the two counts: scaling layers multiply, all
// other types add.
void AnimCurveChannelNode::CombineLayers(double* values, int count, const double* layer,
                                         int layerCount) const
{
    const int n = std::min(count, layerCount);
    if (layerType_ == kScalingLayer)
        for (int i = 0; i < n; ++i)
            values[i] *= layer[i];
    else
        for (int i = 0; i < n; ++i)
            values[i] += layer[i];
}

// Lookups go in three steps: the curve's one-entry time/value cache, then this node's remembered
// segment, then a full curve evaluation. The segment is dropped whenever the global key edit count
// moves. keyCurve_ must be non-null.
double AnimCurveChannelNode::SampleCurve(TimeValue time, int* hint, bool cached)
{
    AnimKeyCurve& curve = *keyCurve_;
    // The cache pair's empty time is the infinite one: there it would answer its empty value.
    cached = cached && time != TimeValue::Infinite();
    if (cached && time == curve.CachedTime())
        return curve.CachedValue();
    const uint64_t edits = KeyStorageGlobals::KeyEditCount();
    if (edits != segmentEdits_)
    {
        segment_.first = -1;
        segmentEdits_ = edits;
    }
    float value;
    // If the remembered segment cannot answer for these ticks, the full evaluation runs and the
    // curve's current segment is remembered, or -1 is stored when there is none.
    if (!AnimKeyCurve::SegmentValueAt(segment_, time.Ticks(), hint, value))
    {
        value = curve.Evaluate(time, hint);
        if (!curve.CurrentSegment(segment_))
            segment_.first = -1;
    }
    if (cached)
        curve.SetCache(time, value);
    return value;
}

// Callers pass at most kValueCount values: one from a leaf, or written after the kValueCount
// check.
void AnimCurveChannelNode::StoreValues(const double* values, int count, TimeValue time)
{
    for (int i = 0; i < count; ++i)
        values_[i] = values[i];
    valuesCount_ = count;
    valuesTime_ = time;
    valuesState_ = kValuesValid;
}

// out is both the accumulator and the result, so it must hold the starting value before the call.
// Each layer is evaluated alone and then folded in by this node's Combine, so the base node's kind
// governs every layer. For example, a scaling channel with out {1} and layers giving 2 and 3 ends
// at {6}. Returns 0 when capacity is below ChannelValueCount().
int AnimCurveChannelNode::EvaluateBlended(double* out, int capacity, TimeValue time,
                                          const ChannelLayerList* list, int index, int* hint)
{
    if (!out)
        return 0;
    const int count = ChannelValueCount();
    if (capacity < count)
        return 0;
    ChannelScratch layerValues(count);
    int listed = index;
    for (AnimCurveChannelNode* node = this; node; node = node->nextLayer_)
    {
        if (list)
        {
            // The list is scanned forward together with the chain, so both are walked as ascending
            // ids. An unlisted node is skipped, and the walk stops once the list runs out.
            while (listed < list->count && list->ids[listed] < node->layerId_)
                ++listed;
            if (listed >= list->count)
                break;
            if (list->ids[listed] != node->layerId_)
                continue;
        }
        // Values the layer does not give stay at the identity.
        LayerIdentity(layerValues.Values(), count);
        bool truncated = false;
        node->EvaluateNode(layerValues.Values(), count, time, hint, OneLayer(false), 0, truncated);
        Combine(out, out, layerValues.Values());
    }
    return count;
}

int AnimCurveChannelNode::ChannelValueCount() const
{
    if (keyCurve_)
        return 1;
    if (layerType_ == kEulerRotationLayer)
        return 3;
    if (layerType_ == kQuaternionLayer)
        return 4;
    return ChildCount();
}

// -1 matches no case, so Combine and InverseValue copy the input for such nodes.
int32_t AnimCurveChannelNode::CombineKind() const
{
    // The single value of a node with its own curve adds or multiplies; it is no rotation.
    if (keyCurve_ && (layerType_ == kEulerRotationLayer || layerType_ == kQuaternionLayer))
        return -1;
    return layerType_;
}

// out may alias a, as EvaluateBlended passes it twice. Euler values use XYZ order here, unlike the
// rotationOrder_ used in EvaluateNode. The default case copies a and ignores b.
int AnimCurveChannelNode::Combine(double* out, const double* a, const double* b) const
{
    const int count = ChannelValueCount();
    if (!out || !a || !b)
        return 0;
    switch (CombineKind())
    {
    case kPlainLayer:
    case kTranslationLayer:
        for (int i = 0; i < count; ++i)
            out[i] = a[i] + b[i];
        break;
    case kScalingLayer:
        for (int i = 0; i < count; ++i)
            out[i] = a[i] * b[i];
        break;
    case kEulerRotationLayer:
        WriteTriple(out, (XyzMatrix(a) * XyzMatrix(b)).EulerRotation());
        break;
    case kQuaternionLayer:
    {
        const Quaternion4d q =
            Quaternion4d(a[0], a[1], a[2], a[3]).Multiply(Quaternion4d(b[0], b[1], b[2], b[3]));
        std::copy(q.Data(), q.Data() + 4, out);
        break;
    }
    default:
        std::copy(a, a + count, out);
        break;
    }
    return count;
}

// Gives the value that undoes Combine for this kind. For example, translation {2, -1, 0} becomes
// {-2, 1, 0}. The quaternion case is the conjugate, which is the inverse only for unit
// quaternions, and a scale of 0 gives an infinity.
int AnimCurveChannelNode::InverseValue(double* out, const double* in) const
{
    const int count = ChannelValueCount();
    if (!out || !in)
        return 0;
    switch (CombineKind())
    {
    case kPlainLayer:
    case kTranslationLayer:
        for (int i = 0; i < count; ++i)
            out[i] = -in[i];
        break;
    case kScalingLayer:
        for (int i = 0; i < count; ++i)
            out[i] = 1.0 / in[i];
        break;
    case kEulerRotationLayer:
        WriteTriple(out, XyzMatrix(in).Inverted().EulerRotation());
        break;
    case kQuaternionLayer:
        out[0] = -in[0];
        out[1] = -in[1];
        out[2] = -in[2];
        out[3] = in[3];
        break;
    default:
        std::copy(in, in + count, out);
        break;
    }
    return count;
}

// Reads the raw curves depth first, own curve before children, with no cache, warp or layers.
// DefaultValues and SetDefaultValues use the same order, so their arrays line up.
int AnimCurveChannelNode::EvaluateCurves(double* out, int capacity, TimeValue time, int* hint) const
{
    int written = 0;
    if (keyCurve_ && written < capacity)
        out[written++] = keyCurve_->Evaluate(time, hint);
    for (const AnimCurveChannelNode* child : children_)
        written += child->EvaluateCurves(out + written, capacity - written, time, hint);
    return written;
}

int AnimCurveChannelNode::DefaultValues(double* out, int capacity) const
{
    int written = 0;
    if (keyCurve_ && written < capacity)
        out[written++] = keyCurve_->DefaultValue();
    for (const AnimCurveChannelNode* child : children_)
        written += child->DefaultValues(out + written, capacity - written);
    return written;
}

// Narrows each value to float and returns how many inputs were consumed.
int AnimCurveChannelNode::SetDefaultValues(const double* in, int count)
{
    int used = 0;
    if (keyCurve_ && used < count)
        keyCurve_->SetDefaultValue(float(in[used++]));
    for (AnimCurveChannelNode* child : children_)
        used += child->SetDefaultValues(in + used, count - used);
    return used;
}

// The identity is 1 for scaling, (0, 0, 0, 1) for a quaternion node without its own curve, and 0
// otherwise.
int AnimCurveChannelNode::LayerIdentity(double* out, int capacity) const
{
    const int count = std::min(ChannelValueCount(), capacity);
    for (int i = 0; i < count; ++i)
        out[i] = layerType_ == kScalingLayer                    ? 1.0
                 : layerType_ == kQuaternionLayer && !keyCurve_ ? (i == 3 ? 1.0 : 0.0)
                                                                : 0.0;
    return count;
}

// --- Values block ---

void AnimCurveChannelNode::ClearValues()
{
    // Infinite time together with the invalid state keeps EvaluateNode from reusing the block; any
    // pending candidate is dropped too.
    valuesTime_ = TimeValue::Infinite();
    candidateState_ = kNoCandidate;
    valuesState_ = kValuesInvalid;
    valuesCount_ = 0;
}

void AnimCurveChannelNode::ClearLayerValues(int32_t layerId)
{
    // For the chosen layer's node this clears the curve's cache pair and the values block, then
    // each child repeats the lookup for the same layerId.
    AnimCurveChannelNode* node = LayerNodeOf(this, EffectiveLayerId(layerId));
    if (!node)
        return;
    if (node->keyCurve_)
        ForgetCachePair(*node->keyCurve_);
    node->ClearValues();
    for (AnimCurveChannelNode* child : node->children_)
        child->ClearLayerValues(layerId);
}

bool AnimCurveChannelNode::ClearCandidate(int32_t layerId, bool alsoFollowing)
{
    ClearLayerValues(layerId);
    if (alsoFollowing)
        ClearFollowingLayers(layerId);
    return true;
}

// Walks nextLayer_ and clears only the layers whose id is above the effective id.
void AnimCurveChannelNode::ClearFollowingLayers(int32_t layerId)
{
    const int32_t id = EffectiveLayerId(layerId);
    for (AnimCurveChannelNode* node = nextLayer_; node; node = node->nextLayer_)
        if (node->layerId_ > id)
            node->ClearLayerValues(node->layerId_);
}

} // namespace kit
