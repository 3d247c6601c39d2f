/*
 * Shared behaviour of curve filters. Each entry point collects the curves of a node, an object or
 * a stack into an array, then passes them one at a time to the per-curve method. Helpers report
 * failures into an optional status, and make and drop scratch curves shaped like a given one. They
 * also turn the filter's time span [start_, stop_] into the key indices that bound it.
 */
#include "animation/CurveFilter.h"

#include "animation/AnimKeyCurve.h"
#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "foundation/KitArray.h"
#include "foundation/KitStatus.h"

#include <cmath>

namespace kit
{

namespace
{

// Every curve on every channel of the node, channel by channel; false for a node without a
// keyed channel.
bool GatherNodeCurves(FbxAnimCurveNode* node, KitArray<FbxAnimCurve*>& curves)
{
    // A node with no keyed channel yields false before any curve is gathered, so the callers
    // return false too.
    if (!node || !node->HasKeyedChannels(false))
        return false;
    const int channels = node->CountChannels();
    for (int c = 0; c < channels; ++c)
    {
        // The curves of all channels go into one flat list, and a channel without curves adds
        // nothing.
        const int count = node->CountCurvesOnChannel(c, nullptr);
        for (int j = 0; j < count; ++j)
            curves.Append(node->CurveOnChannel(c, j, nullptr));
    }
    return true;
}

} // namespace

void CurveFilter::ResetStatus(KitStatus* status)
{
    if (status)
        status->Reset();
}

bool CurveFilter::Fail(KitStatus* status, const char* message)
{
    // Always false, so a caller can write return Fail(...). The message goes in as the %s
    // argument, so a % inside it is never read as a format.
    if (status)
        status->SetFormatted(KitStatus::UnknownError, "%s", message);
    return false;
}

FbxAnimCurve* CurveFilter::TemporaryCurve(FbxAnimCurve* like, const char* name, bool withKeys)
{
    if (!like)
        return nullptr;
    FbxObject* scene = like->OwnerScene();
    // In a scene the scratch curve is created connected to that scene; otherwise it is made in the
    // manager of the model curve. withKeys is passed on to the copy.
    FbxAnimCurve* curve = scene ? FbxAnimCurve::CreateConnected(scene, name)
                                : FbxAnimCurve::MakeInManager(like->OwnerManager(), name);
    if (curve)
        curve->CopyCurveFrom(*like, withKeys);
    return curve;
}

void CurveFilter::DropTemporary(FbxAnimCurve* curve)
{
    if (curve)
        curve->DropObject(false);
}

bool CurveFilter::IsUsefulForCurve(FbxAnimCurve*)
{
    return true;
}

bool CurveFilter::IsUsefulForCurves(FbxAnimCurve** curves, int count, KitStatus*)
{
    // The per-curve answers are ignored: the batch answers true whenever it runs, even for zero
    // curves.
    for (int i = 0; i < count; ++i)
        IsUsefulForCurve(curves[i]);
    return true;
}

bool CurveFilter::IsUsefulForNode(FbxAnimCurveNode* node, KitStatus* status)
{
    KitArray<FbxAnimCurve*> curves;
    if (!GatherNodeCurves(node, curves))
        return false;
    return IsUsefulForCurves(curves.Items(), curves.Count(), status);
}

bool CurveFilter::IsUsefulForObject(FbxObject* object, FbxAnimStack* stack, KitStatus* status)
{
    if (!object || !stack)
        return false;
    KitArray<FbxAnimCurve*> curves;
    FbxAnimCurveNode::CollectObjectCurves(object, stack, curves);
    return IsUsefulForCurves(curves.Items(), curves.Count(), status);
}

bool CurveFilter::IsUsefulForStack(FbxAnimStack* stack, KitStatus* status)
{
    if (!stack)
        return false;
    KitArray<FbxAnimCurve*> curves;
    FbxAnimCurveNode::CollectStackCurves(stack, curves);
    return IsUsefulForCurves(curves.Items(), curves.Count(), status);
}

bool CurveFilter::RunOnCurves(FbxAnimCurve** curves, int count, KitStatus* status)
{
    // The per-curve results are dropped here as well, so the batch returns true even when a
    // curve's run fails.
    for (int i = 0; i < count; ++i)
        RunOnCurve(curves[i], status);
    return true;
}

bool CurveFilter::RunOnNode(FbxAnimCurveNode* node, KitStatus* status)
{
    KitArray<FbxAnimCurve*> curves;
    if (!GatherNodeCurves(node, curves))
        return false;
    return RunOnCurves(curves.Items(), curves.Count(), status);
}

bool CurveFilter::RunOnObject(FbxObject* object, FbxAnimStack* stack, KitStatus* status)
{
    if (!object || !stack)
        return false;
    KitArray<FbxAnimCurve*> curves;
    FbxAnimCurveNode::CollectObjectCurves(object, stack, curves);
    return RunOnCurves(curves.Items(), curves.Count(), status);
}

bool CurveFilter::RunOnStack(FbxAnimStack* stack, KitStatus* status)
{
    if (!stack)
        return false;
    KitArray<FbxAnimCurve*> curves;
    FbxAnimCurveNode::CollectStackCurves(stack, curves);
    return RunOnCurves(curves.Items(), curves.Count(), status);
}

void CurveFilter::Reset()
{
    // Opens the span to the whole timeline, so the index helpers below cover every key.
    start_ = TimeValue::MinusInfinite();
    stop_ = TimeValue::Infinite();
}

int CurveFilter::FirstKeyIndexInSpan(FbxAnimCurve* curve) const
{
    const int count = curve ? curve->KeyTotal() : 0;
    if (count == 0)
        return -1;
    const TimeValue first = curve->TimeOfKey(0);
    // The start is first raised to the first key's time, and floor then keeps the key at or before
    // it. A start at fractional index 2.4 gives key 2; a negative index gives 0.
    const double index = std::floor(curve->IndexOfTime(start_ > first ? start_ : first, nullptr));
    return index < 0.0 ? 0 : int(index);
}

int CurveFilter::LastKeyIndexInSpan(FbxAnimCurve* curve) const
{
    const int count = curve ? curve->KeyTotal() : 0;
    if (count == 0)
        return -1;
    const TimeValue last = curve->TimeOfKey(count - 1);
    // The stop is lowered to the last key's time, and ceil then keeps the key at or after it. A
    // stop at index 5.3 gives key 6, capped at count - 1.
    const double index = std::ceil(curve->IndexOfTime(stop_ < last ? stop_ : last, nullptr));
    return index > count - 1 ? count - 1 : int(index);
}

void CurveFilter::KeyCurvesOf(FbxAnimCurve** curves, int count, AnimKeyCurve** out, int* outCount)
{
    if (!curves || !out)
        return;
    int written = 0;
    for (int i = 0; i < count; ++i)
        if (curves[i])
            out[written++] = curves[i]->KeyCurve();
    if (outCount)
        *outCount = written;
}

} // namespace kit
