/*
 * Moves keys between take-style channel trees and the curve-node model, and runs the reader's
 * post-processing on them. Channel trees keep AnimKeyCurve storages in AnimCurveChannelNode trees:
 * the root holds a one-channel value, and otherwise there is one child per channel. FbxAnimCurve
 * objects on curve nodes can take over those storages. HandOverKeyCurves moves storages from a
 * tree into curves, HookCurveStorages gives curves' storages back to a tree, and
 * CopyKeysIntoProperty copies keys instead of moving them. FilterObjectAnimation hooks the
 * storages, merges a property's layer nodes, filters rotations and reduces keys, in that order.
 * The remaining functions answer key queries, follow connections, resample curves and split a
 * stack into per-span stacks.
 */
#include "animation/TakeConversion.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimCurveRef.h"
#include "animation/AnimKeyCurve.h"
#include "animation/ChannelLayerMerge.h"
#include "animation/CurveFilterConstantKeyReducer.h"
#include "animation/CurveFilterSettings.h"
#include "animation/FbxAnimCurveKFCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/KeyCurveFilterConstantKeyReducer.h"
#include "animation/KeyCurveFilterGimbalKiller.h"
#include "animation/KeyCurveFilterUnroll.h"
#include "animation/PropertyAnimation.h"
#include "foundation/AffineMatrix.h"
#include "objects/ObjectFilter.h"
#include "objects/PropertyEntry.h"

#include <cstring>

