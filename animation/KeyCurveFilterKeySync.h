// "FCurve Key Synchronizer" at the key-storage level: gives a set of curves keys at the same
// times. Every curve gets a key wherever any of them has one inside the span, with its own value
// there, so no curve changes shape; the union of the key times is built once and each curve is
// rebuilt in one pass. At most kMaxCurves curves go together.
#pragma once

#include "animation/KeyCurveFilter.h"

namespace kit
{

class KeyCurveFilterKeySync : public KeyCurveFilter
{
public:
    static constexpr int kMaxCurves = 20;

    KeyCurveFilterKeySync();

    bool IsUsefulForKeyCurve(AnimKeyCurve* curve) override;
    // True when the key counts or some key time differ between the first curve and another.
    bool IsUsefulForKeyCurves(AnimKeyCurve** curves, int count) override;
    // The children's curves; more than kMaxCurves children are refused.
    bool IsUsefulForChannelNode(AnimCurveChannelNode* node, bool recursive) override;
    // "No keys were changed by filter": one curve has nothing to synchronise with.
    bool RunOnKeyCurve(AnimKeyCurve* curve) override;
    bool RunOnKeyCurves(AnimKeyCurve** curves, int count) override;
    bool RunOnChannelNode(AnimCurveChannelNode* node, bool recursive) override;

    // The synchronisation itself, for the curve-level filter too: keys over [start, stop] (an
    // infinite end reaching the keys). False only when memory runs out.
    static bool Synchronize(AnimKeyCurve** curves, int count, TimeValue start, TimeValue stop);
    // Whether the key counts or times differ between the first curve and another.
    static bool KeysDiffer(AnimKeyCurve** curves, int count);

private:
    // The children's curves (null ones skipped); -1 for more than kMaxCurves children.
    static int ChildCurves(AnimCurveChannelNode* node, AnimKeyCurve* out[kMaxCurves]);
};

} // namespace kit
