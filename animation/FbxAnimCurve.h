// The animation curve: the scene object that carries the keys of one animated channel (one
// component of one property on one layer), connected as a source of a curve node's channel.
// FbxAnimCurveBase holds the extrapolation settings; FbxAnimCurve is the curve interface; every
// curve is an FbxAnimCurveKFCurve (FbxAnimCurveKFCurve.h), which keeps the keys in an
// AnimKeyCurve and forwards almost every operation to it. Requests for an FbxAnimCurve, by class
// or by the FBX type "AnimationCurve", make an FbxAnimCurveKFCurve.
//
// Conventions: times are TimeValue ticks, slopes (derivatives) value units per second, weights
// and velocities fractions (stored x 9999). A hint is the caller's key index hint (may be null),
// which makes sampling at increasing times cost no search. Key indices are the caller's to keep
// valid; an index outside the keys changes nothing and reads neutral values. Extrapolation
// kinds are KeyExtrapolation's (AnimKeyCurve.h).
#pragma once

#include "animation/AnimCurveKey.h"
#include "animation/KeyAttr.h"
#include "animation/KeyTangentInfo.h"
#include "foundation/TimeSpan.h"
#include "objects/ObjectClass.h"

#include <cstdint>

namespace kit
{

class AnimKeyCurve;

class FbxAnimCurveBase : public ObjectClass<FbxAnimCurveBase, FbxObject>
{
public:
    int32_t PreExtrapolationType() const { return preType_; }
    int32_t PreExtrapolationRepetition() const { return preCount_; }
    int32_t PostExtrapolationType() const { return postType_; }
    int32_t PostExtrapolationRepetition() const { return postCount_; }
    // Each stores the setting and pushes all four into the keys.
    void SetPreExtrapolationType(int32_t type);
    void SetPreExtrapolationRepetition(int32_t count);
    void SetPostExtrapolationType(int32_t type);
    void SetPostExtrapolationRepetition(int32_t count);
    // Stores all four settings and pushes them into the keys once.
    void SetExtrapolation(int32_t preType, int32_t preCount, int32_t postType, int32_t postCount);

    virtual void DropAllKeys() = 0;
    virtual int KeyTotal() const = 0;
    // Adds the handle's key at the time (a key already there is replaced); its index, -1 for an
    // empty handle or when memory runs out. lastIndex is a hint (may be null).
    virtual int AddKeyRecord(TimeValue time, const AnimCurveKey& key, int* lastIndex) = 0;
    // Replaces the key by the handle's (at the handle's time); false when that time would break
    // the key order.
    virtual bool SetKeyRecord(int index, const AnimCurveKey& key) = 0;
    // Removes keys first..last.
    virtual bool DropKeyRange(int first, int last) = 0;
    virtual bool DropKey(int index) = 0;
    // The infinite time outside the keys.
    virtual TimeValue TimeOfKey(int index) const = 0;
    // The keys are not reordered.
    virtual void SetTimeOfKey(int index, TimeValue time) = 0;
    // The value at a time with extrapolation; the default value of a curve without keys.
    virtual float EvaluateAt(TimeValue time, int* hint) = 0;
    virtual float EvaluateAtIndex(double index) const = 0;
    // The first and last key times; false (span 0..0) with fewer than two keys.
    virtual bool KeySpan(TimeSpan& span) const = 0;
    // Copies the four extrapolation settings into the keys.
    virtual void PushExtrapolation() = 0;

    // Only for allocators.
    FbxAnimCurveBase(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    // Names, property values and the extrapolation settings of a curve of the same class.
    FbxObject* CopyFrom(const FbxObject& other) override;
    void InitProperties(FbxObject* source) override;

private:
    int32_t preType_ = 1;
    int32_t preCount_ = 0;
    int32_t postType_ = 1;
    int32_t postCount_ = 0;
};

class FbxAnimCurve : public ObjectClass<FbxAnimCurve, FbxAnimCurveBase>
{
public:
    // A curve made with the object's manager and linked as a source of the object's root
    // property (take conversion passes the scene, which then owns the curve); null without an
    // object or manager.
    static FbxAnimCurve* CreateConnected(FbxObject* object, const char* name);

