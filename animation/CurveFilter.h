// The base of the filters that rewrite the keys of FbxAnimCurves (unroll, key synchronisation,
// resampling, time shift, constant-key reduction ...), on one curve, on several at once, or on
// all curves of a curve node, of an object on a stack, or of a stack. A filter touches the keys
// of its time span, infinite unless set. It reports why it did nothing through the caller's
// KitStatus (code 1 with its message; a status given is reset first) and answers false; nothing
// is thrown. A filter is a plain value: it holds nothing of the curves it ran on.
#pragma once

#include "foundation/TimeValue.h"

namespace kit
{

class AnimKeyCurve;
class FbxAnimCurve;
class FbxAnimCurveNode;
class FbxAnimStack;
class FbxObject;
class KitStatus;

class CurveFilter
{
public:
    CurveFilter() = default;
    virtual ~CurveFilter() = default;
    CurveFilter(const CurveFilter&) = default;
    CurveFilter& operator=(const CurveFilter&) = default;

    virtual const char* DisplayName() const { return nullptr; }
    virtual bool IsUsefulForCurve(FbxAnimCurve* curve);
    // Asks IsUsefulForCurve of each curve and answers true.
    virtual bool IsUsefulForCurves(FbxAnimCurve** curves, int count, KitStatus* status);
    // The node, object and stack forms gather the curves and hand them to the multi-curve form;
    // a node without keyed channel, a null object or stack answer false.
    virtual bool IsUsefulForNode(FbxAnimCurveNode* node, KitStatus* status);
    virtual bool IsUsefulForObject(FbxObject* object, FbxAnimStack* stack, KitStatus* status);
    virtual bool IsUsefulForStack(FbxAnimStack* stack, KitStatus* status);
    virtual bool RunOnCurve(FbxAnimCurve* curve, KitStatus* status) = 0;
    // RunOnCurve on each curve in order with the same status; answers true.
    virtual bool RunOnCurves(FbxAnimCurve** curves, int count, KitStatus* status);
    virtual bool RunOnNode(FbxAnimCurveNode* node, KitStatus* status);
    virtual bool RunOnObject(FbxObject* object, FbxAnimStack* stack, KitStatus* status);
    virtual bool RunOnStack(FbxAnimStack* stack, KitStatus* status);
    // The filter's defaults; here the infinite span.
    virtual void Reset();

    TimeValue Start() const { return start_; }
    void SetStart(TimeValue start) { start_ = start; }
    TimeValue Stop() const { return stop_; }
    void SetStop(TimeValue stop) { stop_ = stop; }

    // The key at or before the span's start (0 when the span starts before the keys), and the
    // key at or after its stop (the last key when it stops after them); -1 without keys.
    int FirstKeyIndexInSpan(FbxAnimCurve* curve) const;
    int LastKeyIndexInSpan(FbxAnimCurve* curve) const;
    // The key storages of the non-null curves, in order, into out (room for count); their
    // number in outCount. Nothing when either array is null.
    static void KeyCurvesOf(FbxAnimCurve** curves, int count, AnimKeyCurve** out, int* outCount);

protected:
    // The status reset, when there is one.
    static void ResetStatus(KitStatus* status);
    // Code 1 with the message; false, for the caller to answer.
    static bool Fail(KitStatus* status, const char* message);
    // A work curve in the scene of the curve (or its manager without one), holding its keys
    // when asked; DropTemporary destroys it. Null when none could be made.
    static FbxAnimCurve* TemporaryCurve(FbxAnimCurve* like, const char* name, bool withKeys);
    static void DropTemporary(FbxAnimCurve* curve);

    TimeValue start_ = TimeValue::MinusInfinite();
    TimeValue stop_ = TimeValue::Infinite();
};

} // namespace kit
