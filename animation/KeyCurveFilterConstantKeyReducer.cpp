#include "animation/KeyCurveFilterConstantKeyReducer.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimKeyCurve.h"
#include "animation/ConstantKeyReduction.h"

namespace kit
{

KeyCurveFilterConstantKeyReducer::KeyCurveFilterConstantKeyReducer()
    : KeyCurveFilter("Constant Key Reducer")
{
    Reset();
}

void KeyCurveFilterConstantKeyReducer::Reset()
{
    KeyCurveFilter::Reset();
    tolerance_ = 0.009;
    reduction_ = ConstantKeyReduction();
    reduction_.valueTolerance = 0.009;
    // The band is rounded to single precision at this level.
    reduction_.floatBand = true;
    precisions_.translation = 9e-5;
    precisions_.rotation = 0.009;
    precisions_.scaling = 0.004;
    precisions_.other = 0.009;
}

bool KeyCurveFilterConstantKeyReducer::RunOnKeyCurve(AnimKeyCurve* curve)
{
    status_.Reset();
    if (!curve || curve->KeyCount() == 0)
        return Fail("No key to be filtered");
    return reduction_.Run(*curve, FirstKeyIndexInSpan(curve), LastKeyIndexInSpan(curve));
}

bool KeyCurveFilterConstantKeyReducer::RunOnKeyCurves(AnimKeyCurve** curves, int count)
{
    for (int i = 0; i < count; ++i)
        RunOnKeyCurve(curves[i]);
    return true;
}

bool KeyCurveFilterConstantKeyReducer::RunOnChannelNode(AnimCurveChannelNode* node, bool recursive)
{
    if (!node || node->QuaternionMode() != 0 || node->AllKeysMatch(KeyFlags::kConstant, false))
        return false;
    const AnimCurveChannelNode* parent = node->ParentNode();
    const double band = precisions_.For(node->Name(), parent ? parent->Name() : nullptr);
    const double savedTolerance = tolerance_;
    const double savedBand = reduction_.valueTolerance;
    if (recursive)
        for (int i = 0; i < node->ChildCount(); ++i)
            RunOnChannelNode(node->ChildAt(i), true);
    tolerance_ = band;
    reduction_.valueTolerance = band;
    if (AnimKeyCurve* curve = node->KeyCurve())
        RunOnKeyCurve(curve);
    tolerance_ = savedTolerance;
    reduction_.valueTolerance = savedBand;
    return true;
}

} // namespace kit
