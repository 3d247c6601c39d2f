/*
 * Bakes the blended layers of a channel node into one curve per channel, then hands the curves to
 * a target node or a layer. After MergeLayers checks the span, stepped keys are copied key by key
 * by StepMerge when syncing over all layers with every key constant. Otherwise the blend is
 * sampled on a grid of period ticks into a dense scratch clone; when syncing, each key time also
 * goes into a sparse clone, and samples key ± delta into the dense one. MatchKeySlopes and
 * RefineAgainst then fit the sparse curves to the dense ones. Next the layers are reset or removed
 * as the flags ask. Finally MergeResult passes the curves on and destroys the ones left over.
 */
#include "animation/ChannelLayerMerge.h"

#include "animation/ChannelScratch.h"
#include "foundation/AffineMatrix.h"
#include "foundation/KitStatus.h"
#include "scene/EulerOrderMath.h"

#include <algorithm>
#include <cmath>

namespace kit
{

namespace
{

// Fixes the size of SyncCursors::Layer, so NextKeyTime reports only channel indices below four.
constexpr int kCursorsPerLayer = 4;

// Writes the message as UnknownError when a status is given, and returns false so callers can
// return the call directly.
bool Fail(KitStatus* status, const char* message)
{
    if (status)
        status->SetFormatted(KitStatus::UnknownError, "%s", message);
    return false;
}

// The node's channel holders: its children, or itself for a leaf with a curve.
int ChannelCount(const AnimCurveChannelNode* node)
{
    // A leaf without a curve has no channels, so loops over it do nothing.
    return node->ChildCount() > 0 ? node->ChildCount() : (node->KeyCurve() ? 1 : 0);
}

AnimCurveChannelNode* ChannelHolder(AnimCurveChannelNode* node, int channel)
{
    // For a leaf every index gives the node itself; callers stay below ChannelCount, which is 1
    // there.
    return node->ChildCount() > 0 ? node->ChildAt(channel) : node;
}

// A clone without keys whose every leaf has an empty curve; null when memory runs out.
AnimCurveChannelNode* ScratchClone(const AnimCurveChannelNode* node)
{
    // EnsureKeyCurves gives each leaf a curve, which lets the sampling loop append to D and S
    // without null checks.
    AnimCurveChannelNode* clone = node->Clone(false, false, false, -1);
    if (clone && !clone->EnsureKeyCurves())
    {
        AnimCurveChannelNode::Delete(clone);
        return nullptr;
    }
    return clone;
}

// Where synchronisation stands in one curve of one layer.
struct SyncCursor
{
    AnimKeyCurve* curve = nullptr;
    // next is the first key after the last time asked about. It only moves forward, so all the
    // scans over one curve together cost its key count.
    int next = 0;
};

// The cursors of every layer: up to four channels each (a node of more gets none).
struct SyncCursors
{
    explicit SyncCursors(AnimCurveChannelNode* node)
    {
        // One entry per layer in chain order. A layer over four channels, or a holder without a
        // curve, keeps null cursors and is never consulted.
        for (AnimCurveChannelNode* layer = node; layer; layer = layer->NextLayerNode())
        {
            Layer cursors;
            const int channels = ChannelCount(layer);
            if (channels <= kCursorsPerLayer)
                for (int c = 0; c < channels; ++c)
                    if (AnimCurveChannelNode* holder = ChannelHolder(layer, c))
                        cursors.at[c].curve = holder->KeyCurve();
            layers.Append(cursors);
        }
    }

