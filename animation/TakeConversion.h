// How the legacy readers turn the channel trees of a take into stacks, layers, curve nodes and
// curves: the hand-over of a tree's key storages to the curve node's curves (6.x), the copy of
// a tree's keys into a property's curves (5.x), keyed-ness tests, and the pass that merges a
// property's layers and time warp into the base layer, then unrolls rotations and reduces
// constant keys (run only under the "Merge_Layer_and_Timewarp" import option). Also the curve
// operations of take handling that nothing in the converter calls.
//
// A reader's order: install the time-warp table (TimeWarpRegistryScope); per object, read each
// channel tree (ChannelNodeRef::FromCurveNode for 6.x, a free tree for 5.x); hand over or copy
// the keys; with the option, FilterObjectAnimation; release the trees.
#pragma once

#include "animation/TimeWarpRegistry.h"
#include "foundation/KitArray.h"
#include "foundation/TimeSpan.h"
#include "foundation/TimeValue.h"

#include <cstdint>

namespace kit
{

class AnimCurveChannelNode;
class FbxAnimCurve;
class FbxAnimCurveNode;
class FbxAnimLayer;
class FbxAnimStack;
class FbxObject;
class PropertyRef;

// One stack to cut out of another.
struct TakeSpan
{
    const char* name = "";
    TimeValue start;
    TimeValue stop;
};

namespace TakeConversion
{

// Installs the reader's time-warp table (null takes it out); TimeWarpRegistryScope does the
// same for a scope.
void SetTimeWarpRegistry(const TimeWarpMap* map);

// Whether an animatable property of the object has a curve node whose channel's first curve has
// keys.
bool ObjectHasKeys(const FbxObject* object);
// The same for one channel of one property; false for a null or missing name.
bool PropertyChannelHasKeys(const FbxObject* object, const char* propertyName,
                            const char* channelName);

// 6.x: the storages of the curve node's tree (the root's for one channel, child i's else) go to
// the curves of the node's first channelCount channels: a channel takes the storage's default
// value, a channel with keys and no curve gets one, the first curve adopts the storage (the tree
// lets go of it, ownership bytes cleared) and takes its extrapolation.
// A tree given (a layer's node of the tree read) hands over its storages in place of the node's
// own tree.
void HandOverKeyCurves(FbxAnimCurveNode* curveNode, int channelCount,
                       AnimCurveChannelNode* tree = nullptr);
// 5.x: the property takes the channel node's default values (one per component: no more
// components than the property has, whatever the tree holds), and the first curve of each
// channel of its curve node on the layer (made when missing) a copy of the keys.
void CopyKeysIntoProperty(const PropertyRef& property, AnimCurveChannelNode* channelNode,
                          FbxAnimLayer* layer);

// For each property of the object with a curve node on the layer whose tree has layers: the
// layers and time warp merged into the base (MergeLayers), the reader rotation filter over the
// whole tree, and, while the setting is on, the constant key reducer on the curve node.
void FilterObjectAnimation(FbxObject* object, FbxAnimLayer* layer);
// The tree's layers and warp baked into its base layer at the merge period over the key span of
// the warp (or of the tree); the base channels' storages are rewritten in place, so curves that
// share them see the result.
bool MergeLayers(AnimCurveChannelNode* tree, AnimCurveChannelNode* linkedNode);
// The rotation filter of the settings (1 gimbal-flip, 2 unroll, else none) over [start, stop].
void ApplyReaderRotationFilter(AnimCurveChannelNode* node, TimeValue start, TimeValue stop);
// The key-curve constant key reducer with the reader's precisions over [start, stop].
void ReduceChannelNodeKeys(AnimCurveChannelNode* node, TimeValue start, TimeValue stop);

// The i-th layer a curve node belongs to, the i-th stack a layer belongs to; null past them.
FbxAnimLayer* LayerOf(const FbxAnimCurveNode* curveNode, int i);
FbxAnimStack* StackOf(const FbxAnimLayer* layer, int i);
// For every layer of the stack where the source property has a curve node, the destination's
// curve node there (made when missing) takes the same curves on the same channels.
void CopyCurveConnections(const PropertyRef& destination, const PropertyRef& source,
                          FbxAnimStack* stack);
// When the curve node has a curve of its own that the stack's warps (curves by id) hold under
// id k, the tree's time warp becomes the set's node of id k.
void LinkTimeWarp(FbxAnimCurveNode* curveNode, AnimCurveChannelNode* tree,
                  const SortedPointerMap<void*, FbxAnimCurve*>& stackWarps, const TimeWarpMap& set);

// 0 done, 1 bad arguments, 2 an object was not made, 3 a composite curve node met (skipped):
// a stack per span with the source's layers, curve nodes and the keys of the span.
int SplitStackByTimeSpans(FbxObject* scene, const KitArray<TakeSpan>& spans, FbxAnimStack* source,
                          KitArray<FbxAnimStack*>& outStacks);
bool CurvesEqual(FbxAnimCurve* a, FbxAnimCurve* b);
bool ResampleInto(FbxAnimCurve* source, FbxAnimCurve* target, TimeValue start, TimeValue stop,
                  TimeValue period, uint32_t interpolation, uint32_t tangentMode, bool includeStop);
bool ResampleKeepingTangents(FbxAnimCurve* source, FbxAnimCurve* target, TimeValue start,
                             TimeValue stop, TimeValue period, bool includeStop);
bool ResampleInPlace(FbxAnimCurve* curve, TimeValue period, TimeValue start, TimeValue stop,
                     bool align);

} // namespace TakeConversion

} // namespace kit
