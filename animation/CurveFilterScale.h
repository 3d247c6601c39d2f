// "Filter Scale": multiplies the key values of a curve's span (and a curve node's static channel
// values) by a factor; a negative factor also negates the slopes of user and auto cubic keys.
#pragma once

#include "animation/CurveFilter.h"

namespace kit
{

class CurveFilterScale : public CurveFilter
{
public:
    CurveFilterScale() { Reset(); }

    const char* DisplayName() const override { return "Filter Scale"; }
    // "FilterScale, No key were changed by filter" for a factor of 0 or 1.
    bool RunOnCurve(FbxAnimCurve* curve, KitStatus* status) override;
    // Every channel's value, then its first curve.
    bool RunOnNode(FbxAnimCurveNode* node, KitStatus* status) override;
    void Reset() override;

    double Factor() const { return factor_; }
    void SetFactor(double factor) { factor_ = factor; }

private:
    double factor_ = 1.0;
};

} // namespace kit
