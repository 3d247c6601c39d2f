// The base of the filters that work one level below curves: on AnimKeyCurve key storages and on
// channel trees (AnimCurveChannelNode). A filter touches the keys of its time span (infinite
// from construction on) and keeps the reason of its last failure in its own status (code 1 and
// the filter's message); operations answer false then.
#pragma once

#include "foundation/KitStatus.h"
#include "foundation/TimeValue.h"

namespace kit
{

class AnimCurveChannelNode;
class AnimKeyCurve;

class KeyCurveFilter
{
public:
    virtual ~KeyCurveFilter() = default;
    KeyCurveFilter(const KeyCurveFilter&) = delete;
    KeyCurveFilter& operator=(const KeyCurveFilter&) = delete;

    virtual bool IsUsefulForKeyCurve(AnimKeyCurve* curve);
    // Asks IsUsefulForKeyCurve of each and answers true.
    virtual bool IsUsefulForKeyCurves(AnimKeyCurve** curves, int count);
    // With recursive, asks itself of each child first; then the node's own curve; true.
    virtual bool IsUsefulForChannelNode(AnimCurveChannelNode* node, bool recursive);
    virtual bool RunOnKeyCurve(AnimKeyCurve* curve) = 0;
    virtual bool RunOnKeyCurves(AnimKeyCurve** curves, int count) = 0;
    virtual bool RunOnChannelNode(AnimCurveChannelNode* node, bool recursive) = 0;
    // The infinite span and an empty status; filters also restore their parameters.
    virtual void Reset();

    const char* DisplayName() const { return displayName_; }
    TimeValue Start() const { return start_; }
    void SetStart(TimeValue start) { start_ = start; }
    TimeValue Stop() const { return stop_; }
    void SetStop(TimeValue stop) { stop_ = stop; }
    const KitStatus& Status() const { return status_; }

    // As CurveFilter's: the key at or before the start, the key at or after the stop; -1
    // without keys.
    int FirstKeyIndexInSpan(AnimKeyCurve* curve) const;
    int LastKeyIndexInSpan(AnimKeyCurve* curve) const;

protected:
    // The span stays 0 .. 0 until the filter's constructor calls Reset.
    explicit KeyCurveFilter(const char* displayName) : displayName_(displayName) {}
    // Code 1 with the message; false, for the caller to answer.
    bool Fail(const char* message);

    const char* displayName_;
    TimeValue start_;
    TimeValue stop_;
    KitStatus status_;
};

} // namespace kit
