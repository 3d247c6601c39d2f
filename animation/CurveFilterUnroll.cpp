/*
 * Unrolls the three Euler angle curves of a rotation. The node entry points go through CheckNode,
 * which confirms an Euler rotation layer with exactly three curves and records the layer type and,
 * when running, the rotation order. RunOnCurves unrolls the curves' own keys in place when the
 * span covers all keys and the curves are keyed alike. Otherwise it copies them into three
 * temporary curves, synchronises their keys, unrolls the span there and pastes it back through
 * WriteBack. The single-curve, object and stack entry points always return false.
 */
#include "animation/CurveFilterUnroll.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimKeyCurve.h"
#include "animation/CurveFilterKeySync.h"
#include "animation/CurveFilterSettings.h"
#include "animation/EulerUnroll.h"
#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/KeyCurveFilterKeySync.h"
#include "foundation/KitFormat.h"
#include "foundation/KitStatus.h"

#include <algorithm>

namespace kit
{

namespace
{

// Evaluates the three curves at one time without a hint; each pointer must be non-null.
Vec4d ValuesAt(FbxAnimCurve* const curves[3], TimeValue time)
{
    return Vec4d(curves[0]->EvaluateAt(time, nullptr), curves[1]->EvaluateAt(time, nullptr),
                 curves[2]->EvaluateAt(time, nullptr));
}

// Three work curves, dropped when they go.
struct Temporaries
{
    // Runs on every exit from RunOnCurves, so a failure after some temporaries were made still
    // drops those; null slots are skipped.
    ~Temporaries()
    {
        for (FbxAnimCurve* curve : curves)
            if (curve)
                curve->DropObject(false);
    }
    FbxAnimCurve* curves[3] = {};
};

} // namespace

void CurveFilterUnroll::Reset()
{
    CurveFilter::Reset();
    // Quality and path test are read from the process-wide settings at each reset, not at each
    // run.
    quality_ = CurveFilterSettings::UnrollQuality();
    pathTest_ = CurveFilterSettings::UnrollPathTest();
    resetFlippedTangents_ = false;
    // Rotation order and layer type are cleared here; only CheckNode or SetRotationOrder set them
    // again.
    rotationOrder_ = 0;
    layerType_ = 0;
}

bool CurveFilterUnroll::IsUsefulForCurve(FbxAnimCurve*)
{
    return false;
}

bool CurveFilterUnroll::IsUsefulForCurves(FbxAnimCurve**, int count, KitStatus* status)
{
    ResetStatus(status);
    if (count == 3)
        return true;
    // Any count other than 3 leaves the fixed UnknownError code in the status; the curves
    // themselves are never examined.
    if (status)
        status->SetFixed(KitStatus::UnknownError);
    return false;
}

bool CurveFilterUnroll::IsUsefulForObject(FbxObject*, FbxAnimStack*, KitStatus*)
{
    return false;
}

bool CurveFilterUnroll::IsUsefulForStack(FbxAnimStack*, KitStatus*)
{
    return false;
}

bool CurveFilterUnroll::RunOnCurve(FbxAnimCurve*, KitStatus*)
{
    return false;
}

bool CurveFilterUnroll::RunOnObject(FbxObject*, FbxAnimStack*, KitStatus*)
{
    return false;
}

bool CurveFilterUnroll::RunOnStack(FbxAnimStack*, KitStatus*)
{
    return false;
}

bool CurveFilterUnroll::CheckNode(FbxAnimCurveNode* node, KitStatus* status, bool run,
                                  FbxAnimCurve* curves[3])
{
    ResetStatus(status);
    if (!node || !node->HasKeyedChannels(false))
        return Fail(status,
                    "At least one of the 3 channels should have one or more animation keys");
    // A tree the node already had stays; one made for the check goes again.
    const bool hadTree = node->ChannelTree(true) != nullptr;
    AnimCurveChannelNode* tree = node->ChannelTree(false);
    // A missing tree fails without setting any message.
    if (!tree)
        return false;
    layerType_ = tree->LayerType();
    // The rotation order is only taken when running; a check alone leaves the previous order in
    // place.
    if (run && layerType_ == AnimCurveChannelNode::kEulerRotationLayer)
        rotationOrder_ = tree->RotationOrder();
    if (!hadTree)
        node->DropChannelTree();
    if (layerType_ != AnimCurveChannelNode::kEulerRotationLayer)
        return Fail(status, "Not an Euler rotation node");
    int found = 0;
    // Every channel with a curve is counted, though only the first three are kept, so a node with
    // four curved channels fails below.
    for (int c = 0; c < node->CountChannels(); ++c)
        if (FbxAnimCurve* curve = node->CurveOnChannel(c, 0, nullptr))
        {
            if (found < 3)
                curves[found] = curve;
            ++found;
        }
    if (found != 3)
        return Fail(status, "Number of animation curves is not 3");
    return true;
}

bool CurveFilterUnroll::IsUsefulForNode(FbxAnimCurveNode* node, KitStatus* status)
{
    FbxAnimCurve* curves[3];
    return CheckNode(node, status, false, curves);
}

bool CurveFilterUnroll::RunOnNode(FbxAnimCurveNode* node, KitStatus* status)
{
    FbxAnimCurve* curves[3];
    return CheckNode(node, status, true, curves) && RunOnCurves(curves, 3, nullptr);
}

bool CurveFilterUnroll::RunOnCurves(FbxAnimCurve** curves, int count, KitStatus* status)
{
    ResetStatus(status);
    if (count != 3 || !curves)
        return Fail(status, "Number of animation curves is not 3");
    if (!curves[0] || !curves[1] || !curves[2])
        return Fail(status, "Not enough animation curves found");
    AnimKeyCurve* own[3] = {curves[0]->KeyCurve(), curves[1]->KeyCurve(), curves[2]->KeyCurve()};
    TimeValue first, last;
    // Entries of own may be null. KeySpanOfCurves skips them and fails only when none of the three
    // has a key.
    if (!KeySpanOfCurves(own, 3, first, last))
        return Fail(status, "No keys");
    // The span is the filter's interval clipped to the keys. For example, an infinite interval
    // over keys at times 10 and 50 gives 10..50.
    const TimeValue spanStart = std::max(start_, first);
    const TimeValue spanStop = std::min(stop_, last);
    UnrollSettings settings;
    settings.rotationOrder = rotationOrder_;
    settings.pathTest = pathTest_;
    settings.quality = quality_;
    settings.resetFlippedTangents = resetFlippedTangents_;
    // A span over every key of curves keyed alike: pasting unrolled copies back over the span
    // would give exactly the curves unrolled where they are.
    if (start_ <= first && stop_ >= last && own[0] && own[1] && own[2] && own[0]->KeyCount() >= 2 &&
        !KeyCurveFilterKeySync::KeysDiffer(own, 3))
    {
        // No temporaries and no WriteBack on this path: the caller's key curves change in place.
        UnrollKeyRange(own, 0, own[0]->KeyCount() - 1, settings);
        return true;
    }

    Temporaries work;
    for (int c = 0; c < 3; ++c)
    {
        char name[8];
        // The names tmp0, tmp1 and tmp2 fit in the 8-byte buffer.
        KitFormatText(name, sizeof name, "tmp%d", c);
        if (!(work.curves[c] = TemporaryCurve(curves[c], name, true)))
            return Fail(status, "Out of memory");
    }
    CurveFilterKeySync sync;
    sync.SetStart(start_);
    sync.SetStop(stop_);
    // Synchronisation is skipped when the key sync filter finds nothing to do. Its outcome is not
    // checked; the time comparison below catches keys that are still apart.
    if (sync.IsUsefulForCurves(work.curves, 3, nullptr))
        sync.RunOnCurves(work.curves, 3, nullptr);

    int hint = 0;
    // Both indexes are looked up on curve 0 only; SameKeyTimes below confirms that curves 1 and 2
    // have keys at those same times.
    const int firstIndex = int(work.curves[0]->IndexOfTime(spanStart, &hint));
    const int lastIndex = int(work.curves[0]->IndexOfTime(spanStop, &hint));
    if (firstIndex == -1)
        return Fail(status, "No key to be filtered");
    AnimKeyCurve* keys[3];
    for (int c = 0; c < 3; ++c)
        keys[c] = work.curves[c]->KeyCurve();
    // The filter reads the three curves key by key: they must have the same keys there.
    if (!keys[0] || !keys[1] || !keys[2] || !SameKeyTimes(keys, firstIndex, lastIndex))
        return Fail(status, "Keys are not synchronized");
    UnrollKeyRange(keys, firstIndex, lastIndex, settings);
    // With a single key in the span, the unrolled copy is not pasted back and the caller's curves
    // stay as they were.
    if (firstIndex == lastIndex)
        return true;
    WriteBack(curves, work.curves);
    return true;
}

void CurveFilterUnroll::WriteBack(FbxAnimCurve** curves, FbxAnimCurve* const unrolled[3])
{
    // layerType_ is whatever CheckNode last recorded, and 0 after Reset. A direct RunOnCurves call
    // on a fresh filter therefore takes this plain paste with no offsets.
    if (layerType_ != AnimCurveChannelNode::kEulerRotationLayer)
    {
        for (int c = 0; c < 3; ++c)
            if (AnimKeyCurve* target = curves[c]->KeyCurve())
                target->PasteSpan(*unrolled[c]->KeyCurve(), start_, stop_, false, true,
                                  TimeValue(0));
        return;
    }
    // The keys after the span follow the unrolled ones; the pasted keys follow those before.
    double startIndex = -1.0;
    // The largest fractional index of start_ over the three curves. A value above 0 means some
    // curve has a key before the span start, so the pasted keys must be offset to join it.
    for (int c = 0; c < 3; ++c)
        startIndex =
            std::max(startIndex, curves[c]->KeyCurve()->TimeToFractionalIndex(start_, nullptr));
    FbxAnimCurve* inputs[3] = {curves[0], curves[1], curves[2]};
    // Original and unrolled values at both span ends, all evaluated before any paste changes the
    // curves.
    const Vec4d os = ValuesAt(inputs, start_);
    const Vec4d oe = ValuesAt(inputs, stop_);
    const Vec4d ts = ValuesAt(unrolled, start_);
    Vec4d te = ValuesAt(unrolled, stop_);
    Vec4d offStart;
    bool mirrorStart = false;
    if (startIndex > 0.0)
    {
        // Offsets that bring the unrolled start onto the original start; the unrolled end gets the
        // same shift, with Y mirrored when the alternative solution was taken. For example, ts.x 0
        // and os.x 360 with no flip give offStart.x 360, so te.x rises by 360.
        mirrorStart = EulerTurnOffsets(rotationOrder_, offStart, ts, os);
        te.x += offStart.x;
        te.y = mirrorStart ? offStart.y - te.y : te.y + offStart.y;
        te.z += offStart.z;
    }
    Vec4d offEnd;
    // Offsets that bring the original end next to the shifted unrolled end. offStart stays (0, 0,
    // 0), as Vec4d() is used for zero elsewhere, when nothing precedes the span.
    const bool mirrorEnd = EulerTurnOffsets(rotationOrder_, offEnd, oe, te);
    // Only Y (c == 1) takes a mirror flag, because the alternative solution reflects Y alone (180
    // - y).
    for (int c = 0; c < 3; ++c)
        curves[c]->KeyCurve()->PasteSpanOffset(
            *unrolled[c]->KeyCurve(), start_, stop_, float(offStart[c]), float(offEnd[c]),
            c == 1 && mirrorStart, c == 1 && mirrorEnd, false, true, TimeValue(0));
}

} // namespace kit
