// "Constant Key Reducer" on key storages and channel trees: as the curve-level reducer, with the
// band kept in single precision; every node of a tree takes the precision of its kind of
// channel by its own name or its parent's.
#pragma once

#include "animation/ConstantKeyReducerOptions.h"
#include "animation/KeyCurveFilter.h"

namespace kit
{

class KeyCurveFilterConstantKeyReducer : public KeyCurveFilter, public ConstantKeyReducerOptions
{
public:
    KeyCurveFilterConstantKeyReducer();

    // "No key to be filtered" without keys.
    bool RunOnKeyCurve(AnimKeyCurve* curve) override;
    bool RunOnKeyCurves(AnimKeyCurve** curves, int count) override;
    // False for a node interpolating through quaternions or whose keys are all constant.
    bool RunOnChannelNode(AnimCurveChannelNode* node, bool recursive) override;
    void Reset() override;
};

} // namespace kit