    // The earliest key time after t over the cursors (the largest time without one); the
    // channels whose next key is there go into changed.
    int64_t NextKeyTime(int64_t t, KitArray<int>& changed)
    {
        // Stays InfiniteTicks when no cursor has a key after t, and the merge loop takes that as
        // no more keys.
        int64_t result = TimeValue::InfiniteTicks;
        for (Layer& layer : layers)
            for (int c = 0; c < kCursorsPerLayer; ++c)
            {
                SyncCursor& cursor = layer.at[c];
                if (!cursor.curve)
                    continue;
                const int count = cursor.curve->KeyCount();
                // A key exactly at t counts as passed.
                while (cursor.next < count && cursor.curve->KeyTime(cursor.next).Ticks() <= t)
                    ++cursor.next;
                if (cursor.next >= count)
                    continue;
                const int64_t candidate = cursor.curve->KeyTime(cursor.next).Ticks();
                if (candidate < result)
                {
                    result = candidate;
                    changed.Clear();
                }
                // Channel indices are merged across layers. Next keys at 30 on channel 0, 20 on
                // channel 1 and 20 on channel 0 of another layer give 20 with changed {1, 0}.
                if (candidate == result && changed.Find(c) < 0)
                    changed.Append(c);
            }
        return result;
    }

    struct Layer
    {
        SyncCursor at[kCursorsPerLayer];
    };
    KitArray<Layer> layers;
};

// The curves a merge produced, one per channel, owned until they are handed on.
struct MergeResult
{
    // Destroys every curve not yet taken, including channels no target holder asked for.
    ~MergeResult()
    {
        for (AnimKeyCurve* curve : curves)
            AnimKeyCurve::Destroy(curve);
    }
    // Takes the curves out of the scratch tree.
    void TakeFrom(AnimCurveChannelNode* tree)
    {
        const int channels = ChannelCount(tree);
        for (int c = 0; c < channels; ++c)
        {
            AnimCurveChannelNode* holder = ChannelHolder(tree, c);
            AnimKeyCurve* curve = holder ? holder->KeyCurve() : nullptr;
            // The curve is detached so the tree no longer holds it. A channel without a curve
            // appends null, which keeps positions equal to channel numbers.
            if (curve)
                holder->SetKeyCurve(nullptr, false);
            curves.Append(curve);
        }
    }
    AnimKeyCurve* Take(int channel)
    {
        if (channel >= curves.Count())
            return nullptr;
        // Clearing the slot hands ownership to the caller and keeps the destructor off the curve.
        AnimKeyCurve* curve = curves[channel];
        curves[channel] = nullptr;
        return curve;
    }
    KitArray<AnimKeyCurve*> curves;
};

// Owns a scratch tree for the length of the merge.
struct ScratchTree
{
    // Deletes the tree on each return from the owning scope, failures included.
    ~ScratchTree() { AnimCurveChannelNode::Delete(tree); }
    AnimCurveChannelNode* tree = nullptr;
};

// Gives every curve of the layers to reset the identity of the node's layer type over the span.
void ResetLayers(AnimCurveChannelNode* node, const ChannelLayerList* list, int32_t targetLayer,
                 uint32_t flags, TimeValue start, TimeValue stop)
{
    // Without a list, the other layers are reset only when the result goes into the target layer.
    // With a list, exactly the listed layers are reset, whatever the flags.
    const bool keepTarget = flags & (MergeFlags::kPasteIntoTarget | MergeFlags::kReplaceTarget);
    double identity[4];
    for (AnimCurveChannelNode* layer = node; layer; layer = layer->NextLayerNode())
    {
        bool reset = false;
        if (list)
            for (int i = 0; i < list->count; ++i)
                reset = reset || list->ids[i] == layer->LayerId();
        else
            reset = keepTarget && layer->LayerId() != targetLayer;
        if (!reset)
            continue;
        const int channels = ChannelCount(layer);
        // The identity comes from the node, not the layer; a channel past the components returned
        // takes the first one.
        const int identities = node->LayerIdentity(identity, 4);
        for (int c = 0; c < channels; ++c)
        {
            AnimCurveChannelNode* holder = ChannelHolder(layer, c);
            AnimKeyCurve* curve = holder ? holder->KeyCurve() : nullptr;
            AnimKeyCurve* flat = curve ? AnimKeyCurve::Create() : nullptr;
            if (!flat)
                continue;
            const float value = float(c < identities ? identity[c] : identity[0]);
            flat->SetDefaultValue(value);
            flat->SetCache(start, value);
            // The keyless flat curve, carrying the identity as its default and cached value, is
            // pasted over start .. stop of the layer's curve. A curve whose flat copy cannot be
            // created is skipped.
            curve->PasteSpan(*flat, start, stop, true, true, TimeValue(0));
            AnimKeyCurve::Destroy(flat);
        }
    }
}

void RemoveLayers(AnimCurveChannelNode* node, const ChannelLayerList* list, int32_t targetLayer,
                  uint32_t flags)
{
    // Removal needs an explicit list; without one nothing is removed.
    if (!list)
        return;
    for (int i = 0; i < list->count; ++i)
    {
        const int32_t id = list->ids[i];
        // When pasting into the target, that layer has to survive to receive the result.
        if ((flags & MergeFlags::kPasteIntoTarget) && id == targetLayer)
            continue;
        // Layer 0 is not unlinked; the keys of the node's own curves are cleared instead.
        if (id != 0)
        {
            AnimCurveChannelNode::UnlinkLayer(node, id, true);
            continue;
        }
        for (int c = 0; c < ChannelCount(node); ++c)
            if (AnimCurveChannelNode* holder = ChannelHolder(node, c); holder && holder->KeyCurve())
                holder->KeyCurve()->ClearKeys();
    }
}

// A value at time t plus the offset, on the curve; the reference's at the same time.
float ValueAt(AnimKeyCurve& curve, TimeValue time)
{
    return curve.Evaluate(time, nullptr);
}

void RefineInterval(TimeValue t0, TimeValue t1, AnimKeyCurve** curves, AnimKeyCurve** references,
                    int count, double tolerance, int parts, bool fitSlopes, TimeValue delta,
                    double slopeTolerance, int depth)
{
    // Each level divides the interval by parts, so the depth stays below 64 / log2(parts).
    if (!(t0 < t1) || parts < 2 || depth > 64)
        return;
    // Integer division leaves the remainder out, so the right part checked at the last h ends at
    // or before t1.
    const int64_t step = (t1.Ticks() - t0.Ticks()) / parts;
    // Subdivision stops once a part is no longer than a 120th of a second.
    if (!(TimeValue(step) > TimeValue::FromSeconds(1.0 / 120.0)))
        return;
    for (int h = 1; h < parts; ++h)
    {
        const TimeValue b(t0.Ticks() + h * step);
        const TimeValue a(b.Ticks() - step);
        AnimKeyCurve& curve = *curves[0];
        AnimKeyCurve& reference = *references[0];
        // Only the first curve decides whether b is off; the others just follow its insertions.
        const float wanted = ValueAt(reference, b);
        if (!(std::fabs(double(ValueAt(curve, b)) - wanted) > tolerance))
            continue;
        for (int s = 0; s < count; ++s)
            InsertReferenceKey(b, ValueAt(*references[s], b), *curves[s], *references[s], fitSlopes,
                               delta, slopeTolerance);
        // Only the part left of b is refined again, plus the rightmost part. With parts 2 over 0
        // .. 8, a miss at 4 inserts a key there, then [0, 4] and [4, 8] check 2 and 6.
        RefineInterval(a, b, curves, references, count, tolerance, parts, fitSlopes, delta,
                       slopeTolerance, depth + 1);
        if (h == parts - 1)
            RefineInterval(b, TimeValue(b.Ticks() + step), curves, references, count, tolerance,
                           parts, fitSlopes, delta, slopeTolerance, depth + 1);
    }
}

// Refines the curve pair (with its siblings, when given, travelling along).
void RefinePair(AnimKeyCurve** curves, AnimKeyCurve** references, int count, double tolerance,
                int parts, bool fitSlopes, TimeValue delta, double slopeTolerance)
{
    AnimKeyCurve& curve = *curves[0];
    // Walks the intervals from the last one. Keys inserted inside (i - 1, i) get indices above i -
    // 1, so earlier intervals still read the right key times.
    for (int i = curve.KeyCount() - 1; i >= 1; --i)
        RefineInterval(curve.KeyTime(i - 1), curve.KeyTime(i), curves, references, count, tolerance,
                       parts, fitSlopes, delta, slopeTolerance, 0);
}

} // namespace

void MatchKeySlopes(int index, AnimKeyCurve& curve, AnimKeyCurve& reference, TimeValue delta,
                    double tolerance)
{
    const int count = curve.KeyCount();
    // A zero or negative delta would make the division below use zero or negative seconds.
    if (index < 0 || index >= count || delta.Ticks() <= 0)
        return;
    const TimeValue time = curve.KeyTime(index);
    const double value = curve.KeyValue(index);
    const double seconds = delta.ToSeconds();
    double left = 0.0, right = 0.0;
    bool differs = false;
    if (index > 0)
    {
        // Finite-difference slope against the reference over delta. A key value of 2, a reference
        // value of 1 at time - delta, and delta of 0.5 s give a left slope of 2.
        left = (value - ValueAt(reference, time - delta)) / seconds;
        differs = differs || std::fabs(left - curve.LeftSlopeOfKey(index)) > tolerance;
    }
    if (index < count - 1)
    {
        right = (ValueAt(reference, time + delta) - value) / seconds;
        differs = differs || std::fabs(right - curve.RightSlopeOfKey(index)) > tolerance;
    }
    // Slopes change only when a side differs by more than tolerance. Both are then set, and an end
    // key gets 0 on its missing side.
    if (!differs)
        return;
    curve.ChangeTangentMode(index, KeyFlags::kUserBreak, false);
    curve.SetLeftSlope(index, float(left));
    curve.SetRightSlope(index, float(right));
}

void InsertReferenceKey(TimeValue time, float value, AnimKeyCurve& curve, AnimKeyCurve& reference,
                        bool fitSlopes, TimeValue delta, double slopeTolerance)
{
    // A negative index means no key was inserted, and the curve is left as it was.
    const int index = curve.InsertKeyAt(time, nullptr);
    if (index < 0)
        return;
    curve.SetKeyValue(index, value);
    curve.RecordChange(0x2010, index);
    if (fitSlopes)
        MatchKeySlopes(index, curve, reference, delta, slopeTolerance);
}

void RefineAgainst(AnimCurveChannelNode* curves, AnimCurveChannelNode* reference, double tolerance,
                   int parts, bool fitSlopes, TimeValue delta, double slopeTolerance,
                   bool withSiblings)
{
    if (!curves || !reference)
        return;
    // Channels pair by position. Pairs where either side lacks a curve are dropped, so own and
    // theirs stay aligned with each other but not with channel numbers.
    const int channels = std::min(ChannelCount(curves), ChannelCount(reference));
    KitArray<AnimKeyCurve*> own, theirs;
    for (int c = 0; c < channels; ++c)
    {
        AnimCurveChannelNode* a = ChannelHolder(curves, c);
        AnimCurveChannelNode* b = ChannelHolder(reference, c);
        if (a && b && a->KeyCurve() && b->KeyCurve())
        {
            own.Append(a->KeyCurve());
            theirs.Append(b->KeyCurve());
        }
    }
    for (int c = 0; c < own.Count(); ++c)
    {
        if (!withSiblings)
        {
            RefinePair(&own[c], &theirs[c], 1, tolerance, parts, fitSlopes, delta, slopeTolerance);
            continue;
        }
        // The channel first, its siblings after it, so that they get keys at its times.
        std::swap(own[0], own[c]);
        std::swap(theirs[0], theirs[c]);
        RefinePair(own.Items(), theirs.Items(), own.Count(), tolerance, parts, fitSlopes, delta,
                   slopeTolerance);
        // Swapped back so the next channel's swap starts from the collected order.
        std::swap(own[0], own[c]);
        std::swap(theirs[0], theirs[c]);
    }
}

void LayerListsAround(AnimCurveChannelNode* node, const ChannelLayerList* layerList,
                      int32_t targetLayer, KitArray<AnimCurveChannelNode*>& below,
                      KitArray<AnimCurveChannelNode*>& above)
{
    below.Clear();
    above.Clear();
    // Each list keeps chain order; with no list, every layer but the target is placed.
    for (AnimCurveChannelNode* layer = node; layer; layer = layer->NextLayerNode())
    {
        const int32_t id = layer->LayerId();
        bool listed = !layerList;
        for (int i = 0; layerList && i < layerList->count && !listed; ++i)
            listed = layerList->ids[i] == id;
        if (!listed || id == targetLayer)
            continue;
        (id < targetLayer ? below : above).Append(layer);
    }
}

int ValueForTargetLayer(AnimCurveChannelNode* node, double* out, const double* reference,
                        TimeValue time, const KitArray<AnimCurveChannelNode*>& below,
                        const KitArray<AnimCurveChannelNode*>& above, const double* previous)
{
    const int count = node->ChannelValueCount();
    ChannelScratch layer(count), blend(count), inverse(count);
    auto blendOf = [&](const KitArray<AnimCurveChannelNode*>& layers)
    {
        // Starts from the identity and folds in each layer's value, in list order, then returns
        // the inverse of that blend.
        node->LayerIdentity(blend.Values(), count);
        for (AnimCurveChannelNode* l : layers)
        {
            node->LayerIdentity(layer.Values(), count);
            // Each layer is evaluated alone on a fresh identity.
            node->EvaluateLayer(layer.Values(), count, time, l->LayerId(), nullptr);
            node->Combine(blend.Values(), blend.Values(), layer.Values());
        }
        node->InverseValue(inverse.Values(), blend.Values());
        return inverse.Values();
    };
    // The result is the inverse of the lower blend combined with the reference, then combined with
    // the inverse of the upper blend.
    node->Combine(out, blendOf(below), reference);
    node->Combine(out, out, blendOf(above));
    // For three Euler angles, the result is filtered against the previous sample's angles.
    if (node->LayerType() == AnimCurveChannelNode::kEulerRotationLayer && previous && count == 3)
    {
        Vec4d continuous;
        EulerOrderMath::FilterEuler(node->RotationOrder(), continuous,
                                    Vec4d(out[0], out[1], out[2]),
                                    Vec4d(previous[0], previous[1], previous[2]));
        out[0] = continuous.x;
        out[1] = continuous.y;
        out[2] = continuous.z;
    }
    return count;
}

void StepMerge(AnimCurveChannelNode* result, AnimCurveChannelNode* source, TimeValue start,
               TimeValue stop)
{
    if (!result || !source)
        return;
    // How far past a key the value after it is read, and where the extra key goes.
    const TimeValue step = TimeValue::FromSeconds(1.0 / 120.0);
    const int count = source->ChannelValueCount();
    const int channels = ChannelCount(result);
    ChannelScratch value(count), after(count);
    TimeValue t = source->NextKeyTime(TimeValue(start.Ticks() - 1), nullptr, true);
    TimeValue previous = TimeValue(start.Ticks() - 1);
    // The loop ends once the key time stops growing or passes stop.
    while (t > previous && t <= stop)
    {
        source->LayerIdentity(value.Values(), count);
        source->EvaluateBlended(value.Values(), count, t, nullptr, 0, nullptr);
        // What the keys at t say about the value after them.
        bool someNext = false, someNot = false, everyCurve = true;
        for (AnimCurveChannelNode* layer = source; layer; layer = layer->NextLayerNode())
            for (int c = 0; c < ChannelCount(layer); ++c)
            {
                AnimCurveChannelNode* holder = ChannelHolder(layer, c);
                AnimKeyCurve* curve = holder ? holder->KeyCurve() : nullptr;
                const double index = curve ? curve->TimeToFractionalIndex(t, nullptr) : -1.0;
                const int key = int(index);
                // A curve counts as keyed at t only when the fractional index is whole and that
                // key's time is exactly t.
                if (!curve || index < 0.0 || double(key) != index || curve->KeyTime(key) != t)
                {
                    everyCurve = false;
                    continue;
                }
                if (curve->KeyFlagsAt(key) & KeyFlags::kConstantNext)
                    someNext = true;
                else
                    someNot = true;
            }
        // kConstantNext keys mixed with unflagged ones, or curves with no key at t, mean one key
        // cannot carry the flag for all. The value at t + step is then written as a second key.
        const bool split = someNext && (!everyCurve || someNot);
        if (split)
        {
            source->LayerIdentity(after.Values(), count);
            source->EvaluateBlended(after.Values(), count, t + step, nullptr, 0, nullptr);
        }
        for (int c = 0; c < channels && c < count; ++c)
        {
            AnimCurveChannelNode* holder = ChannelHolder(result, c);
            AnimKeyCurve* curve = holder ? holder->KeyCurve() : nullptr;
            if (!curve)
                continue;
            AnimKeyData key;
            key.time = t;
            key.value = float(value.Values()[c]);
            key.flags = KeyFlags::kConstant;
            // The flag reaches the result only when every curve has a key at t and all of them
            // carry it.
            if (everyCurve && someNext && !someNot)
                key.flags |= KeyFlags::kConstantNext;
            curve->AddKey(t, key, nullptr);
            if (split)
            {
                key.time = t + step;
                key.value = float(after.Values()[c]);
                key.flags = KeyFlags::kConstant;
                curve->AddKey(key.time, key, nullptr);
            }
        }
        previous = t;
        // The next key is sought from t + step, past the extra key written there.
        t = source->NextKeyTime(t + step, nullptr, true);
    }
}

bool MergeLayers(AnimCurveChannelNode* node, const ChannelLayerList* layerList, int32_t targetLayer,
                 uint32_t flags, TimeValue start, TimeValue stop, TimeValue period,
                 AnimCurveChannelNode* target, AnimCurveChannelNode* reference, bool useTimeWarp,
                 const MergeOptions* options, KitStatus* status)
{
    if (status)
        status->Reset();
    if (!node)
        return false;
    // A period under one tick would never move the grid.
    if (period.Ticks() < 1)
        return Fail(status, "Bad period");
    // stop has to leave room for one period below InfiniteTicks, because the sampling loop takes
    // one grid step past stop.
    if (start > stop || start <= TimeValue::MinusInfinite() ||
        stop.Ticks() > TimeValue::InfiniteTicks - period.Ticks())
        return Fail(status, "Bad interval");
    // Counted before anything is made: a file's keys decide the span.
    const __int128 samples = (__int128(stop.Ticks()) - start.Ticks()) / period.Ticks() + 2;
    // In 128 bits the tick difference cannot overflow. Start 0, stop 100 and period 10 give 12
    // samples: the 11 grid points up to stop, plus one past it.
    if (samples > AnimKeyCurve::kMaxSampleCount)
        return Fail(status, "Too many samples");

    const bool sync = options && options->syncKeys;
    // delta is the distance either side of each synced key at which the dense curve gets extra
    // samples; it is zero without an offset.
    const TimeValue delta = sync && options->syncOffset ? *options->syncOffset : TimeValue(0);
    const int count = node->ChannelValueCount();
    MergeResult result;

    bool stepped = false;
    if (sync && !layerList)
    {
        bool all = true, any = false;
        node->KeyInterpolationCheck(KeyFlags::kConstant, !reference, all, any);
        // Every key is constant and at least one key exists, so the blend is copied key by key
        // instead of sampled.
        if (all && any)
        {
            ScratchTree steps;
            if (!(steps.tree = ScratchClone(node)))
                return Fail(status, "Out of memory");
            StepMerge(steps.tree, node, start, stop);
            result.TakeFrom(steps.tree);
            stepped = true;
        }
    }
    if (!stepped)
    {
        ScratchTree dense, sparse;
        // The sparse tree is made only when syncing; S stays null otherwise and is read only under
        // sync.
        if (!(dense.tree = ScratchClone(node)) || (sync && !(sparse.tree = ScratchClone(node))))
            return Fail(status, "Out of memory");
        AnimCurveChannelNode* D = dense.tree;
        AnimCurveChannelNode* S = sparse.tree;
        SyncCursors cursors(node);
        KitArray<int> changed;
        // At the first synced key, every channel is written.
        for (int c = 0; c < ChannelCount(node); ++c)
            changed.Append(c);
        KitArray<AnimCurveChannelNode*> below, above;
        if (reference)
            LayerListsAround(node, layerList, targetLayer, below, above);
        AnimCurveChannelNode* warp = useTimeWarp ? node->LinkedNode() : nullptr;
        ChannelScratch values(std::max(count, 1)), previous(std::max(count, 1));
        // previous starts at zero as the first Euler filter's reference.
        std::fill(previous.Values(), previous.Values() + std::max(count, 1), 0.0);
        const bool rotation =
            D->LayerType() == AnimCurveChannelNode::kEulerRotationLayer && D->ChildCount() > 0;
        int hint = 0;

        int64_t grid = start.Ticks();
        int64_t key = start.Ticks();
        int64_t last = start.Ticks() - delta.Ticks();
        int64_t t;
        do
        {
            const int64_t d = delta.Ticks();
            // Each synced key adds samples at key - d, key and key + d that fall after last and
            // before the next grid point. With grid 20, key 14, d 2 and last 10, the times are 12,
            // 14 and 16, then the grid point 20.
            if (!sync || key == TimeValue::InfiniteTicks)
                t = grid;
            else if (last < key - d && key - d < grid)
                t = key - d;
            else if (last < key && key < grid)
                t = key;
            else if (last < key + d)
                t = std::min(key + d, grid);
            else
                t = grid;

            TimeValue warped(t);
            if (warp)
            {
                double seconds = 0.0;
                // When the warp curve yields no value, the unwarped time is kept.
                if (warp->EvaluateCurves(&seconds, 1, TimeValue(t), nullptr) > 0)
                    warped = TimeValue::FromSeconds(seconds);
            }
            if (!reference)
            {
                node->LayerIdentity(values.Values(), count);
                node->EvaluateBlended(values.Values(), count, warped, layerList, 0, &hint);
            }
            else
            {
                ChannelScratch total(count);
                node->LayerIdentity(total.Values(), count);
                // The reference's layer id 0, evaluated over the identity, is the value the stack
                // has to reproduce.
                reference->EvaluateLayer(total.Values(), count, warped, 0, nullptr);
                ValueForTargetLayer(node, values.Values(), total.Values(), warped, below, above,
                                    previous.Values());
                // Kept for the next sample's Euler filtering.
                std::copy(values.Values(), values.Values() + count, previous.Values());
            }
            const bool atKey = sync && t == key;
            if (D->ChildCount() > 0)
            {
                // With a reference, ValueForTargetLayer has already filtered the angles.
                if (!reference && rotation)
                    D->ContinuousEuler(values.Values(), TimeValue(t));
                // Sparse keys go in only at the key time, and only for the channels whose key is
                // there. The key ± delta samples reach only the dense curve, where MatchKeySlopes
                // reads them.
                if (atKey)
                    for (int c : changed)
                        if (AnimCurveChannelNode* holder = ChannelHolder(S, c); holder && c < count)
                            holder->KeyCurve()->AppendKey(TimeValue(t), float(values.Values()[c]));
                D->AppendKeys(TimeValue(t), values.Values(), count, false);
            }
            else if (count > 0)
            {
                if (atKey)
                    S->KeyCurve()->AppendKey(TimeValue(t), float(values.Values()[0]));
                D->KeyCurve()->AppendKey(TimeValue(t), float(values.Values()[0]));
            }
            // The cursor advances only once the key + delta sample is taken, so all three samples
            // around a key come first.
            if (sync && key != TimeValue::InfiniteTicks && t >= key + delta.Ticks())
                key = cursors.NextKeyTime(t, changed);
            // A sample taken before the grid point leaves the grid point still due.
            if (t >= grid)
                grid += period.Ticks();
            last = t;
        } while (t <= stop.Ticks());

        if (sync)
        {
            // The sparse keys' slopes are fitted to the dense curve at ± delta. RefineAgainst then
            // adds keys where the sparse curve strays from the dense one by more than the
            // tolerance.
            if (options->fitSlopes)
                AnimCurveChannelNode::ForEachKeyPair(
                    S, D,
                    [&](AnimKeyCurve* curve, AnimKeyCurve* dense, int index)
                    { MatchKeySlopes(index, *curve, *dense, delta, options->slopeTolerance); });
            if (options->refine)
                RefineAgainst(S, D, options->refineTolerance, options->refineParts,
                              options->refineFitSlopes, delta, options->slopeTolerance, false);
        }
        result.TakeFrom(sync && !options->keepDense ? S : D);
    }

    // Resetting takes precedence; removal happens only without kResetLayers.
    if (flags & MergeFlags::kResetLayers)
        ResetLayers(node, layerList, targetLayer, flags, start, stop);
    else if (flags & MergeFlags::kRemoveLayers)
        RemoveLayers(node, layerList, targetLayer, flags);

    // A curve has one holder: a target node takes the result alone.
    if (target)
    {
        for (int c = 0; c < ChannelCount(target); ++c)
            if (AnimCurveChannelNode* holder = ChannelHolder(target, c))
                if (AnimKeyCurve* curve = result.Take(c))
                    holder->ReplaceKeyCurve(curve);
        // Curves for channels the target lacks are destroyed with result.
        return true;
    }
    AnimCurveChannelNode* layer = AnimCurveChannelNode::LayerNodeOf(node, targetLayer);
    // With no layer of that id, the merged curves are discarded, yet the call still reports
    // success.
    if (!layer)
        return true;
    if (flags & MergeFlags::kPasteIntoTarget)
    {
        ScratchTree merged;
        // A clone of the target layer carries the result curves, so ReplaceKeysInRange swaps in
        // only the span start .. stop.
        if (!(merged.tree = layer->Clone(false, false, false, -1)))
            return Fail(status, "Out of memory");
        for (int c = 0; c < ChannelCount(merged.tree); ++c)
            if (AnimCurveChannelNode* holder = ChannelHolder(merged.tree, c))
                if (AnimKeyCurve* curve = result.Take(c))
                    holder->ReplaceKeyCurve(curve);
        layer->ReplaceKeysInRange(*merged.tree, start, stop, false, true, TimeValue(0));
    }
    else if (flags & MergeFlags::kReplaceTarget)
    {
        for (int c = 0; c < ChannelCount(layer); ++c)
        {
            AnimCurveChannelNode* holder = ChannelHolder(layer, c);
            AnimKeyCurve* curve = holder ? result.Take(c) : nullptr;
            if (!curve)
                continue;
            if (const AnimKeyCurve* old = holder->KeyCurve())
            {
                // The new curve takes the old one's colour and user value before replacing it.
                const float* colour = old->Colour();
                curve->SetColour(colour[0], colour[1], colour[2]);
                curve->SetUserValue(old->UserValue());
            }
            holder->ReplaceKeyCurve(curve);
        }
    }
    return true;
}

} // namespace kit
