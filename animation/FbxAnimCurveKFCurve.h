// The one curve class: FbxAnimCurve over an AnimKeyCurve that the curve owns from its creation
// to its tear-down. The keys it is made with live inside the curve object (a file makes curves by
// the hundred thousand: one block each instead of two); keys handed over by SetKeyCurve are a
// block of their own. Every operation forwards to the keys; a curve without keys storage
// (SetKeyCurve(null)) answers neutral values and changes nothing. The curve's extrapolation
// settings are the master copy, pushed into the keys before they are handed out.
#pragma once

#include "animation/AnimKeyCurve.h"
#include "animation/FbxAnimCurve.h"

namespace kit
{

class FbxAnimCurveKFCurve : public ObjectClass<FbxAnimCurveKFCurve, FbxAnimCurve>
{
public:
    // The same as AddKeyRecord and SetKeyRecord with a key record itself.
    int AddKeyData(TimeValue time, const AnimKeyRecord& key, int* lastIndex);
    bool SetKeyData(int index, const AnimKeyRecord& key);
    // The curve owns these keys from now on; the keys it had are destroyed unless the same.
    void SetKeyCurve(AnimKeyCurve* keys);
    // The keys as EvaluateAt reads them, without pushing the extrapolation (evaluation keeps
    // them at hand); null without keys.
    AnimKeyCurve* StoredKeys() const { return keys_; }

    // --- FbxAnimCurveBase ---
    void DropAllKeys() override;
    int KeyTotal() const override;
    int AddKeyRecord(TimeValue time, const AnimCurveKey& key, int* lastIndex) override;
    bool SetKeyRecord(int index, const AnimCurveKey& key) override;
    bool DropKeyRange(int first, int last) override;
    bool DropKey(int index) override;
    TimeValue TimeOfKey(int index) const override;
    void SetTimeOfKey(int index, TimeValue time) override;
    float EvaluateAt(TimeValue time, int* hint) override;
    float EvaluateAtIndex(double index) const override;
    bool KeySpan(TimeSpan& span) const override;
    void PushExtrapolation() override;

    // --- FbxAnimCurve ---
    void ReserveKeys(int count) override;
    void BeginKeyChanges() override;
    void EndKeyChanges() override;
    int AddDefaultKeyAt(TimeValue time, int* lastIndex) override;
    void SetWholeKey(int index, TimeValue time, float value,
                     const KeyAttrSettings& settings) override;
    int InsertKeyAt(TimeValue time, int* lastIndex) override;
    double IndexOfTime(TimeValue time, int* hint) override;
    bool ScaleAllValues(float factor) override;
    bool ScaleAllValuesAndSlopes(float factor) override;
    void SetKeyTCB(int index, TimeValue time, float value, float tension, float continuity,
                   float bias) override;
    uint32_t InterpolationOfKey(int index) const override;
    void SetInterpolationOfKey(int index, uint32_t interpolation) override;
    uint32_t ConstantNextOfKey(int index) const override;
    void SetConstantNextOfKey(int index, uint32_t word) override;
    uint32_t TangentModeOfKey(int index, bool withOverrides) const override;
    void ChangeTangentModeOfKey(int index, uint32_t mode) override;
    bool BreakOfKey(int index) const override;
    void SetBreakOfKey(int index, bool on) override;
    AnimCurveKey KeyAt(int index) const override;
    float ValueOfKey(int index) const override;
    void SetValueOfKey(int index, float value) override;
    void AddToValueOfKey(int index, float value) override;
    void ScaleValueOfKey(int index, float factor) override;
    void ScaleTangentsOfKey(int index, float factor) override;
    float LeftDerivativeOfKey(int index) const override;
    void SetLeftDerivativeOfKey(int index, float slope) override;
    float RightDerivativeOfKey(int index) const override;
    void SetRightDerivativeOfKey(int index, float slope) override;
    float LeftTangentValueOfKey(int index, bool applyClamp) const override;
    float RightTangentValueOfKey(int index, bool applyClamp) const override;
    KeyTangentInfo LeftTangentOfKey(int index) const override;
    KeyTangentInfo RightTangentOfKey(int index) const override;
    void SetLeftTangentOfKey(int index, const KeyTangentInfo& tangent, bool useSlope) override;
    void SetRightTangentOfKey(int index, const KeyTangentInfo& tangent, bool useSlope) override;
    bool IsLeftWeighted(int index) const override;
    bool IsRightWeighted(int index) const override;
    float LeftWeightOfKey(int index) const override;
    float RightWeightOfKey(int index) const override;
    void SetLeftWeightOfKey(int index, float weight, bool keepShape) override;
    void SetRightWeightOfKey(int index, float weight, bool keepShape) override;
    float LeftVelocityOfKey(int index) const override;
    float RightVelocityOfKey(int index) const override;
    float LeftDerivativeAt(TimeValue time, int* hint) override;
    float RightDerivativeAt(TimeValue time, int* hint) override;
    void CopyCurveFrom(FbxAnimCurve& source, bool withKeys) override;
    float DefaultValueOf(int channel) const override;
    void SetDefaultValueOf(float value, int channel) override;
    AnimKeyCurve* KeyCurve() override;

    // --- Object slots ---
    // A copy of a curve of the same class: CopyCurveFrom with the keys.
    FbxObject* CopyFrom(const FbxObject& other) override;
    void InitProperties(FbxObject* source) override;
    void TearDown(bool recursive) override;

    // Only for allocators.
    FbxAnimCurveKFCurve(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
    // Destroys keys that no tear-down destroyed.
    ~FbxAnimCurveKFCurve() override;

private:
    bool HasKey(int index) const;
    // Destroys the keys (in place when they are the curve's own) and leaves it without.
    void DestroyKeys();

    AnimKeyCurve* keys_ = nullptr;
    // The keys the curve is made with, alive while keys_ points at them.
    union
    {
        AnimKeyCurve ownKeys_;
    };
};

} // namespace kit
