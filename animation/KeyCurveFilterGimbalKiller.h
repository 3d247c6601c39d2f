// "Gimble Killer" on a rotation channel node (layer type 2, children X, Y, Z): besides making
// the keys continuous, it puts keys between two keys far apart in Euler space, interpolated on
// the rotation itself, so that a flip between them is spread over several keys. The keys it
// may add are bounded: a gap that would need more is refused.
#pragma once

#include "animation/KeyCurveFilter.h"

namespace kit
{

class KeyCurveFilterGimbalKiller : public KeyCurveFilter
{
public:
    // The most keys one run may add; the key gaps decide how many that could be.
    static constexpr int kMaxInsertedKeys = 1 << 20;

    KeyCurveFilterGimbalKiller();

    bool RunOnKeyCurve(AnimKeyCurve* curve) override;
    // Three curves, through a rotation node made for them (they stay the caller's).
    bool RunOnKeyCurves(AnimKeyCurve** curves, int count) override;
    bool RunOnChannelNode(AnimCurveChannelNode* node, bool recursive) override;
    void Reset() override;

    // Whether the curves are synchronised first (true).
    bool SynchronizeFirst() const { return synchronizeFirst_; }
    void SetSynchronizeFirst(bool on) { synchronizeFirst_ = on; }

private:
    bool synchronizeFirst_ = true;
};

} // namespace kit
