/*
 * Answers every curve question from whichever of the two pointers FromKeyCurve or FromAnimCurve
 * set, trying the curve object before the bare storage, and falls back to neutral answers when
 * neither is set.
 */
#include "animation/AnimCurveRef.h"

#include "animation/AnimKeyCurve.h"
#include "animation/FbxAnimCurveKFCurve.h"

namespace kit
{

AnimCurveRef AnimCurveRef::FromKeyCurve(AnimKeyCurve* keys)
{
    AnimCurveRef ref;
    ref.keys_ = keys;
    return ref;
}

AnimCurveRef AnimCurveRef::FromAnimCurve(FbxObject* object)
{
    AnimCurveRef ref;
    if (object && object->ClassOf().IsA(FbxAnimCurveKFCurve::ClassId))
        ref.curve_ = static_cast<FbxAnimCurveKFCurve*>(object);
    return ref;
}

AnimKeyCurve* AnimCurveRef::KeyStorage() const
{
    // The curve's storage is fetched on each call rather than kept, so a storage the curve adopted
    // later is the one answered.
    return curve_ ? curve_->KeyCurve() : keys_;
}

float AnimCurveRef::DefaultValue() const
{
    const AnimKeyCurve* keys = KeyStorage();
    return keys ? keys->DefaultValue() : 0.0f;
}

void AnimCurveRef::SetDefaultValue(float value) const
{
    if (AnimKeyCurve* keys = KeyStorage())
        keys->SetDefaultValue(value);
}

int AnimCurveRef::KeyCount() const
{
    // A curve answers its own key total rather than the count of its storage.
    if (curve_)
        return curve_->KeyTotal();
    return keys_ ? keys_->KeyCount() : 0;
}

void AnimCurveRef::AdoptKeyCurve(AnimKeyCurve* keys) const
{
    if (curve_)
        curve_->SetKeyCurve(keys);
}

int32_t AnimCurveRef::PreExtrapolationType() const
{
    if (curve_)
        return curve_->PreExtrapolationType();
    return keys_ ? keys_->PreExtrapolationType() : kExtrapolateConstant;
}

uint32_t AnimCurveRef::PreExtrapolationRepetition() const
{
    // The curve's repetition is cast to uint32_t to match the bare storage's count.
    if (curve_)
        return uint32_t(curve_->PreExtrapolationRepetition());
    return keys_ ? keys_->PreExtrapolationCount() : 0;
}

int32_t AnimCurveRef::PostExtrapolationType() const
{
    if (curve_)
        return curve_->PostExtrapolationType();
    return keys_ ? keys_->PostExtrapolationType() : kExtrapolateConstant;
}

uint32_t AnimCurveRef::PostExtrapolationRepetition() const
{
    if (curve_)
        return uint32_t(curve_->PostExtrapolationRepetition());
    return keys_ ? keys_->PostExtrapolationCount() : 0;
}

void AnimCurveRef::Destroy()
{
    if (curve_)
        curve_->DropObject(false);
    else
        AnimKeyCurve::Destroy(keys_);
    // Both pointers are cleared afterwards, so the reference then reads as null.
    curve_ = nullptr;
    keys_ = nullptr;
}

void AnimCurveRef::CopyKeysInto(FbxAnimCurve* target) const
{
    AnimKeyCurve* from = KeyStorage();
    AnimKeyCurve* to = target ? target->KeyCurve() : nullptr;
    // Copying a storage onto itself is skipped, and a missing source or target storage leaves the
    // target as it was.
    if (from && to && from != to)
        to->CopyKeysFrom(*from, true);
}

} // namespace kit
