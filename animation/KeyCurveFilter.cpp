/*
 * Default usefulness answers, the failure helper and the span queries shared by the key-level
 * filters. The span queries turn the filter's start and stop into key indices. They read the
 * curve's fractional index at the time clamped to the keys, then round outward.
 */
#include "animation/KeyCurveFilter.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimKeyCurve.h"

#include <cmath>

namespace kit
{

bool KeyCurveFilter::Fail(const char* message)
{
    // The message goes through a "%s" format, so any percent sign in it is printed as it is.
    status_.SetFormatted(KitStatus::UnknownError, "%s", message);
    return false;
}

bool KeyCurveFilter::IsUsefulForKeyCurve(AnimKeyCurve*)
{
    return true;
}

bool KeyCurveFilter::IsUsefulForKeyCurves(AnimKeyCurve** curves, int count)
{
    // Each answer is dropped: a derived IsUsefulForKeyCurve still sees every curve, but the batch
    // answers true.
    for (int i = 0; i < count; ++i)
        IsUsefulForKeyCurve(curves[i]);
    return true;
}

bool KeyCurveFilter::IsUsefulForChannelNode(AnimCurveChannelNode* node, bool recursive)
{
    if (!node)
        return false;
    if (recursive)
        for (int i = 0; i < node->ChildCount(); ++i)
            IsUsefulForChannelNode(node->ChildAt(i), true);
    if (AnimKeyCurve* curve = node->KeyCurve())
        IsUsefulForKeyCurves(&curve, 1);
    return true;
}

void KeyCurveFilter::Reset()
{
    start_ = TimeValue::MinusInfinite();
    stop_ = TimeValue::Infinite();
    status_.Reset();
}

int KeyCurveFilter::FirstKeyIndexInSpan(AnimKeyCurve* curve) const
{
    const int count = curve ? curve->KeyCount() : 0;
    if (count == 0)
        return -1;
    const TimeValue first = curve->KeyTime(0);
    // Clamping to the first key keeps the lookup inside the keys. Flooring gives the key at or
    // before the start, e.g. fractional index 2.4 gives key 2, and a negative result becomes key
    // 0.
    const double index =
        std::floor(curve->TimeToFractionalIndex(start_ > first ? start_ : first, nullptr));
    return index < 0.0 ? 0 : int(index);
}

int KeyCurveFilter::LastKeyIndexInSpan(AnimKeyCurve* curve) const
{
    const int count = curve ? curve->KeyCount() : 0;
    if (count == 0)
        return -1;
    const TimeValue last = curve->KeyTime(count - 1);
    // Ceiling gives the key at or after the stop, e.g. 2.4 gives key 3. Anything beyond the last
    // index is cut to count - 1.
    const double index =
        std::ceil(curve->TimeToFractionalIndex(stop_ < last ? stop_ : last, nullptr));
    return index > count - 1 ? count - 1 : int(index);
}

} // namespace kit