    // Skipped while the keys are locked.
    virtual void ReserveKeys(int count) = 0;
    // A bracket around a batch of key edits; closing the outermost one updates the keys' cached
    // data and delivers the changes.
    virtual void BeginKeyChanges() = 0;
    virtual void EndKeyChanges() = 0;
    // A default key (cubic, auto, flat) at the time; its index.
    virtual int AddDefaultKeyAt(TimeValue time, int* lastIndex) = 0;
    virtual void SetWholeKey(int index, TimeValue time, float value,
                             const KeyAttrSettings& settings) = 0;
    // A key on the curve at the time, the curve keeping its shape; its index.
    virtual int InsertKeyAt(TimeValue time, int* lastIndex) = 0;
    // The fractional key index of a time among the keys; -1 without keys.
    virtual double IndexOfTime(TimeValue time, int* hint) = 0;
    // Every key value and the default value (and the user slopes) times the factor.
    virtual bool ScaleAllValues(float factor) = 0;
    virtual bool ScaleAllValuesAndSlopes(float factor) = 0;
    virtual void SetKeyTCB(int index, TimeValue time, float value, float tension, float continuity,
                           float bias) = 0;

    // Flag fields of one key (KeyFlags): interpolation 0xE, constant-next 0x100, tangent mode
    // 0x7F00 with the generic bits (withOverrides) or 0xF00.
    virtual uint32_t InterpolationOfKey(int index) const = 0;
    virtual void SetInterpolationOfKey(int index, uint32_t interpolation) = 0;
    virtual uint32_t ConstantNextOfKey(int index) const = 0;
    virtual void SetConstantNextOfKey(int index, uint32_t word) = 0;
    virtual uint32_t TangentModeOfKey(int index, bool withOverrides) const = 0;
    virtual void ChangeTangentModeOfKey(int index, uint32_t mode) = 0;
    virtual bool BreakOfKey(int index) const = 0;
    virtual void SetBreakOfKey(int index, bool on) = 0;

    // A copy of the key in a new handle (a default key at time 0 outside the keys).
    virtual AnimCurveKey KeyAt(int index) const = 0;
    virtual float ValueOfKey(int index) const = 0;
    virtual void SetValueOfKey(int index, float value) = 0;
    virtual void AddToValueOfKey(int index, float value) = 0;
    virtual void ScaleValueOfKey(int index, float factor) = 0;
    // The slopes the key stores for its tangent mode, times the factor.
    virtual void ScaleTangentsOfKey(int index, float factor) = 0;

    // Sides of a key: its left side belongs to the segment before it.
    virtual float LeftDerivativeOfKey(int index) const = 0;
    virtual void SetLeftDerivativeOfKey(int index, float slope) = 0;
    virtual float RightDerivativeOfKey(int index) const = 0;
    virtual void SetRightDerivativeOfKey(int index, float slope) = 0;
    // The auto bias of the side (with the clamp rule when asked).
    virtual float LeftTangentValueOfKey(int index, bool applyClamp) const = 0;
    virtual float RightTangentValueOfKey(int index, bool applyClamp) const = 0;
    virtual KeyTangentInfo LeftTangentOfKey(int index) const = 0;
    virtual KeyTangentInfo RightTangentOfKey(int index) const = 0;
    // useSlope: the side takes the slope, else (on an auto side) the bias.
    virtual void SetLeftTangentOfKey(int index, const KeyTangentInfo& tangent, bool useSlope) = 0;
    virtual void SetRightTangentOfKey(int index, const KeyTangentInfo& tangent, bool useSlope) = 0;
    virtual bool IsLeftWeighted(int index) const = 0;
    virtual bool IsRightWeighted(int index) const = 0;
    virtual float LeftWeightOfKey(int index) const = 0;
    virtual float RightWeightOfKey(int index) const = 0;
    // keepShape: a tiny weight rescales the slope so that the curve keeps its shape.
    virtual void SetLeftWeightOfKey(int index, float weight, bool keepShape) = 0;
    virtual void SetRightWeightOfKey(int index, float weight, bool keepShape) = 0;
    virtual float LeftVelocityOfKey(int index) const = 0;
    virtual float RightVelocityOfKey(int index) const = 0;
    // The curve's slope at a time; at a key its left (right) slope.
    virtual float LeftDerivativeAt(TimeValue time, int* hint) = 0;
    virtual float RightDerivativeAt(TimeValue time, int* hint) = 0;

    // The source's names, properties and extrapolation, then its keys' default value and
    // settings, with the keys when asked.
    virtual void CopyCurveFrom(FbxAnimCurve& source, bool withKeys) = 0;
    // The value of the channel-th property the curve is linked to, else the keys' default.
    virtual float DefaultValueOf(int channel) const = 0;
    virtual void SetDefaultValueOf(float value, int channel) = 0;
    // The keys, after the extrapolation was pushed into them; null when the curve has none.
    virtual AnimKeyCurve* KeyCurve() = 0;

    // Only for allocators.
    FbxAnimCurve(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

} // namespace kit
