// Bakes the layers and the time warp of a channel tree into the curves of one layer: the
// blended, warped value is sampled over a span at a period and the samples become keys. Options
// add samples at the tree's own key times, fit the slopes of those keys to the dense samples and
// refine them against the dense result; a tree whose keys are all constant merges step by step.
// The number of samples is bounded before anything is made (KeyCurve's sample limit): a span
// that would need more is refused.
#pragma once

#include "animation/AnimCurveChannelNode.h"

#include <cstdint>

namespace kit
{

class KitStatus;

struct MergeOptions
{
    bool syncKeys = false;  // samples also at the tree's own key times
    bool fitSlopes = false; // fits the synchronised keys' slopes to the dense result
    double slopeTolerance = 0.0;
    // Samples also at key time -/+ delta; slopes are measured over delta. Null: 0.
    const TimeValue* syncOffset = nullptr;
    bool refine = false; // refines the synchronised curves against the dense result
    double refineTolerance = 0.0;
    bool refineFitSlopes = false;
    int32_t refineParts = 0;
    bool unused = false;
    bool keepDense = false; // the dense curves are the result even with syncKeys
};

// Flags of MergeLayers.
namespace MergeFlags
{
constexpr uint32_t kRemoveLayers = 0x02;
constexpr uint32_t kResetLayers = 0x04;
constexpr uint32_t kPasteIntoTarget = 0x08;
constexpr uint32_t kReplaceTarget = 0x10;
} // namespace MergeFlags

// Merges the node's layers (those of the list, or all) into targetLayer over [start, stop] at
// the period: one sample past the stop is taken. With target, its channels receive the result;
// with reference, the result is what the target layer needs under the others for the
// reference's value. False, with the status "Bad period", "Bad interval" or "Too many samples",
// for a period below a tick, an empty or infinite span, or more samples than a curve holds.
bool MergeLayers(AnimCurveChannelNode* node, const ChannelLayerList* layerList, int32_t targetLayer,
                 uint32_t flags, TimeValue start, TimeValue stop, TimeValue period,
                 AnimCurveChannelNode* target, AnimCurveChannelNode* reference, bool useTimeWarp,
                 const MergeOptions* options, KitStatus* status);

// The merge of a tree whose keys are all constant into result (a key-less clone): a constant
// key at each key time of the source, with a second one 1/120 s later where the source's keys
// disagree about holding the next value.
void StepMerge(AnimCurveChannelNode* result, AnimCurveChannelNode* source, TimeValue start,
               TimeValue stop);

// Fits key i's slopes to the reference over delta: when either side differs from the
// reference's slope by more than the tolerance, the key becomes a broken user key with them.
void MatchKeySlopes(int index, AnimKeyCurve& curve, AnimKeyCurve& reference, TimeValue delta,
                    double tolerance);
// A key at the time with the value (neighbours keeping theirs), slopes fitted when asked.
void InsertReferenceKey(TimeValue time, float value, AnimKeyCurve& curve, AnimKeyCurve& reference,
                        bool fitSlopes, TimeValue delta, double slopeTolerance);
// Splits every key interval of the curves into parts while they stray from the reference by
// more than the tolerance (never below 1/120 s); with siblings, the channels get their keys at
// the same times.
void RefineAgainst(AnimCurveChannelNode* curves, AnimCurveChannelNode* reference, double tolerance,
                   int parts, bool fitSlopes, TimeValue delta, double slopeTolerance,
                   bool withSiblings);

// The chain nodes below and above the target layer (only ids of the list when one is given),
// at most capacity of each; their counts.
void LayerListsAround(AnimCurveChannelNode* node, const ChannelLayerList* layerList,
                      int32_t targetLayer, KitArray<AnimCurveChannelNode*>& below,
                      KitArray<AnimCurveChannelNode*>& above);
// out = inverse(blend below) . reference . inverse(blend above) by the node's layer type; a
// rotation made continuous with previous (three values). The values written.
int ValueForTargetLayer(AnimCurveChannelNode* node, double* out, const double* reference,
                        TimeValue time, const KitArray<AnimCurveChannelNode*>& below,
                        const KitArray<AnimCurveChannelNode*>& above, const double* previous);

} // namespace kit
