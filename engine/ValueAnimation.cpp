/*
 * Keeps a time-sorted list of typed key frames and moves it to and from XML. SetKeyFrame inserts
 * one key at a time, while LoadXML resets the animation, gathers keys in file order and sorts them
 * once. Both apply the same rules, so a loaded animation holds the keys that SetKeyFrame calls in
 * file order would have kept.
 */
#include "engine/ValueAnimation.h"

#include "engine/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Urho3D
{

namespace
{

// Indexed by InterpMethod value, so the order must match the enum; LoadXML matches text against
// these same names.
const char* const interpolationNames[] = {"None", "Linear", "Spline"};

} // namespace

ValueAnimation::ValueAnimation(Context* context) : Resource(context) {}

bool ValueAnimation::SetKeyFrame(float time, const Variant& value)
{
    const VariantType type = value.GetType();
    if (type == VAR_NONE || std::isnan(time))
        return false;
    if (valueType_ != VAR_NONE && type != valueType_)
        return false;
    // upper_bound gives the first key strictly later than time, which is the insertion point that
    // keeps keys sorted, so the key just before it is the only one that can share the time.
    auto later = std::upper_bound(keyFrames_.begin(), keyFrames_.end(), time,
                                  [](float t, const VAnimKeyFrame& key) { return t < key.time_; });
    if (later != keyFrames_.begin() && std::prev(later)->time_ == time)
        return false;
    // The type is fixed only after every check has passed, so a refused first key leaves the
    // animation untyped.
    valueType_ = type;
    keyFrames_.insert(later, VAnimKeyFrame{time, value});
    return true;
}

const char* ValueAnimation::GetInterpolationMethodName(InterpMethod method)
{
    // A value outside the enum, such as one cast from 7, reads as "Linear", which is also
    // LoadXML's default.
    return method >= IM_NONE && method <= IM_SPLINE ? interpolationNames[method] : "Linear";
}

bool ValueAnimation::SaveXML(XMLElement& dest) const
{
    bool ok =
        dest.SetAttribute("interpolationmethod", GetInterpolationMethodName(interpolationMethod_));
    if (interpolationMethod_ == IM_SPLINE)
        ok &= dest.SetFloat("splinetension", splineTension_);
    for (const VAnimKeyFrame& key : keyFrames_)
    {
        XMLElement element = dest.CreateChild("keyframe");
        ok &= element.SetFloat("time", key.time_);
        ok &= element.SetVariant(key.value_);
    }
    return ok;
}

bool ValueAnimation::LoadXML(const XMLElement& source)
{
    // State is reset first, so a load replaces keys rather than merging them; the tension is not
    // reset and keeps its earlier value unless the element is a spline.
    valueType_ = VAR_NONE;
    keyFrames_.clear();
    interpolationMethod_ = IM_LINEAR;
    const String method = source.GetAttribute("interpolationmethod");
    // Case-insensitive, and no match leaves linear: "spline" gives IM_SPLINE, "cubic" gives
    // IM_LINEAR.
    for (int i = IM_NONE; i <= IM_SPLINE; ++i)
    {
        if (EqualsNoCase(method, interpolationNames[i]))
            interpolationMethod_ = static_cast<InterpMethod>(i);
    }
    if (interpolationMethod_ == IM_SPLINE)
        splineTension_ = source.GetFloat("splinetension");
    // The key rules applied in bulk (type in file order, then a stable sort that keeps the
    // first of equal times), so that keys out of order cost no quadratic insertion.
    for (XMLElement key = source.GetChild("keyframe"); key; key = key.GetNext("keyframe"))
    {
        Variant value = key.GetVariant();
        const float time = key.GetFloat("time");
        const VariantType type = value.GetType();
        if (type == VAR_NONE || std::isnan(time) || (valueType_ != VAR_NONE && type != valueType_))
            continue;
        valueType_ = type;
        keyFrames_.push_back(VAnimKeyFrame{time, std::move(value)});
    }
    std::stable_sort(keyFrames_.begin(), keyFrames_.end(),
                     [](const VAnimKeyFrame& a, const VAnimKeyFrame& b)
                     { return a.time_ < b.time_; });
    // unique keeps the first of each run of equal times, and after the stable sort that is the one
    // read first; for example, times 2, 1, 2 keep the first 2.
    keyFrames_.erase(std::unique(keyFrames_.begin(), keyFrames_.end(),
                                 [](const VAnimKeyFrame& a, const VAnimKeyFrame& b)
                                 { return a.time_ == b.time_; }),
                     keyFrames_.end());
    // Always true: refused keys are skipped, not reported.
    return true;
}

} // namespace Urho3D
