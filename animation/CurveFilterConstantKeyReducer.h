// "Constant Key Reducer" on FbxAnimCurves: removes the keys that lie, with their neighbours,
// inside a small value band and have flat tangents (see ConstantKeyReduction). A curve node's
// curves take the band of its kind of channel (translation, rotation, scaling, other by name);
// nodes interpolating rotations through quaternions, and those whose keys are all constant,
// are left alone.
#pragma once

#include "animation/ConstantKeyReducerOptions.h"
#include "animation/CurveFilter.h"

namespace kit
{

class CurveFilterConstantKeyReducer : public CurveFilter, public ConstantKeyReducerOptions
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

    // The four precisions from the "...|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRed?Prec"
    // options of the import (or, with isExport, export) group; the import also turns
    // keepOneKey on.
    void ReadPrecisions(bool isExport, OptionReader read, void* settings);
};

} // namespace kit
