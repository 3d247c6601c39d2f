/*
 * Runs the shared constant-key reduction over the keys from the span's first to its last index.
 * Over channel trees it chooses a band for each node from its precision settings.
 */
#include "animation/KeyCurveFilterConstantKeyReducer.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimKeyCurve.h"

namespace kit
{

KeyCurveFilterConstantKeyReducer::KeyCurveFilterConstantKeyReducer()
    : KeyCurveFilter("Constant Key Reducer")
{
    // Reset restores both the infinite span and the default reduction options.
    Reset();
}

void KeyCurveFilterConstantKeyReducer::Reset()
{
    KeyCurveFilter::Reset();
    ResetOptions(true);
}

bool KeyCurveFilterConstantKeyReducer::RunOnKeyCurve(AnimKeyCurve* curve)
{
    // Clearing the status first keeps an earlier failure from showing after a run that succeeds.
    status_.Reset();
    if (!curve || curve->KeyCount() == 0)
        return Fail("No key to be filtered");
    return reduction_.Run(*curve, FirstKeyIndexInSpan(curve), LastKeyIndexInSpan(curve));
}

bool KeyCurveFilterConstantKeyReducer::RunOnKeyCurves(AnimKeyCurve** curves, int count)
{
    // A failure on one curve stays in the status, but the batch still answers true.
    for (int i = 0; i < count; ++i)
        RunOnKeyCurve(curves[i]);
    return true;
}

bool KeyCurveFilterConstantKeyReducer::RunOnChannelNode(AnimCurveChannelNode* node, bool recursive)
{
    if (!node || node->QuaternionMode() != 0 || node->AllKeysMatch(KeyFlags::kConstant, false))
        return false;
    const AnimCurveChannelNode* parent = node->ParentNode();
    // The band is looked up from this node's name, or its parent's, before recursing. It is put in
    // force through ChannelBand only after the children have run, so each child runs under the
    // band it chose for itself.
    const double band = precisions_.For(node->Name(), parent ? parent->Name() : nullptr);
    if (recursive)
        for (int i = 0; i < node->ChildCount(); ++i)
            RunOnChannelNode(node->ChildAt(i), true);
    const ChannelBand channelBand(*this, band);
    if (AnimKeyCurve* curve = node->KeyCurve())
        RunOnKeyCurve(curve);
    return true;
}

} // namespace kit
