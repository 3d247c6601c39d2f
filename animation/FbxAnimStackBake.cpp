#include "animation/FbxAnimStack.h"

#include "animation/AnimKeyCurve.h"
#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimEvaluator.h"
#include "animation/FbxAnimLayer.h"
#include "objects/ObjectFilter.h"
#include "objects/ValueBox.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

#include <unordered_map>

namespace kit
{

namespace
{

// Which of a node's three local transforms a property is, if any.
enum class NodeTransformPart
{
    None,
    Translation,
    Rotation,
    Scaling,
};

// A property animated on the stack, with the curve nodes that animate it.
struct AnimatedProperty
{
    PropertyRef property;
    KitArray<FbxAnimCurveNode*> curveNodes;
    bool offBaseLayer = false;
    bool sampled = false;
    // n samples of its components, as floats.
    KitArray<float> samples;
    int components = 0;
    // How a sample is read: from the node's local transform, else as the property's value in
    // this type.
    FbxNode* node = nullptr;
    NodeTransformPart part = NodeTransformPart::None;
    PropertyTypeCode readAs = TypeCode::Double;
};

struct PropertyHash
{
    size_t operator()(const std::pair<PropertyStore*, int32_t>& key) const
    {
        return std::hash<const void*>()(key.first) ^ size_t(key.second);
    }
};

// The most sampled values of one bake (samples times sampled components): the span, the period
// and the animated channels all come from the file.
constexpr int64_t kMaxBakedValues = int64_t(1) << 26;

// How many components of the property are sampled.
int SampledComponents(const AnimatedProperty& animated)
{
    const int components = DataTypeComponentCount(animated.property.BaseTypeCode());
    return components < 16 ? components : 16;
}

// Sizes the samples and settles how they are read; false when memory runs out. A property
// without components is sampled, to no values.
bool PrepareSamples(AnimatedProperty& animated, int count)
{
    const int components = SampledComponents(animated);
    animated.components = components;
    animated.readAs = components == 16  ? TypeCode::Matrix
                      : components == 4 ? TypeCode::Double4
                      : components == 3 ? TypeCode::Double3
                      : components == 2 ? TypeCode::Double2
                                        : TypeCode::Double;
    FbxObject* owner = animated.property.OwnerObject();
    if (owner && owner->ClassOf().IsA(FbxNode::ClassId))
    {
        FbxNode* node = static_cast<FbxNode*>(owner);
        animated.node = node;
        if (animated.property.SameAs(node->lclTranslation))
            animated.part = NodeTransformPart::Translation;
        else if (animated.property.SameAs(node->lclRotation))
            animated.part = NodeTransformPart::Rotation;
        else if (animated.property.SameAs(node->lclScaling))
            animated.part = NodeTransformPart::Scaling;
    }
    return animated.components == 0 || animated.samples.SetSize(count * animated.components);
}

// The three local values of a node whose transform property this is; null otherwise.
const Vec4d* NodeValue(FbxAnimEvaluator& evaluator, const AnimatedProperty& animated,
                       TimeValue time)
{
    if (animated.part == NodeTransformPart::None)
        return nullptr;
    const NodeEvalRecord& state =
        evaluator.NodeStateAt(animated.node, time, kSourcePivotSet, false, false);
    switch (animated.part)
    {
    case NodeTransformPart::Translation:
        return &state.translation;
    case NodeTransformPart::Rotation:
        return &state.rotation;
    case NodeTransformPart::Scaling:
        return &state.scaling;
    case NodeTransformPart::None:
        break;
    }
    return nullptr;
}

// Sample i of the property, at its time.
void SampleAt(FbxAnimEvaluator& evaluator, AnimatedProperty& animated, int i, TimeValue time)
{
    double values[16] = {};
    if (const Vec4d* trs = NodeValue(evaluator, animated, time))
    {
        for (int c = 0; c < 3 && c < animated.components; ++c)
            values[c] = (*trs)[c];
    }
    else
    {
        const PropertyEvalRecord& state = evaluator.PropertyStateAt(animated.property, time, false);
        if (state.Value())
            state.Value()->ReadAs(values, animated.readAs);
    }
    for (int c = 0; c < animated.components; ++c)
        animated.samples[i * animated.components + c] = float(values[c]);
}

// Every property at one time before the next time: the evaluator keeps the state of one time,
// which sampling property by property would refill at every step.
void SampleTimeMajor(FbxAnimEvaluator& evaluator, const KitArray<AnimatedProperty*>& gathered,
                     TimeValue start, TimeValue period, int count)
{
    KitArray<AnimatedProperty*> sampling;
    for (AnimatedProperty* animated : gathered)
        if (animated->offBaseLayer)
        {
            animated->sampled = PrepareSamples(*animated, count);
            if (animated->sampled && animated->components > 0 && sampling.Append(animated) < 0)
                animated->sampled = false;
        }
    for (int i = 0; i < count; ++i)
    {
        const TimeValue time = start + period * int32_t(i);
        for (AnimatedProperty* animated : sampling)
            SampleAt(evaluator, *animated, i, time);
    }
}

// The base layer's new curve node for the property, one keyed curve per channel.
void WriteSamples(FbxAnimLayer* base, const AnimatedProperty& animated, TimeValue start,
                  TimeValue period, int count)
{
    FbxAnimCurveNode* curveNode = base->NewCurveNodeForProperty(animated.property);
    if (!curveNode)
        return;
    const int channels = curveNode->CountChannels();
    for (int c = 0; c < channels && c < animated.components; ++c)
    {
        FbxAnimCurve* curve = curveNode->NewCurveOnChannel(curveNode->ReadName(), c);
        if (!curve)
            continue;
        curve->ReserveKeys(count + 2);
        curve->BeginKeyChanges();
        int hint = 0;
        for (int i = 0; i < count; ++i)
        {
            AnimCurveKey key = AnimCurveKey::MakeDefault();
            if (!key.Key())
                break;
            const TimeValue time = start + period * int32_t(i);
            key.Key()->SetTimeAndValue(time, animated.samples[i * animated.components + c]);
            curve->AddKeyRecord(time, key, &hint);
        }
        curve->EndKeyChanges();
    }
}

} // namespace

bool FbxAnimStack::BakeLayers(FbxAnimEvaluator* evaluator, TimeValue start, TimeValue stop,
                              TimeValue period, KitStatus* status)
{
    if (status)
        status->Reset();
    FbxScene* scene = FbxScene::SceneOf(this);
    const int layerCount = LayerCount();
    if (layerCount < 2 || !evaluator || !scene)
        return false;
    // The sample times run from start by the period while below stop + period. Their count
    // comes from the caller's span and period: a period below one tick would never end, and the
    // count is bounded as resampling bounds it.
    if (period <= TimeValue())
        return false;
    const __int128 reach = __int128(stop.Ticks()) - start.Ticks() + period.Ticks();
    const __int128 steps = reach <= 0 ? 0 : (reach + period.Ticks() - 1) / period.Ticks();
    if (steps > AnimKeyCurve::kMaxSampleCount)
        return false;
    const int count = int(steps);

    const ObjectFilter curveNodes = ObjectFilter::ForClass(FbxAnimCurveNode::ClassId);
    KitArray<AnimatedProperty*> gathered;
    std::unordered_map<std::pair<PropertyStore*, int32_t>, int, PropertyHash> index;
    for (int l = 0; l < layerCount; ++l)
    {
        const PropertyRef& layer = LayerAt(l)->RootProperty();
        const int nodeCount = layer.SourceObjectCountOf(curveNodes);
        for (int n = 0; n < nodeCount; ++n)
        {
            auto* node = static_cast<FbxAnimCurveNode*>(layer.SourceObjectOfAt(curveNodes, n));
            for (int d = 0;; ++d)
            {
                const PropertyRef property = node->DestinationPropertyAt(d);
                if (!property.Exists())
                    break;
                auto [place, added] =
                    index.try_emplace({property.Page(), property.Id()}, gathered.Count());
                if (added)
                {
                    AnimatedProperty* entry = KitNew<AnimatedProperty>();
                    if (!entry)
                    {
                        index.erase(place);
                        continue;
                    }
                    entry->property = property;
                    gathered.Append(entry);
                }
                AnimatedProperty* entry = gathered[place->second];
                if (entry->curveNodes.Find(node) < 0)
                    entry->curveNodes.Append(node);
                entry->offBaseLayer |= l > 0;
            }
        }
    }
    int64_t channels = 0;
    for (const AnimatedProperty* animated : gathered)
        channels += animated->offBaseLayer ? SampledComponents(*animated) : 0;
    if (count * channels > kMaxBakedValues)
    {
        gathered.DeleteAllAndFree();
        if (status)
            status->SetFormatted(KitStatus::InvalidParameter,
                                 "Baking %d samples of %lld animated channels would exceed %lld values.",
                                 count, static_cast<long long>(channels),
                                 static_cast<long long>(kMaxBakedValues));
        return false;
    }

    FbxObject* remembered = scene->CurrentAnimStack();
    scene->WriteCurrentAnimStackMember(this);
    SampleTimeMajor(*evaluator, gathered, start, period, count);
    FbxAnimLayer* base = LayerAt(0);
    for (AnimatedProperty* animated : gathered)
        if (animated->sampled)
        {
            WriteSamples(base, *animated, start, period, count);
            for (FbxAnimCurveNode* node : animated->curveNodes)
                node->DropObject(false);
        }
    gathered.DeleteAllAndFree();
    for (int l = LayerCount() - 1; l > 0; --l)
        LayerAt(l)->DropObject(false);
    evaluator->MarkAllStale();

    if (localStart.ValueAsTime() != start || localStop.ValueAsTime() != stop)
    {
        TimeSpan span(TimeValue::Infinite(), TimeValue::MinusInfinite());
        const PropertyRef& layer = base->RootProperty();
        const int nodeCount = layer.SourceObjectCountOf(curveNodes);
        bool any = false;
        for (int n = 0; n < nodeCount; ++n)
            any |= static_cast<FbxAnimCurveNode*>(layer.SourceObjectOfAt(curveNodes, n))
                       ->KeySpanOfChannels(span);
        if (any)
            SetLocalSpan(span);
    }
    scene->WriteCurrentAnimStackMember(remembered);
    return true;
}

} // namespace kit
