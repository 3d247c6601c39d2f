// "FCurve Key Synchronizer" on FbxAnimCurves: every curve gets a key wherever any of them has
// one inside the span, with its own value there (see KeyCurveFilterKeySync, which does the
// work on the curves' key storages).
#pragma once

#include "animation/CurveFilter.h"

namespace kit
{

class CurveFilterKeySync : public CurveFilter
{
public:
    const char* DisplayName() const override { return "FCurve Key Synchronizer"; }
    bool IsUsefulForCurve(FbxAnimCurve* curve) override;
    // True, with the reason in the status, when the key counts or times differ.
    bool IsUsefulForCurves(FbxAnimCurve** curves, int count, KitStatus* status) override;
    // One curve: nothing to do (true).
    bool RunOnCurve(FbxAnimCurve* curve, KitStatus* status) override;
    bool RunOnCurves(FbxAnimCurve** curves, int count, KitStatus* status) override;
};

} // namespace kit
