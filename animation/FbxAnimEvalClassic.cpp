/*
 * Evaluates node transforms and plain properties at a given time by blending the curve nodes of an
 * animation stack's layers. For a node, LayersOf caches the stack's layer states and
 * BindFirstLayer binds the first effective layer's key curves into the node record. The bound
 * curves are read through per-channel segment caches, later layers are blended on top, the node's
 * limits clamp the result, and global and local matrices are composed from the parent record,
 * optionally aimed at a look-at target. Cached layers, bindings and settings stay valid by
 * comparing counters: the animation graph version, the property shape-change count, the key edit
 * count and the node property write count. FetchAhead prefetches records the cache will evaluate
 * next, in stages, so that each stage brings in what the following one reads.
 */
#include "animation/FbxAnimEvalClassic.h"

#include "animation/AnimKeyCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/LayerBlending.h"
#include "animation/NodeTransforms.h"
#include "objects/PropertyStore.h"
#include "objects/ValueBox.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

#include <cstddef>
#include <type_traits>

namespace kit
{

namespace
{

constexpr double kLookAtEpsilon = 1e-6;

// Reads a three-component property as a static value, with w set to 1 to match the (0,0,0,1) the
// evaluated values start from.
Vec4d StaticTriple(const PropertyRef& property)
{
    Vec4d value(property.ValueAsDouble3());
    value.w = 1.0;
    return value;
}

AffineMatrix ScalingMatrix(const Vec4d& scaling)
{
    AffineMatrix m;
    m.ScaleRows(scaling);
    return m;
}

// The read type of a property of that many components; 0 for counts that do not evaluate.
PropertyTypeCode ReadTypeFor(int components)
{
    switch (components)
    {
    case 1:
        return TypeCode::Double;
    case 2:
        return TypeCode::Double2;
    case 3:
        return TypeCode::Double3;
    case 4:
        return TypeCode::Double4;
    case 16:
        return TypeCode::Matrix;
    default:
        return TypeCode::None;
    }
}

// A parent's global matrix split into its rotation and its scale and shear (translations
// dropped), as the children compose with them, and its inverse.
struct ParentFrame
{
    // rotation, scaleShear and inverse are filled either by dividing out a shear-free scale or by
    // a general decomposition and inversion.
    AffineMatrix rotation;
    AffineMatrix scaleShear;
    // Takes a child's global matrix back into the parent's space; ComputeMatrices uses it to
    // derive the child's local matrix.
    AffineMatrix inverse;
    // False when the global matrix is singular: inverse is then the identity.
    bool invertible = true;
};

// scale: the global matrix's ShearFreeScale, null when it is not free of shear; then the
// rotation passes through Euler angles, or, for axes scaled to nothing, which have none, is
// that of the others (RotationOfNonZeroAxes), so that the scale keeps the zeros.
ParentFrame FrameOf(const AffineMatrix& global, const Vec4d* scale)
{
    ParentFrame frame;
    if (scale)
    {
        // Without shear the inverse is the transposed rotation divided by the scale.
        Vec4d axes[3];
        for (int i = 0; i < 3; ++i)
        {
            // Dividing each row by its axis scale leaves the unit axis: with scale 2 on x, a row
            // (2,0,0) becomes (1,0,0).
            axes[i] = global.Row(i) / (*scale)[i];
            frame.rotation.SetRowVector(i, Vec4d(axes[i].x, axes[i].y, axes[i].z, 0.0));
            frame.scaleShear.Element(i, i) = (*scale)[i];
        }
        // Element (i,j) is axes[j][i]/scale[j], the transposed unit axes with each column divided
        // by its scale, which inverts rotation-then-scale without a general inversion: identity
        // axes with scale (2,1,1) give the diagonal (0.5,1,1).
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                frame.inverse.Element(i, j) = axes[j][i] / (*scale)[j];
        // The inverse's translation is minus the parent's translation carried through the 3x3
        // inverse, so the parent's origin maps to zero: t=(4,0,0) with diagonal 0.5 gives
        // (-2,0,0).
        const Vec4d t = global.Translation();
        for (int j = 0; j < 3; ++j)
            frame.inverse.Element(3, j) = -(t.x * frame.inverse.Element(0, j) +
                                            t.y * frame.inverse.Element(1, j) +
                                            t.z * frame.inverse.Element(2, j));
        return frame;
    }
    // With shear, the rotation comes from the axes whose scale is not zero; only when that fails
    // is the Euler XYZ rotation of the whole matrix used.
    if (!RotationOfNonZeroAxes(global, frame.rotation))
        frame.rotation.SetRotationEulerXYZ(global.EulerRotation());
    // scaleShear takes whatever the rotation does not explain, so that rotation times scaleShear
    // gives back the global matrix.
    frame.scaleShear = frame.rotation.Inverted() * global;
    frame.invertible = !global.IsSingular();
    frame.inverse = global.Inverted();
    return frame;
}

// The axis basis of the node's scene when it is not the identity; null otherwise.
bool SceneAxisBasis(const FbxNode* node, AffineMatrix& basis)
{
    // A missing scene or missing global settings both report no basis.
    const FbxScene* scene = FbxScene::SceneOf(node);
    const FbxGlobalSettings* settings = scene ? scene->GlobalSettingsOf() : nullptr;
    if (!settings)
        return false;
    basis = settings->AxisConventionOf().ToMatrix();
    // A basis within the epsilon of the identity counts as the identity, so look-at uses the plain
    // Y up vector.
    return !basis.IsIdentityWithin(kLookAtEpsilon);
}

} // namespace

void FbxAnimEvalClassic::InitProperties(FbxObject* source)
{
    // Resetting stack and version means the first LayersOf call rebuilds the layer cache.
    FbxAnimEvaluator::InitProperties(source);
    layers_.Clear();
    layersStack_ = nullptr;
    layersVersion_ = 0;
    SetFlags(kSavable, false);
}

bool FbxAnimEvalClassic::HasCurveNodeInLayer(const PropertyRef& property, const FbxAnimLayer* layer)
{
    // Goes through the evaluator's curve-node cache rather than searching the layer.
    return CachedPropertyCurveNode(property, layer) != nullptr;
}

// --- Layers ---

const KitArray<FbxAnimEvalClassic::LayerState>& FbxAnimEvalClassic::LayersOf(FbxAnimStack* stack)
{
    // The layer cache is keyed on the stack pointer and the animation graph version; a change in
    // either rebuilds it, and the returned reference is reused and overwritten by that rebuild.
    const uint64_t version = AnimationGraphVersion();
    if (stack == layersStack_ && version == layersVersion_)
        return layers_;
    layers_.Clear();
    layersStack_ = stack;
    layersVersion_ = version;
    // A null stack gives an empty list.
    const int count = stack ? stack->LayerCount() : 0;
    for (int i = 0; i < count; ++i)
    {
        FbxAnimLayer* layer = stack->LayerAt(i);
        LayerState state;
        state.layer = layer;
        // Layer properties are read only on a rebuild, so they reflect the layer as of the last
        // change of stack or graph version.
        state.muted = layer->mute.ValueAsBool();
        state.holdsObjects = layer->RootProperty().SourceObjectCount() > 0;
        state.blendMode = layer->blendMode.ValueAsInteger();
        state.bypass = layer->blendModeBypass.ValueAsULongLong();
        state.weight = layer->weight.ValueAsDouble();
        // The weight's curve node is kept so that WeightAt can animate the weight.
        state.weightCurveNode = CachedPropertyCurveNode(layer->weight, layer);
        state.rotationAccumulation = layer->rotationAccumulationMode.ValueAsInteger();
        state.scaleAccumulation = layer->scaleAccumulationMode.ValueAsInteger();
        layers_.Append(state);
    }
    return layers_;
}

double FbxAnimEvalClassic::WeightAt(const LayerState& layer, TimeValue time)
{
    // The static weight is used unless a curve node overwrites it. Weights are percentages: 100
    // gives 1.0, and 50 gives 0.5.
    double weight = layer.weight;
    if (layer.weightCurveNode)
        layer.weightCurveNode->EvaluateChannels(&weight, 1, time);
    return weight / 100.0;
}

bool FbxAnimEvalClassic::BlendLayerCurveNode(double* values, int count, const PropertyRef& property,
                                             const NodeEvalRecord* record, TimeValue time,
                                             const LayerState& layer, BlendKind kind)
{
    FbxAnimCurveNode* curveNode = CachedPropertyCurveNode(property, layer.layer);
    // False tells callers that this layer gave nothing for the property.
    if (!curveNode)
        return false;
    double layerValues[16];
    // At most 16 channels are read into the local buffer; when the curve node gives fewer than
    // count, only the first used values are blended.
    const int used = curveNode->EvaluateChannels(layerValues, count < 16 ? count : 16, time);
    if (used == 0)
        return false;
    int32_t mode = layer.blendMode;
    // bypass is a bitmask over base type codes: when the property's code bit is set, the layer
    // overrides whatever its blend mode is. Type code 3 with bypass 8 (bit 3) forces override.
    // Codes outside 1..23 are not tested, which keeps the shift inside 64 bits.
    if (layer.bypass)
    {
        const PropertyTypeCode code = property.BaseTypeCode();
        if (code >= 1 && code <= 23 && ((layer.bypass >> code) & 1))
            mode = FbxAnimLayer::kBlendOverride;
    }
    // The same weight applies whatever the mode.
    const double weight = WeightAt(layer, time);
    switch (kind)
    {
    case BlendKind::kValues:
    case BlendKind::kTranslation:
        LayerBlending::BlendValues(values, layerValues, used, weight, mode);
        break;
    case BlendKind::kRotation:
        LayerBlending::BlendRotation(values, layerValues, used, weight, mode,
                                     layer.rotationAccumulation,
                                     record ? record->transformData->RotationOrder() : 0);
        break;
    case BlendKind::kScaling:
        LayerBlending::BlendScaling(values, layerValues, used, weight, mode,
                                    layer.scaleAccumulation);
        break;
    }
    return true;
}

// --- Nodes ---

void FbxAnimEvalClassic::EvaluateNodeState(NodeEvalRecord& record, FbxNode* node, TimeValue time,
                                           FbxAnimStack* stack, int pivotSet, bool applyTargets)
{
    // Registering this record with the cache returns hints about records evaluated after it,
    // prefetched before this one's work.
    if (Cache()->FetchesAhead())
        FetchAhead(Cache()->NoteEvaluation(&record));
    // The destination pivots are loaded for the whole evaluation and the source pivots are loaded
    // back at the end. ComputeLocalTRS and ComputeMatrices read the pivots from the transform
    // data, so without the reload later evaluations would see destination pivots.
    if (pivotSet == kDestinationPivotSet)
        NodeTransforms::LoadPivotSetIntoTransformData(node, kDestinationPivotSet);
    ComputeLocalTRS(record, node, time, stack);
    // Written only when it differs, so that sampling leaves the node's memory clean.
    const int32_t inheritType = SettingsOf(record, node).inheritType;
    if (record.transformData->InheritTypeOf() != inheritType)
        record.transformData->WriteInheritType(inheritType);
    // Reads the parent record's global matrix and scaling as they stand, so the parent must be
    // evaluated first.
    ComputeMatrices(record, node, record.parentRecord, time, pivotSet, applyTargets);
    if (pivotSet == kDestinationPivotSet)
        NodeTransforms::LoadPivotSetIntoTransformData(node, kSourcePivotSet);
    // Marked valid only after every result has been written.
    record.validity.MarkValid();
}

void FbxAnimEvalClassic::BindFirstLayer(NodeEvalRecord::Binding& binding,
                                        const PropertyRef* const properties[3],
                                        const KitArray<LayerState>& layers, int first)
{
    // k runs over translation, rotation and scaling, in that order.
    for (int k = 0; k < 3; ++k)
    {
        const PropertyRef& property = *properties[k];
        FbxAnimCurveNode* curveNode =
            AnimEvalStateCache::FindLayerCurveNode(property, layers[first].layer);
        binding.firstLayerNodes[k] = curveNode;
        binding.channelCounts[k] = 0;
        // Quaternion-mode curve nodes are not read channel by channel: they are evaluated whole,
        // as three channels, through the curve node.
        binding.throughTree[k] = curveNode && curveNode->QuaternionMode() != 0;
        if (binding.throughTree[k])
        {
            binding.channelCounts[k] = 3;
            binding.channelsStamps[k] = curveNode->ChannelsStamp();
        }
        else if (curveNode)
        {
            // Only three channels are read: a file may give a vector more.
            const KitArray<FbxAnimCurveNode::ChannelSource>& sources = curveNode->ChannelSources();
            const int count = sources.Count() < 3 ? sources.Count() : 3;
            for (int c = 0; c < count; ++c)
            {
                binding.keys[k][c] = sources[c].keys;
                // Hint and segment are reset so that the first read searches the keys from
                // scratch.
                binding.hints[k][c] = 0;
                binding.segments[k][c] = AnimKeyCurve::SegmentCache();
            }
            binding.channelCounts[k] = count;
            binding.channelsStamps[k] = curveNode->ChannelsStamp();
        }
        // A component counts as animated when the first layer or any later effective layer has a
        // curve node for it; otherwise its static value is used.
        bool animated = curveNode != nullptr;
        for (int i = first + 1; !animated && i < layers.Count(); ++i)
            animated = !layers[i].muted && layers[i].holdsObjects &&
                       CachedPropertyCurveNode(property, layers[i].layer) != nullptr;
        binding.animated[k] = animated;
    }
    binding.laterLayers = false;
    // laterLayers is set by any effective layer after the first, whether or not it animates these
    // three properties.
    for (int i = first + 1; !binding.laterLayers && i < layers.Count(); ++i)
        binding.laterLayers = !layers[i].muted && layers[i].holdsObjects;
    // firstLayerOnly lets ComputeLocalTRS skip static values and blending altogether; it needs all
    // three components bound in the first layer and no later effective layer.
    binding.firstLayerOnly = !binding.laterLayers && binding.firstLayerNodes[0] &&
                             binding.firstLayerNodes[1] && binding.firstLayerNodes[2];
    // Cleared so that FetchAhead prefetches no curves until this binding has been sampled.
    binding.leaving = 0;
    // Copied from the layer cache, so LayersOf must have run for this stack just before binding.
    binding.version = layersVersion_;
    binding.stack = layersStack_;
    binding.shapeCount = PropertyStore::ShapeChangeCount();
}

bool FbxAnimEvalClassic::BindingCurrent(NodeEvalRecord::Binding& binding,
                                        const FbxAnimStack* stack)
{
    // A binding stands only for the stack and graph version it was made with.
    if (binding.version != AnimationGraphVersion() || binding.stack != stack)
        return false;
    // Channels come and go with properties: while no page anywhere gained or lost one, the
    // curve nodes need not be looked at.
    const uint64_t shapes = PropertyStore::ShapeChangeCount();
    if (binding.shapeCount == shapes)
        return true;
    // After a shape change, a differing channel stamp means the curve node's channels changed and
    // the bound key pointers may not match them.
    for (int k = 0; k < 3; ++k)
        if (binding.firstLayerNodes[k] &&
            binding.firstLayerNodes[k]->ChannelsStamp() != binding.channelsStamps[k])
            return false;
    // Storing the new count skips the stamp check until the next shape change.
    binding.shapeCount = shapes;
    return true;
}

// Inline: called once per evaluation and property, where its call cost as much as its loop.
inline unsigned FbxAnimEvalClassic::EvaluateBoundChannels(NodeEvalRecord::Binding& binding, int k,
                                                          double* values, TimeValue time,
                                                          int64_t nextTicks)
{
    // Quaternion-mode components have no segment caches and never report a channel leaving its
    // segment.
    if (binding.throughTree[k])
    {
        binding.firstLayerNodes[k]->EvaluateChannels(values, 3, time);
        return 0;
    }
    const int64_t ticks = time.Ticks();
    unsigned leaving = 0;
    for (int c = 0; c < binding.channelCounts[k]; ++c)
    {
        AnimKeyCurve::SegmentCache& segment = binding.segments[k][c];
        int* hint = &binding.hints[k][c];
        float value;
        // When the cached segment covers the tick, the value comes from it without touching the
        // key array.
        if (AnimKeyCurve::SegmentValueAt(segment, ticks, hint, value))
        {
            values[c] = value;
        }
        else if (AnimKeyCurve* keys = binding.keys[k][c])
        {
            // Evaluates from the keys and refills the segment and hint for the following calls.
            values[c] = keys->EvaluateRefreshing(time, hint, segment);
        }
        else
        {
            // A channel without key curves is evaluated through its source and has no segment, so
            // continue skips the leaving test.
            FbxAnimCurveNode::EvaluateSources(&binding.firstLayerNodes[k]->ChannelSources()[c],
                                              1, hint, &values[c], time);
            continue;
        }
        // Bit 3k+c is set when the next step's tick lies outside the segment, so that FetchAhead
        // prefetches that curve: rotation (k=1) z (c=2) is bit 5, and the highest bit, 8, fits the
        // 16-bit field.
        if (!AnimKeyCurve::SegmentHolds(segment, nextTicks))
            leaving |= 1u << (3 * k + c);
    }
    return leaving;
}

namespace
{
// Asks for the lines from begin to end (exclusive) to be fetched, for writing.
void PrefetchSpan(const void* begin, size_t bytes)
{
    const char* start = static_cast<const char*>(begin);
    // Prefetches one address per 64-byte line, for writing, plus the last byte, so that a span not
    // starting on a line boundary still gets its final line.
    for (size_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(start + offset, 1);
    __builtin_prefetch(start + bytes - 1, 1);
}

// Whether the record's key curves are the ones evaluating it would read, so still there.
bool BindingStands(const NodeEvalRecord::Binding& binding)
{
    // Unlike BindingCurrent, this compares neither the stack nor the channel stamps, only the two
    // counters.
    return binding.version == AnimationGraphVersion() &&
           binding.shapeCount == PropertyStore::ShapeChangeCount();
}

static_assert(std::is_standard_layout_v<NodeEvalRecord>, "fetched by its parts' offsets");
// The record's first 64 bytes, fetched in the later stage.
constexpr size_t kRecordFirstLine = 64;
// The range from the first line to the results holds the settings; the results start at
// translation.
constexpr size_t kRecordResults = offsetof(NodeEvalRecord, translation);
constexpr size_t kRecordBinding = offsetof(NodeEvalRecord, binding);
// Sampling reads the binding up to its curve nodes.
constexpr size_t kRecordBindingRead =
    kRecordBinding + offsetof(NodeEvalRecord::Binding, firstLayerNodes);
static_assert(kRecordFirstLine < kRecordResults && kRecordResults < kRecordBinding);
static_assert(kRecordBindingRead <= sizeof(NodeEvalRecord) / 64 * 64 - 64,
              "the record's last line is not read while sampling");
} // namespace

void FbxAnimEvalClassic::FetchAhead(const AnimEvalStateCache::EvaluationHints& hints)
{
    // Records further ahead get less: later gets the first line and the queried fields, soon the
    // settings, binding head and transform data, near the results and the curves about to leave
    // their segments, and next those curves' following segments.
    if (hints.later)
    {
        __builtin_prefetch(hints.later, 1);
        const char* queried = static_cast<const char*>(hints.laterQueriedFields);
        __builtin_prefetch(queried, 1);
        __builtin_prefetch(queried + 63, 1);
    }
    // Its first line came with the later stage: now its settings and the binding as sampling
    // reads it.
    if (const NodeEvalRecord* soon = hints.soon)
    {
        const char* start = reinterpret_cast<const char*>(soon);
        PrefetchSpan(start + kRecordFirstLine, kRecordResults - kRecordFirstLine);
        PrefetchSpan(start + kRecordBinding, kRecordBindingRead - kRecordBinding);
        soon->transformData->PrefetchEvaluatedFields();
    }
    // Its binding came with the soon stage.
    if (const NodeEvalRecord* near = hints.near)
    {
        const char* start = reinterpret_cast<const char*>(near);
        PrefetchSpan(start + kRecordResults, kRecordBinding - kRecordResults);
        const NodeEvalRecord::Binding& binding = near->binding;
        // Key pointers are followed only while the binding stands, since otherwise they may no
        // longer be the bound curves.
        if (BindingStands(binding))
            for (unsigned leaving = binding.leaving; leaving != 0; leaving &= leaving - 1)
            {
                // The lowest set bit gives component bit/3 and channel bit%3; leaving &= leaving-1
                // clears it. With leaving 0b100010, bits 1 (translation y) and 5 (rotation z) are
                // visited.
                const int bit = __builtin_ctz(leaving);
                AnimKeyCurve::PrefetchCurve(binding.keys[bit / 3][bit % 3]);
            }
    }
    // Its curves came with the near stage.
    const NodeEvalRecord* next = hints.next;
    if (next && BindingStands(next->binding))
        for (unsigned leaving = next->binding.leaving; leaving != 0; leaving &= leaving - 1)
        {
            const int bit = __builtin_ctz(leaving);
            next->binding.keys[bit / 3][bit % 3]->PrefetchFollowingSegment();
        }
}

const NodeEvalRecord::Settings& FbxAnimEvalClassic::SettingsOf(NodeEvalRecord& record,
                                                               const FbxNode* node)
{
    NodeEvalRecord::Settings& settings = record.settings;
    // Settings are read again only when some node property write changed the counter.
    const uint64_t writes = NodePropertyWriteCount();
    if (settings.writeCount != writes)
    {
        settings.translationActive = node->translationActive.ValueAsBool();
        settings.rotationActive = node->rotationActive.ValueAsBool();
        settings.scalingActive = node->scalingActive.ValueAsBool();
        settings.inheritType = node->inheritType.ValueAsInteger();
        settings.writeCount = writes;
    }
    return settings;
}

void FbxAnimEvalClassic::ComputeLocalTRS(NodeEvalRecord& record, FbxNode* node, TimeValue time,
                                         FbxAnimStack* stack)
{
    // properties, kinds and values are parallel arrays indexed by k.
    const PropertyRef* properties[3] = {&node->lclTranslation, &node->lclRotation,
                                        &node->lclScaling};
    const BlendKind kinds[3] = {BlendKind::kTranslation, BlendKind::kRotation, BlendKind::kScaling};
    Vec4d values[3] = {Vec4d(0.0, 0.0, 0.0, 1.0), Vec4d(0.0, 0.0, 0.0, 1.0),
                       Vec4d(0.0, 0.0, 0.0, 1.0)};
    NodeEvalRecord::Binding& binding = record.binding;
    // A binding made for the stack and animation graph stands for its first layer: the layers
    // are looked at again only to blend later ones, or to bind.
    const bool finite = stack && time != TimeValue::Infinite();
    bool bound = finite && BindingCurrent(binding, stack);
    const KitArray<LayerState>* layers = nullptr;
    int first = -1;
    // The layers are looked at only when a binding must be made or later layers must be blended.
    if (finite && (!bound || binding.laterLayers))
    {
        // Which layers count: unmuted ones that hold anything.
        layers = &LayersOf(stack);
        // The first effective layer is the first one that is unmuted and holds objects.
        for (int i = 0; i < layers->Count() && first < 0; ++i)
            if (!(*layers)[i].muted && (*layers)[i].holdsObjects)
                first = i;
        if (first >= 0 && !bound)
            BindFirstLayer(binding, properties, *layers, first);
        // With no effective layer the node is unbound and static values are used.
        bound = first >= 0;
    }
    if (bound)
    {
        // A changed key edit count invalidates every segment of this binding; setting first to -1
        // forces the next read back to the keys.
        if (binding.keyEdits != KeyStorageGlobals::KeyEditCount())
        {
            // Some curve's keys were edited: every kept segment may be out of date.
            for (auto& segments : binding.segments)
                for (AnimKeyCurve::SegmentCache& segment : segments)
                    segment.first = -1;
            binding.keyEdits = KeyStorageGlobals::KeyEditCount();
        }
        // The first layer replaces; its channels beyond the three components are not read.
        const int64_t nextTicks =
            int64_t(uint64_t(time.Ticks()) + uint64_t(Cache()->StepTicks()));
        unsigned leaving = 0;
        for (int k = 0; k < 3; ++k)
            leaving |= EvaluateBoundChannels(binding, k, values[k].Data(), time, nextTicks);
        binding.leaving = uint16_t(leaving);
    }
    // Static values and later layers, unless the first layer alone animates all three.
    for (int k = 0; k < 3 && !(bound && binding.firstLayerOnly); ++k)
    {
        const PropertyRef& property = *properties[k];
        // A component animated in no layer takes the property's static value.
        if (!bound || !binding.animated[k])
        {
            values[k] = StaticTriple(property);
            continue;
        }
        // Without later layers the first layer's values stand as they are.
        if (!binding.laterLayers)
            continue;
        // A component animated only by later layers starts from (0,0,0,1), not from its static
        // value; fromLayers records whether any layer has given values yet.
        bool fromLayers = binding.channelCounts[k] > 0;
        for (int i = first + 1; i < layers->Count(); ++i)
        {
            const LayerState& layer = (*layers)[i];
            if (layer.muted || !layer.holdsObjects)
                continue;
            // Multiplied scaling starts from 1, so that a layer scaling a node whose earlier
            // layers leave scaling alone does not collapse it.
            if (kinds[k] == BlendKind::kScaling && !fromLayers &&
                layer.scaleAccumulation == FbxAnimLayer::kScaleMultiply)
            {
                Vec4d unit(1.0, 1.0, 1.0, 1.0);
                if (BlendLayerCurveNode(unit.Data(), 3, property, &record, time, layer, kinds[k]))
                {
                    values[k] = unit;
                    fromLayers = true;
                }
                continue;
            }
            // Layers without a curve node for the property leave the values and fromLayers
            // unchanged.
            fromLayers |=
                BlendLayerCurveNode(values[k].Data(), 3, property, &record, time, layer, kinds[k]);
        }
    }

    NodeTransformData& data = *record.transformData;
    const NodeEvalRecord::Settings& settings = SettingsOf(record, node);
    // Each limit is applied only when its active flag is set.
    if (settings.translationActive)
        values[0] = data.TranslationLimits().Clamp(values[0]);
    if (settings.rotationActive)
    {
        // The rotation is clamped in the limit rotation space: converted to a matrix, read back as
        // Euler with the flag set, clamped there, then converted back with the flag cleared.
        if (node->RotationSpaceForLimitOnlyOf(kSourcePivotSet))
        {
            AffineMatrix m;
            data.RotationMatrixFromEuler(m, values[1], false);
            const Vec4d limited =
                data.RotationLimits().Clamp(data.EulerFromRotationMatrix(m, true));
            // Reset so that the second conversion starts from the identity, as the first one did.
            m.MakeIdentity();
            data.RotationMatrixFromEuler(m, limited, true);
            values[1] = data.EulerFromRotationMatrix(m, false);
            // The conversion leaves w unset for this use, so it is restored to 1.
            values[1].w = 1.0;
        }
        else
        {
            values[1] = data.RotationLimits().Clamp(values[1]);
        }
    }
    if (settings.scalingActive)
        values[2] = data.ScalingLimits().Clamp(values[2]);
    // Stored for ComputeMatrices and for the children that read this record as their parent.
    record.translation = values[0];
    record.rotation = values[1];
    record.scaling = values[2];
}

void FbxAnimEvalClassic::ComputeMatrices(NodeEvalRecord& record, FbxNode* node,
                                         const NodeEvalRecord* above, TimeValue time,
                                         int pivotSet, bool applyTargets)
{
    const NodeTransformData& data = *record.transformData;
    AffineMatrix localRotation;
    data.RotationMatrixFromEuler(localRotation, record.rotation, false);
    // Adds to the translation the pivot and offset terms, which depend on the local rotation and
    // scaling.
    const Vec4d pivoted = record.translation + data.PivotTerms(localRotation, record.scaling);
    Vec4d parentScale;
    // Without a parent, shearFree is false and parentScale is left unset.
    const bool shearFree = above && ShearFreeScale(above->globalMatrix, parentScale);
    FbxNode* target = applyTargets ? node->LookAtTargetNode() : nullptr;
    // The direct composition serves nodes with no look-at target whose parent, if any, is free of
    // shear; the rest take the general path below.
    if (!target && (!above || shearFree))
    {
        data.ComposeUnderShearFree(above ? &above->globalMatrix : nullptr, parentScale,
                                   above ? above->scaling : Vec4d(), localRotation,
                                   record.scaling, pivoted, record.globalMatrix,
                                   record.localMatrix);
        return;
    }

    // Through the scale and shear products.
    const AffineMatrix localScaling = ScalingMatrix(record.scaling);
    AffineMatrix globalRotation = localRotation;
    AffineMatrix globalScaleShear = localScaling;
    Vec4d translation = pivoted;
    ParentFrame parent;
    if (above)
    {
        // parentScale is passed only when shear-free, so that FrameOf divides out the axes instead
        // of decomposing.
        parent = FrameOf(above->globalMatrix, shearFree ? &parentScale : nullptr);
        globalRotation = parent.rotation * localRotation;
        globalScaleShear =
            data.GlobalScaleShear(parent.scaleShear, localScaling, localRotation, above->scaling);
        // The pivoted translation goes through the parent's full global matrix, translation
        // included.
        translation = above->globalMatrix.TransformPoint(pivoted);
    }
    // When no look-at frame can be built, globalRotation stays as computed.
    if (target)
        LookAtRotation(globalRotation, node, target, translation, time, pivotSet);
    record.globalMatrix = data.ComposeGlobal(translation, globalRotation, globalScaleShear);
    // A root's local matrix is its global one. With an invertible parent it is the parent's
    // inverse times the global matrix; with a singular one it is rebuilt from the node's own local
    // parts.
    if (!above)
        record.localMatrix = record.globalMatrix;
    else if (parent.invertible)
        record.localMatrix = parent.inverse * record.globalMatrix;
    else
        record.localMatrix = data.ComposeGlobal(pivoted, localRotation, localScaling);
}

bool FbxAnimEvalClassic::LookAtRotation(AffineMatrix& rotation, FbxNode* node, FbxNode* target,
                                        const Vec4d& translation, TimeValue time, int pivotSet)
{
    // The target is evaluated at the same time and pivot set, through NodeStateAt, before this
    // node's frame is built.
    const Vec4d at = NodeStateAt(target, time, pivotSet, false, false).globalMatrix.Translation();
    Vec4d dir = at - translation;
    // The default up is +Y; an up target replaces it with the direction towards that target.
    Vec4d up(0.0, 1.0, 0.0);
    Vec4d fallback;
    if (FbxNode* upTarget = node->UpTargetNode())
    {
        up = NodeStateAt(upTarget, time, pivotSet, false, false).globalMatrix.Translation() -
             translation;
        dir.Unitize3();
    }
    else
    {
        dir.Unitize3();
        // When the view runs along Y, dir.y is ±1, so the fallback up becomes ±Z.
        fallback = Vec4d(0.0, 0.0, dir.y);
        AffineMatrix basis;
        if (SceneAxisBasis(node, basis))
        {
            up = basis.TransformPoint(Vec4d(0.0, 1.0, 0.0));
            // With a scene axis basis, up and the fallback are both carried through that basis.
            fallback = basis.TransformPoint(Vec4d(0.0, 0.0, up.Dot3(dir)));
        }
    }
    // When dir is within the epsilon of being parallel to up, the cross product vanishes and the
    // fallback up is used.
    if (dir.Cross3(up).Norm3() < kLookAtEpsilon)
        up = fallback;
    // side is made perpendicular to dir and up, then up is rebuilt perpendicular to both, giving
    // an orthogonal frame.
    Vec4d side = dir.Cross3(up);
    up = side.Cross3(dir);
    // Looking at itself, or up along the view with nothing to fall back on, gives no frame:
    // the node keeps its own rotation.
    if (dir.Unitize3() == 0.0 || side.Unitize3() == 0.0 || up.Unitize3() == 0.0)
        return false;
    AffineMatrix frame;
    // Row 0 looks along dir, row 1 is up and row 2 is side.
    frame.SetRowVector(0, Vec4d(dir.x, dir.y, dir.z, 0.0));
    frame.SetRowVector(1, Vec4d(up.x, up.y, up.z, 0.0));
    frame.SetRowVector(2, Vec4d(side.x, side.y, side.z, 0.0));
    AffineMatrix post;
    // The post-target rotation, as Euler XYZ, is applied on top of the aiming frame.
    post.SetRotationEulerXYZ(node->PostTargetRotationOf());
    rotation = frame * post;
    return true;
}

// --- Properties ---

void FbxAnimEvalClassic::EvaluatePropertyState(PropertyEvalRecord& record,
                                               const PropertyRef& property, TimeValue time)
{
    // Counts other than 1, 2, 3, 4 or 16, or a record without a value, return early without
    // marking the record valid.
    const int components = DataTypeComponentCount(property.BaseTypeCode());
    const PropertyTypeCode readType = ReadTypeFor(components);
    if (readType == TypeCode::None || !record.Value())
        return;
    // A zeroed buffer of 16 doubles is large enough for a matrix.
    double zeros[16] = {};
    AffineMatrix buffer(zeros);
    // The static value is read first and is written back unchanged when no layer animates the
    // property.
    property.ReadTyped(&buffer, readType);
    FbxAnimStack* stack = CurrentStack();
    if (stack && time != TimeValue::Infinite())
    {
        const KitArray<LayerState>& layers = LayersOf(stack);
        bool animated = false;
        // Unlike node evaluation, this test does not require the layer to hold objects.
        for (int i = 0; i < layers.Count() && !animated; ++i)
            animated = !layers[i].muted && CachedPropertyCurveNode(property, layers[i].layer);
        if (animated)
        {
            double* values = buffer.Data();
            // Animated components start from zero before blending; the static value is not their
            // base.
            for (int i = 0; i < components; ++i)
                values[i] = 0.0;
            for (const LayerState& layer : layers)
                if (!layer.muted)
                    BlendLayerCurveNode(values, components, property, nullptr, time, layer,
                                        BlendKind::kValues);
        }
    }
    // Written back with the same read type it was read with.
    record.Value()->WriteFrom(&buffer, readType);
    record.validity.MarkValid();
}

} // namespace kit
