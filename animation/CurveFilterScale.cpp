/*
 * Scales animation by a factor. RunOnCurve multiplies each key in the filter's span. RunOnNode
 * first writes each channel's static value times the factor, then runs RunOnCurve on that
 * channel's first curve.
 */
#include "animation/CurveFilterScale.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/KeyAttr.h"

namespace kit
{

void CurveFilterScale::Reset()
{
    CurveFilter::Reset();
    factor_ = 1.0;
}

bool CurveFilterScale::RunOnCurve(FbxAnimCurve* curve, KitStatus* status)
{
    ResetStatus(status);
    if (factor_ == 0.0 || factor_ == 1.0)
        return Fail(status, "FilterScale, No key were changed by filter");
    // A missing or keyless curve counts as success with nothing done.
    if (!curve || curve->KeyTotal() == 0)
        return true;
    const float factor = float(factor_);
    const int first = FirstKeyIndexInSpan(curve);
    const int last = LastKeyIndexInSpan(curve);
    for (int i = first; i <= last; ++i)
    {
        curve->ScaleValueOfKey(i, factor);
        // Only a negative factor on a cubic key goes on to the derivatives; other keys keep them
        // as they are here.
        if (factor_ >= 0.0 || curve->InterpolationOfKey(i) != KeyFlags::kCubic)
            continue;
        const uint32_t mode = curve->TangentModeOfKey(i, false);
        // Tangent mode is read with false as its flag. Only modes carrying the user or auto bit
        // get both derivatives negated.
        if (mode & (KeyFlags::kUser | KeyFlags::kAuto))
        {
            curve->SetLeftDerivativeOfKey(i, -curve->LeftDerivativeOfKey(i));
            curve->SetRightDerivativeOfKey(i, -curve->RightDerivativeOfKey(i));
        }
    }
    return true;
}

bool CurveFilterScale::RunOnNode(FbxAnimCurveNode* node, KitStatus* status)
{
    if (!node)
        return false;
    bool done = true;
    for (int c = 0; c < node->CountChannels(); ++c)
    {
        const PropertyRef channel = node->ChannelPropertyAt(c);
        // A channel whose property does not exist is written as 0.
        const float value = channel.Exists() ? channel.ValueAsFloat() : 0.0f;
        node->WriteChannelValue(c, double(value * float(factor_)));
        if (FbxAnimCurve* curve = node->CurveOnChannel(c, 0, nullptr))
            done = RunOnCurve(curve, status) && done;
    }
    return done;
}

} // namespace kit
