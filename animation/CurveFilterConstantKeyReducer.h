// "Constant Key Reducer" on FbxAnimCurves: removes the keys that lie, with their neighbours,
// inside a small value band and have flat tangents (see ConstantKeyReduction). A curve node's
// curves take the band of its kind of channel (translation, rotation, scaling, other by name);
// nodes interpolating rotations through quaternions, and those whose keys are all constant,
// are left alone.
#pragma once

#include "animation/ConstantKeyReduction.h"
#include "animation/CurveFilter.h"

namespace kit
{

class CurveFilterConstantKeyReducer : public CurveFilter
{
public:
    // Reads a double option by path (an FbxIOSettings of the caller), the fallback without it.
    using OptionReader = double (*)(void* settings, const char* path, double fallback);

    CurveFilterConstantKeyReducer() { Reset(); }

    const char* DisplayName() const override { return "Constant Key Reducer"; }
    // "No key to be filtered" without keys.
    bool RunOnCurve(FbxAnimCurve* curve, KitStatus* status) override;
    bool RunOnNode(FbxAnimCurveNode* node, KitStatus* status) override;
    // The single-precision defaults, no first-and-last or one key kept, auto keys only.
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
    // The four precisions from the "...|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRed?Prec"
    // options of the import (or, with isExport, export) group; the import also turns
    // keepOneKey on.
    void ReadPrecisions(bool isExport, OptionReader read, void* settings);

private:
    double tolerance_ = 0.0;
    ConstantKeyReduction reduction_;
    ChannelPrecisions precisions_;
};

} // namespace kit
