// A reference to the keys of a curve for take conversion: either a bare key storage or an
// FbxAnimCurveKFCurve whose storage is meant. A reference to anything else is null and answers
// neutral values (default 0, no keys, constant extrapolation).
#pragma once

#include <cstdint>

namespace kit
{

class AnimKeyCurve;
class FbxAnimCurve;
class FbxAnimCurveKFCurve;
class FbxObject;

class AnimCurveRef
{
public:
    AnimCurveRef() = default;
    static AnimCurveRef FromKeyCurve(AnimKeyCurve* keys);
    // Null unless the object is an FbxAnimCurveKFCurve.
    static AnimCurveRef FromAnimCurve(FbxObject* object);

    bool IsNull() const { return !keys_ && !curve_; }
    float DefaultValue() const;
    void SetDefaultValue(float value) const;
    int KeyCount() const;
    AnimKeyCurve* KeyStorage() const;
    // A curve takes the storage (its own destroyed unless the same); nothing for a bare one.
    void AdoptKeyCurve(AnimKeyCurve* keys) const;
    int32_t PreExtrapolationType() const;
    uint32_t PreExtrapolationRepetition() const;
    int32_t PostExtrapolationType() const;
    uint32_t PostExtrapolationRepetition() const;
    // Deletes the storage, or destroys the curve object.
    void Destroy();
    // The curve's storage takes these keys, default value and settings.
    void CopyKeysInto(FbxAnimCurve* target) const;

private:
    AnimKeyCurve* keys_ = nullptr;
    FbxAnimCurveKFCurve* curve_ = nullptr;
};

} // namespace kit
