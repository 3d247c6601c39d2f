// "FCurve Resample": replaces the keys of the span by keys at a fixed period (cubic auto keys,
// or keys of the kind of the source key they fall on), the keys outside the span kept. The
// number of new keys is bounded: a period too short for the span is refused.
#pragma once

#include "animation/CurveFilter.h"

namespace kit
{

class CurveFilterResample : public CurveFilter
{
public:
    CurveFilterResample() { Reset(); }

    const char* DisplayName() const override { return "FCurve Resample"; }
    bool RunOnCurve(FbxAnimCurve* curve, KitStatus* status) override;
    // The infinite span, one frame of the current time mode, no snapping, cubic auto keys.
    void Reset() override;

    // Whether the start moves up to a multiple of the period.
    bool SnapToPeriod() const { return snapToPeriod_; }
    void SetSnapToPeriod(bool on) { snapToPeriod_ = on; }
    TimeValue Period() const { return period_; }
    void SetPeriod(TimeValue period) { period_ = period; }
    // Whether new keys take the interpolation, tangent mode and user slopes of the source key.
    bool KeepKeyKinds() const { return keepKeyKinds_; }
    void SetKeepKeyKinds(bool on) { keepKeyKinds_ = on; }

private:
    bool snapToPeriod_ = false;
    TimeValue period_;
    bool keepKeyKinds_ = false;
};

} // namespace kit
