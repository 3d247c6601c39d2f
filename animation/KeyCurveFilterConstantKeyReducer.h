// "Constant Key Reducer" on key storages and channel trees: as the curve-level reducer, with the
// band kept in single precision; every node of a tree takes the precision of its kind of
// channel by its own name or its parent's.
#pragma once

#include "animation/ConstantKeyReduction.h"
#include "animation/KeyCurveFilter.h"

namespace kit
{

class KeyCurveFilterConstantKeyReducer : public KeyCurveFilter
{
public:
    KeyCurveFilterConstantKeyReducer();

    // "No key to be filtered" without keys.
    bool RunOnKeyCurve(AnimKeyCurve* curve) override;
    bool RunOnKeyCurves(AnimKeyCurve** curves, int count) override;
    // False for a node interpolating through quaternions or whose keys are all constant.
    bool RunOnChannelNode(AnimCurveChannelNode* node, bool recursive) override;
    void Reset() override;

    double Tolerance() const { return tolerance_; }
    void SetTolerance(double tolerance) { tolerance_ = tolerance; }
    double ValueBand() const { return reduction_.valueTolerance; }
    void SetValueBand(double band) { reduction_.valueTolerance = band; }
    bool KeepFirstAndLast() const { return reduction_.keepFirstAndLast; }
    void SetKeepFirstAndLast(bool on) { reduction_.keepFirstAndLast = on; }
    bool KeepOneKey() const { return reduction_.keepOneKey; }
    void SetKeepOneKey(bool on) { reduction_.keepOneKey = on; }
    void SetAutoKeysOnly(bool on) { reduction_.autoKeysOnly = on; }
    double PrecisionT() const { return precisions_.translation; }
    void SetPrecisionT(double precision) { precisions_.translation = precision; }
    double PrecisionR() const { return precisions_.rotation; }
    void SetPrecisionR(double precision) { precisions_.rotation = precision; }
    double PrecisionS() const { return precisions_.scaling; }
    void SetPrecisionS(double precision) { precisions_.scaling = precision; }
    double PrecisionOther() const { return precisions_.other; }
    void SetPrecisionOther(double precision) { precisions_.other = precision; }

private:
    double tolerance_ = 0.009;
    ConstantKeyReduction reduction_;
    ChannelPrecisions precisions_;
};

} // namespace kit