namespace kit
{

namespace
{

ObjectFilter CurveNodes()
{
    return ObjectFilter::ForClass(FbxAnimCurveNode::ClassId);
}

FbxAnimCurveNode* FirstCurveNode(const PropertyRef& property)
{
    // Only the first connected curve node is returned, so keys on a later one are not seen by the
    // callers.
    return static_cast<FbxAnimCurveNode*>(property.SourceObjectOfAt(CurveNodes(), 0));
}

bool ChannelHasKeys(const FbxAnimCurveNode* curveNode, int channel)
{
    // Only the channel's first curve is checked; a curve without keys counts as unkeyed.
    const FbxAnimCurve* curve = curveNode->CurveOnChannelProperty(channel, 0);
    return curve && curve->KeyTotal() > 0;
}

// The components animation works with for the property's base type, and the read type.
int Components(const PropertyRef& property, PropertyTypeCode& code)
{
    // Every other base type, integers and bools included, is read as one double; a Matrix property
    // gives 16 components read as TypeCode::Matrix.
    switch (property.BaseTypeCode())
    {
    case TypeCode::Double2:
        code = TypeCode::Double2;
        return 2;
    case TypeCode::Double3:
        code = TypeCode::Double3;
        return 3;
    case TypeCode::Double4:
        code = TypeCode::Double4;
        return 4;
    case TypeCode::Matrix:
        code = TypeCode::Matrix;
        return 16;
    default:
        code = TypeCode::Double;
        return 1;
    }
}

// The tree node that holds channel i: the root of a tree of one channel, else child i.
AnimCurveChannelNode* ChannelHolder(AnimCurveChannelNode* tree, int channels, int i)
{
    // A one-channel tree keeps its storage on the root itself, so i is ignored then.
    return channels == 1 ? tree : tree->ChildAt(i);
}

// Where another curve node has the curve first on a channel, that node's tree no longer owns
// the channel's storage.
void ClearOtherOwnerships(FbxAnimCurve* curve, const FbxAnimCurveNode* except)
{
    // Walks the curve's destination properties until one does not exist; every curve node other
    // than except that has this curve first on a channel gets that channel's ownership cleared.
    for (int d = 0;; ++d)
    {
        const PropertyRef channel = curve->DestinationPropertyAt(d);
        if (!channel.Exists())
            return;
        FbxObject* owner = channel.OwnerObject();
        // Destinations without an owner, on except itself, or on objects that are not curve nodes
        // are skipped.
        if (!owner || owner == except || !owner->ClassOf().IsA(FbxAnimCurveNode::ClassId))
            continue;
        auto* node = static_cast<FbxAnimCurveNode*>(owner);
        for (int c = 0; c < node->CountChannels(); ++c)
            if (node->CurveOnChannelProperty(c, 0) == curve)
                node->ClearChannelOwnership(c);
    }
}

// Puts the curves' storages back into the base channels of the tree that let go of them when
// they were handed over.
void HookCurveStorages(FbxAnimCurveNode* curveNode, AnimCurveChannelNode* tree)
{
    const int channels = curveNode->CountChannels();
    for (int c = 0; c < channels; ++c)
    {
        AnimCurveChannelNode* holder = ChannelHolder(tree, channels, c);
        FbxAnimCurve* curve = curveNode->CurveOnChannelProperty(c, 0);
        AnimKeyCurve* keys = AnimCurveRef::FromAnimCurve(curve).KeyStorage();
        // A storage is hooked only where the tree's channel holds none, so a storage the tree
        // still has is never replaced.
        if (holder && keys && !holder->KeyCurve())
            holder->SetKeyCurve(keys, false);
    }
}

// Runs a filter over a whole channel tree between start and stop.
void RunOnTree(KeyCurveFilter& filter, AnimCurveChannelNode* node, TimeValue start, TimeValue stop)
{
    // Callers pass minus infinity to infinity to run the filter over the whole tree.
    filter.SetStart(start);
    filter.SetStop(stop);
    filter.RunOnChannelNode(node, true);
}

} // namespace

namespace TakeConversion
{

void SetTimeWarpRegistry(const TimeWarpMap* map)
{
    kit::SetTimeWarpRegistry(map);
}

bool ObjectHasKeys(const FbxObject* object)
{
    if (!object)
        return false;
    // Only animatable properties are inspected, and only the first curve node of each; the result
    // is true at the first channel whose first curve has a key.
    for (PropertyRef property = object->PropertyWalkStart(); property.Exists();
         property = object->PropertyWalkNext(property))
    {
        if (!property.HasFlag(PropertyFlags::Animatable))
            continue;
        const FbxAnimCurveNode* curveNode = FirstCurveNode(property);
        if (!curveNode)
            continue;
        for (int c = 0; c < curveNode->CountChannels(); ++c)
            if (ChannelHasKeys(curveNode, c))
                return true;
    }
    return false;
}

bool PropertyChannelHasKeys(const FbxObject* object, const char* propertyName,
                            const char* channelName)
{
    if (!object || !propertyName)
        return false;
    const PropertyRef property = object->LookupProperty(propertyName, true);
    if (!property.Exists() || !property.HasFlag(PropertyFlags::Animatable))
        return false;
    const FbxAnimCurveNode* curveNode = FirstCurveNode(property);
    // A channel name the curve node lacks gives -1, and so false.
    const int channel = curveNode ? curveNode->IndexOfChannel(channelName) : -1;
    return channel >= 0 && ChannelHasKeys(curveNode, channel);
}

// Moves each channel's storage from the tree into the curve node's first curve on that channel; a
// null tree is replaced by the curve node's ChannelTree(true).
void HandOverKeyCurves(FbxAnimCurveNode* curveNode, int channelCount, AnimCurveChannelNode* tree)
{
    if (!curveNode)
        return;
    if (!tree)
        tree = curveNode->ChannelTree(true);
    if (!tree)
        return;
    // At most the smaller of channelCount and the curve node's channel count is handled; for a
    // multi-channel tree the loop also stops at the tree's child count.
    const int channels = std::min(channelCount, curveNode->CountChannels());
    for (int i = 0; i < channels; ++i)
    {
        if (channelCount != 1 && i >= tree->ChildCount())
            break;
        AnimCurveChannelNode* holder = ChannelHolder(tree, channelCount, i);
        AnimKeyCurve* keys = holder->KeyCurve();
        const AnimCurveRef storage = AnimCurveRef::FromKeyCurve(keys);
        // Every channel's default is written before the storage is tested for null.
        curveNode->WriteChannelValue(i, double(storage.DefaultValue()));
        if (!keys)
            continue;
        // existed marks a curve that other curve nodes may also hold; only then are their
        // ownerships cleared below.
        const bool existed = curveNode->CurveOnChannelProperty(i, 0) != nullptr;
        // A curve is made only for a storage with keys; a keyless storage on a channel without a
        // curve stays in the tree, because target is null below.
        if (storage.KeyCount() > 0 && !existed)
            curveNode->NewCurveOnChannel(curveNode->ReadName(), i);
        FbxAnimCurve* curve = curveNode->CurveOnChannelProperty(i, 0);
        const AnimCurveRef target = AnimCurveRef::FromAnimCurve(curve);
        if (target.IsNull())
            continue;
        // Read first: the curve pushes its settings into the storage.
        const int32_t preType = storage.PreExtrapolationType();
        const uint32_t preCount = storage.PreExtrapolationRepetition();
        const int32_t postType = storage.PostExtrapolationType();
        const uint32_t postCount = storage.PostExtrapolationRepetition();
        target.AdoptKeyCurve(keys);
        // After adoption the tree's channel lets go of the storage and the curve node drops its
        // ownership of the channel.
        holder->SetKeyCurve(nullptr, false);
        curveNode->ClearChannelOwnership(i);
        if (existed)
            ClearOtherOwnerships(curve, curveNode);
        // Reapplies the settings saved before adoption, with the repetition counts narrowed to
        // int32.
        curve->SetExtrapolation(preType, int32_t(preCount), postType, int32_t(postCount));
    }
}

void CopyKeysIntoProperty(const PropertyRef& property, AnimCurveChannelNode* channelNode,
                          FbxAnimLayer* layer)
{
    if (!property.Exists() || !channelNode)
        return;
    PropertyTypeCode code;
    // The property's current value fills values first, so a channel without a storage keeps its
    // own component.
    const int components = Components(property, code);
    double values[16] = {};
    if (components == 16)
        std::memcpy(values, property.ValueAsMatrix().Data(), sizeof values);
    else
        property.ReadTyped(values, code);
    // A channel node without children counts as one channel on its own.
    const int channels = channelNode->ChildCount() > 0 ? channelNode->ChildCount() : 1;
    // A file may give a node more channels than the property has components.
    const int copied = std::min(channels, components);
    // A Double3 property with a four-child node copies children 0 to 2 only.
    for (int i = 0; i < copied; ++i)
    {
        AnimCurveChannelNode* holder =
            channels == 1 && channelNode->ChildCount() == 0 ? channelNode : channelNode->ChildAt(i);
        const AnimCurveRef keys = AnimCurveRef::FromKeyCurve(holder ? holder->KeyCurve() : nullptr);
        if (keys.IsNull())
            continue;
        // The default is taken even from a storage without keys; only keyed channels get a curve
        // node and a curve, created on demand in the layer.
        values[i] = keys.DefaultValue();
        if (keys.KeyCount() == 0)
            continue;
        FbxAnimCurveNode* curveNode = PropertyAnimation::CurveNodeInLayer(property, layer, true);
        if (!curveNode)
            continue;
        FbxAnimCurve* curve = curveNode->CurveOnChannelProperty(i, 0);
        if (!curve)
            curve = curveNode->NewCurveOnChannel(curveNode->ReadName(), i);
        keys.CopyKeysInto(curve);
    }
    // The defaults are written back once, after all channels, rebuilt as a matrix when the
    // property is one.
    if (components == 16)
        property.WriteTyped(AffineMatrix(values).Data(), code, true);
    else
        property.WriteTyped(values, code, true);
}

bool MergeLayers(AnimCurveChannelNode* tree, AnimCurveChannelNode* linkedNode)
{
    if (!tree)
        return false;
    // Start begins at infinity and stop at minus infinity, so a tree without keys leaves start
    // after stop and returns false without merging. The span comes from the linked node when one
    // is set, else from the tree.
    TimeValue start = TimeValue::Infinite();
    TimeValue stop = TimeValue::MinusInfinite();
    (linkedNode ? linkedNode : tree)->ExtendKeySpan(start, stop);
    if (start > stop)
        return false;
    // The merge goes to a scratch target: the base channels' storages may be curves' own, so
    // they take the result's keys where they are rather than being replaced.
    AnimCurveChannelNode* target = tree->Clone(false, false, false, -1);
    // The scratch clone needs storages on every channel for the merge to write into; without them
    // it is deleted and nothing changes.
    if (!target || !target->EnsureKeyCurves())
    {
        AnimCurveChannelNode::Delete(target);
        return false;
    }
    const bool merged =
        kit::MergeLayers(tree, nullptr, 0, 0, start, stop, CurveFilterSettings::LegacyMergePeriod(),
                         target, nullptr, true, nullptr, nullptr);
    const int channels = tree->ChildCount() > 0 ? tree->ChildCount() : 1;
    // Results are carried back only when the merge succeeded.
    for (int c = 0; merged && c < channels; ++c)
    {
        AnimCurveChannelNode* holder = tree->ChildCount() > 0 ? tree->ChildAt(c) : tree;
        AnimCurveChannelNode* from = target->ChildCount() > 0 ? target->ChildAt(c) : target;
        AnimKeyCurve* result = from ? from->KeyCurve() : nullptr;
        if (!holder || !result)
            continue;
        // The result first takes the old storage's colour and user value; then the old storage
        // takes the result's keys in place, so curves holding that storage see the merged keys.
        if (AnimKeyCurve* old = holder->KeyCurve())
        {
            const float* colour = old->Colour();
            result->SetColour(colour[0], colour[1], colour[2]);
            result->SetUserValue(old->UserValue());
            old->CopyKeysFrom(*result, true);
        }
        else
        {
            // The result storage moves from the scratch target to the tree, so the target no
            // longer refers to it when it is deleted.
            from->SetKeyCurve(nullptr, false);
            holder->SetKeyCurve(result, false);
        }
    }
    AnimCurveChannelNode::Delete(target);
    return merged;
}

void ApplyReaderRotationFilter(AnimCurveChannelNode* node, TimeValue start, TimeValue stop)
{
    // Setting 1 runs the gimbal-killer filter and 2 the unroll filter; any other value leaves
    // rotations as they are.
    switch (CurveFilterSettings::ReaderRotationFilter())
    {
    case 1:
    {
        KeyCurveFilterGimbalKiller filter;
        RunOnTree(filter, node, start, stop);
        break;
    }
    case 2:
    {
        KeyCurveFilterUnroll filter;
        RunOnTree(filter, node, start, stop);
        break;
    }
    default:
        break;
    }
}

void ReduceChannelNodeKeys(AnimCurveChannelNode* node, TimeValue start, TimeValue stop)
{
    // Every reducer setting is read from the reader settings at the time of the call.
    KeyCurveFilterConstantKeyReducer reducer;
    reducer.SetKeepOneKey(CurveFilterSettings::ReaderKeepOneKey());
    reducer.SetPrecisionT(CurveFilterSettings::ReaderPrecisionT());
    reducer.SetPrecisionR(CurveFilterSettings::ReaderPrecisionR());
    reducer.SetPrecisionS(CurveFilterSettings::ReaderPrecisionS());
    reducer.SetPrecisionOther(CurveFilterSettings::ReaderPrecisionOther());
    RunOnTree(reducer, node, start, stop);
}

void FilterObjectAnimation(FbxObject* object, FbxAnimLayer* layer)
{
    if (!object || !layer)
        return;
    for (PropertyRef property = object->PropertyWalkStart(); property.Exists();
         property = object->PropertyWalkNext(property))
    {
        // Only an existing curve node of this layer is used; none is created.
        FbxAnimCurveNode* curveNode = PropertyAnimation::CurveNodeInLayer(property, layer, false);
        AnimCurveChannelNode* tree = curveNode ? curveNode->ChannelTree(false) : nullptr;
        // Only a take that held more than the base layer for the property is merged.
        if (!tree || !tree->NextLayerNode())
            continue;
        // Storages are hooked before the merge, so the curves' keys take part in it.
        HookCurveStorages(curveNode, tree);
        MergeLayers(tree, tree->LinkedNode());
        // The rotation filter runs over all time on every merged property's tree, not only on
        // rotations.
        ApplyReaderRotationFilter(tree, TimeValue::MinusInfinite(), TimeValue::Infinite());
        // Key reduction here runs the curve-node reducer on the curve node, not
        // ReduceChannelNodeKeys on the tree.
        if (CurveFilterSettings::ReaderKeyReduction())
        {
            CurveFilterConstantKeyReducer reducer;
            reducer.RunOnNode(curveNode, nullptr);
        }
    }
}

FbxAnimLayer* LayerOf(const FbxAnimCurveNode* curveNode, int i)
{
    // The i-th layer reached from the curve node's root property through destination connections;
    // null for a null node.
    return curveNode ? static_cast<FbxAnimLayer*>(curveNode->RootProperty().DestinationObjectOfAt(
                           ObjectFilter::ForClass(FbxAnimLayer::ClassId), i))
                     : nullptr;
}

FbxAnimStack* StackOf(const FbxAnimLayer* layer, int i)
{
    return layer ? static_cast<FbxAnimStack*>(layer->RootProperty().DestinationObjectOfAt(
                       ObjectFilter::ForClass(FbxAnimStack::ClassId), i))
                 : nullptr;
}

void CopyCurveConnections(const PropertyRef& destination, const PropertyRef& source,
                          FbxAnimStack* stack)
{
    if (!stack)
        return;
    // For each layer where the source has a curve node, the destination gets one, created if
    // missing, and the same curve objects are attached at the same channel indices, so both
    // properties then share them.
    for (int l = 0; l < stack->LayerCount(); ++l)
    {
        FbxAnimLayer* layer = stack->LayerAt(l);
        FbxAnimCurveNode* from = PropertyAnimation::CurveNodeInLayer(source, layer, false);
        if (!from)
            continue;
        FbxAnimCurveNode* to = PropertyAnimation::CurveNodeInLayer(destination, layer, true);
        if (!to)
            continue;
        for (int c = 0; c < from->CountChannels(); ++c)
            for (int j = 0; FbxAnimCurve* curve = from->CurveOnChannelProperty(c, j); ++j)
                to->AttachCurve(curve, c, false);
    }
}

void LinkTimeWarp(FbxAnimCurveNode* curveNode, AnimCurveChannelNode* tree,
                  const SortedPointerMap<void*, FbxAnimCurve*>& stackWarps, const TimeWarpMap& set)
{
    if (!curveNode || !tree)
        return;
    const ObjectFilter curves = ObjectFilter::ForClass(FbxAnimCurve::ClassId);
    // The curve node's first curve on its root property is what identifies it in the stack's warp
    // map.
    auto* own = static_cast<FbxAnimCurve*>(curveNode->RootProperty().SourceObjectOfAt(curves, 0));
    if (!own)
        return;
    // Searches the map linearly for an entry whose value is that curve and looks up the warp tree
    // by its key; the first match ends the search even when set has no tree for the key.
    for (int i = 0; i < stackWarps.Count(); ++i)
    {
        void* key = nullptr;
        if (stackWarps.EntryAt(i, &key) != own)
            continue;
        if (AnimCurveChannelNode* warp = set.Lookup(key))
            tree->SetLinkedNode(warp);
        return;
    }
}

bool CurvesEqual(FbxAnimCurve* a, FbxAnimCurve* b)
{
    const AnimKeyCurve* x = a ? a->KeyCurve() : nullptr;
    const AnimKeyCurve* y = b ? b->KeyCurve() : nullptr;
    // Null curves or storages compare unequal, two nulls included.
    return x && y && x->CurvesEqual(*y);
}

bool ResampleInto(FbxAnimCurve* source, FbxAnimCurve* target, TimeValue start, TimeValue stop,
                  TimeValue period, uint32_t interpolation, uint32_t tangentMode, bool includeStop)
{
    AnimKeyCurve* from = source ? source->KeyCurve() : nullptr;
    AnimKeyCurve* to = target ? target->KeyCurve() : nullptr;
    // False when either curve has no storage; otherwise the storage's own resample result.
    return from && to &&
           from->ResampleInto(*to, start, stop, period, interpolation, tangentMode, includeStop);
}

bool ResampleKeepingTangents(FbxAnimCurve* source, FbxAnimCurve* target, TimeValue start,
                             TimeValue stop, TimeValue period, bool includeStop)
{
    AnimKeyCurve* from = source ? source->KeyCurve() : nullptr;
    AnimKeyCurve* to = target ? target->KeyCurve() : nullptr;
    return from && to && from->ResampleWithSlopesInto(*to, start, stop, period, includeStop);
}

bool ResampleInPlace(FbxAnimCurve* curve, TimeValue period, TimeValue start, TimeValue stop,
                     bool align)
{
    AnimKeyCurve* keys = curve ? curve->KeyCurve() : nullptr;
    return keys && keys->ResampleSpanInPlace(period, start, stop, align);
}

// Returns 1 for missing input, 2 when a creation fails (at once, with the stacks made so far left
// in outStacks), 3 when an empty composite curve node was skipped, and 0 otherwise.
int SplitStackByTimeSpans(FbxObject* scene, const KitArray<TakeSpan>& spans, FbxAnimStack* source,
                          KitArray<FbxAnimStack*>& outStacks)
{
    // outStacks is cleared first, so it only ever holds stacks made by this call.
    outStacks.Clear();
    if (!scene || spans.IsEmpty() || !source)
        return 1;
    int result = 0;
    for (const TakeSpan& span : spans)
    {
        FbxAnimStack* stack = FbxAnimStack::MakeInContainer(scene, span.name);
        if (!stack)
            return 2;
        outStacks.Append(stack);
        stack->description.AssignAsString("");
        // The local and reference spans are both the take span.
        stack->SetLocalSpan(TimeSpan(span.start, span.stop));
        stack->SetReferenceSpan(TimeSpan(span.start, span.stop));
        for (int l = 0; l < source->LayerCount(); ++l)
        {
            FbxAnimLayer* from = source->LayerAt(l);
            FbxAnimLayer* layer = FbxAnimLayer::MakeInContainer(stack, from->ReadName());
            if (!layer)
                return 2;
            // The new layer copies from the source layer and is linked as a source of the stack's
            // root property.
            layer->CopyFrom(*from);
            stack->RootProperty().LinkSourceObject(layer, 0);
            const ObjectFilter nodes = ObjectFilter::ForClass(FbxAnimCurveNode::ClassId);
            for (int n = 0; n < from->RootProperty().SourceObjectCountOf(nodes); ++n)
            {
                auto* node =
                    static_cast<FbxAnimCurveNode*>(from->RootProperty().SourceObjectOfAt(nodes, n));
                // An empty composite node is skipped and the result becomes 3, unless a later
                // failure returns 2.
                if (node->IsEmptyComposite())
                {
                    result = 3;
                    continue;
                }
                for (int d = 0;; ++d)
                {
                    // One copy is made for each property the source node animates, so a node
                    // shared by two properties gives two copies.
                    const PropertyRef property = node->RootProperty().DestinationPropertyOnlyAt(d);
                    if (!property.Exists())
                        break;
                    FbxAnimCurveNode* copy = layer->NewCurveNodeForProperty(property);
                    if (!copy)
                        return 2;
                    copy->CopyFrom(*node);
                    for (int c = 0; c < node->CountChannels(); ++c)
                        for (int j = 0; FbxAnimCurve* curve = node->CurveOnChannelProperty(c, j);
                             ++j)
                        {
                            // Each source curve becomes a new curve on the same channel of the
                            // copy.
                            FbxAnimCurve* part = copy->NewCurveOnChannel(copy->ReadName(), c);
                            if (!part)
                                return 2;
                            part->BeginKeyChanges();
                            for (int k = 0; k < curve->KeyTotal(); ++k)
                            {
                                const TimeValue t = curve->TimeOfKey(k);
                                // The span is closed: with a span from 10 to 20, keys at 10 and at
                                // 20 are copied and a key at 21 is not.
                                if (t >= span.start && t <= span.stop)
                                    part->KeyCurve()->AddKeyFromCurve(t, *curve->KeyCurve(), k,
                                                                      nullptr);
                            }
                            part->EndKeyChanges();
                        }
                }
            }
        }
    }
    return result;
}

} // namespace TakeConversion

} // namespace kit
