/*
 * Implements the curve by forwarding each call to the AnimKeyCurve that keys_ points at. That is
 * either ownKeys_, built in place inside the object, or a separate block handed over by
 * SetKeyCurve. Every method checks keys_ first, so a curve without keys storage answers 0, -1,
 * false, infinite time or the default weight, and changes nothing. The extrapolation settings live
 * in the base class and reach the keys only through PushExtrapolation, which KeyCurve runs before
 * handing the keys out. Replacing or destroying the keys is followed by AnimationGraphChanged.
 */
#include "animation/FbxAnimCurveKFCurve.h"

#include "animation/AnimEvalStateCache.h"
#include "animation/AnimKeyCurve.h"

namespace kit
{

// --- Object slots ---

FbxAnimCurveKFCurve::~FbxAnimCurveKFCurve()
{
    // Handles a curve destroyed without a tear-down, whose keys_ may still be set.
    DestroyKeys();
}

void FbxAnimCurveKFCurve::DestroyKeys()
{
    // A union member has no destructor that runs by itself, so the in-place keys are destroyed by
    // an explicit destructor call. Keys handed over through SetKeyCurve go back through
    // AnimKeyCurve::Destroy instead.
    if (keys_ == &ownKeys_)
        ownKeys_.~AnimKeyCurve();
    else
        AnimKeyCurve::Destroy(keys_);
    // The null pointer marks ownKeys_ as dead, so a later InitProperties or destructor does not
    // destroy it a second time through the in-place branch.
    keys_ = nullptr;
}

void FbxAnimCurveKFCurve::InitProperties(FbxObject* source)
{
    FbxAnimCurve::InitProperties(source);
    // Keys from earlier use are destroyed before fresh keys are built in the union storage, so
    // initialising again never builds ownKeys_ over a live object.
    DestroyKeys();
    keys_ = ::new (&ownKeys_) AnimKeyCurve();
}

void FbxAnimCurveKFCurve::TearDown(bool recursive)
{
    // From here until InitProperties runs again, every call takes the no-keys path.
    DestroyKeys();
    // Evaluation may keep the keys at hand.
    AnimationGraphChanged();
    FbxAnimCurve::TearDown(recursive);
}

FbxObject* FbxAnimCurveKFCurve::CopyFrom(const FbxObject& other)
{
    if (&other != this && IsSameClass(&other))
    {
        // Handing out the source's keys first pushes its extrapolation into them, which they
        // mirror anyway: the copy leaves the source as it was.
        CopyCurveFrom(
            const_cast<FbxAnimCurveKFCurve&>(static_cast<const FbxAnimCurveKFCurve&>(other)), true);
    }
    return this;
}

void FbxAnimCurveKFCurve::SetKeyCurve(AnimKeyCurve* keys)
{
    // Handing back the keys already held must not destroy them, which DestroyKeys would do before
    // the same pointer was stored.
    if (keys == keys_)
        return;
    DestroyKeys();
    keys_ = keys;
    // Curve nodes cache the StoredKeys pointer and rebuild their cache when the animation graph
    // version moves, so a change of pointer is announced here.
    AnimationGraphChanged();
}

bool FbxAnimCurveKFCurve::HasKey(int index) const
{
    // Used by the read-then-write methods, which call KeyValue before writing and so check the
    // index here themselves.
    return keys_ && index >= 0 && index < keys_->KeyCount();
}

// --- Keys ---

void FbxAnimCurveKFCurve::DropAllKeys()
{
    if (keys_)
        keys_->ClearKeys();
}

int FbxAnimCurveKFCurve::KeyTotal() const
{
    return keys_ ? keys_->KeyCount() : 0;
}

int FbxAnimCurveKFCurve::AddKeyRecord(TimeValue time, const AnimCurveKey& key, int* lastIndex)
{
    // A handle that carries no record adds nothing and returns -1, even on a curve that has keys.
    return key.Key() ? AddKeyData(time, *key.Key(), lastIndex) : -1;
}

int FbxAnimCurveKFCurve::AddKeyData(TimeValue time, const AnimKeyRecord& key, int* lastIndex)
{
    // The record is converted to the keys' own data at the given time before it is inserted.
    return keys_ ? keys_->AddKey(time, KeyDataOfRecord(time, key), lastIndex) : -1;
}

bool FbxAnimCurveKFCurve::SetKeyRecord(int index, const AnimCurveKey& key)
{
    // A handle without a record fails before the keys are touched.
    if (!key.Key())
        return false;
    // The handle's own time goes in with the data, so the key may move; SetKeyAt decides whether
    // that time keeps the key order.
    return keys_ && keys_->SetKeyAt(index, KeyDataOfRecord(key.Time(), *key.Key()));
}

bool FbxAnimCurveKFCurve::SetKeyData(int index, const AnimKeyRecord& key)
{
    return keys_ && keys_->SetKeyAt(index, KeyDataOfRecord(key.Time(), key));
}

bool FbxAnimCurveKFCurve::DropKeyRange(int first, int last)
{
    return keys_ && keys_->DropKeyRange(first, last);
}

bool FbxAnimCurveKFCurve::DropKey(int index)
{
    return keys_ && keys_->DropKey(index);
}

TimeValue FbxAnimCurveKFCurve::TimeOfKey(int index) const
{
    // Without keys storage, infinite time is the neutral answer; an index outside the keys is left
    // to KeyTime.
    return keys_ ? keys_->KeyTime(index) : TimeValue::Infinite();
}

void FbxAnimCurveKFCurve::SetTimeOfKey(int index, TimeValue time)
{
    if (keys_)
        keys_->SetKeyTime(index, time);
}

float FbxAnimCurveKFCurve::EvaluateAt(TimeValue time, int* hint)
{
    // Without keys storage there is no default value to read, so the answer is 0.
    return keys_ ? keys_->Evaluate(time, hint) : 0.0f;
}

float FbxAnimCurveKFCurve::EvaluateAtIndex(double index) const
{
    return keys_ ? keys_->EvaluateAtIndex(index) : 0.0f;
}

bool FbxAnimCurveKFCurve::KeySpan(TimeSpan& span) const
{
    // KeyTotal already covers null keys, so keys_ is non-null past this check. For example, keys
    // at 10 and 50 give the span 10..50 and true, while a single key gives 0..0 and false.
    const int count = KeyTotal();
    if (count < 2)
    {
        span = TimeSpan();
        return false;
    }
    span = TimeSpan(keys_->KeyTime(0), keys_->KeyTime(count - 1));
    return true;
}

void FbxAnimCurveKFCurve::PushExtrapolation()
{
    if (!keys_)
        return;
    // The base class stores the repetition counts as signed values; they are converted to the
    // unsigned counts the keys take.
    keys_->SetExtrapolation(PreExtrapolationType(), uint32_t(PreExtrapolationRepetition()),
                            PostExtrapolationType(), uint32_t(PostExtrapolationRepetition()));
}

void FbxAnimCurveKFCurve::ReserveKeys(int count)
{
    if (keys_)
        keys_->ReserveKeysUnlessLocked(count, false);
}

void FbxAnimCurveKFCurve::BeginKeyChanges()
{
    if (keys_)
        keys_->BeginChanges();
}

void FbxAnimCurveKFCurve::EndKeyChanges()
{
    if (keys_)
        keys_->EndChanges();
}

int FbxAnimCurveKFCurve::AddDefaultKeyAt(TimeValue time, int* lastIndex)
{
    // The key data is built from its time alone; every other field keeps its default.
    return keys_ ? keys_->AddKey(time, AnimKeyData{time}, lastIndex) : -1;
}

void FbxAnimCurveKFCurve::SetWholeKey(int index, TimeValue time, float value,
                                      const KeyAttrSettings& settings)
{
    if (keys_)
        keys_->SetWholeKey(index, time, value, settings);
}

int FbxAnimCurveKFCurve::InsertKeyAt(TimeValue time, int* lastIndex)
{
    return keys_ ? keys_->InsertKeyAt(time, lastIndex) : -1;
}

double FbxAnimCurveKFCurve::IndexOfTime(TimeValue time, int* hint)
{
    return keys_ ? keys_->TimeToFractionalIndex(time, hint) : -1.0;
}

bool FbxAnimCurveKFCurve::ScaleAllValues(float factor)
{
    if (!keys_)
        return false;
    // ScaleValues returns nothing, so true means only that keys storage exists.
    keys_->ScaleValues(false, factor);
    return true;
}

bool FbxAnimCurveKFCurve::ScaleAllValuesAndSlopes(float factor)
{
    return keys_ && keys_->ScaleValuesAndSlopes(false, factor);
}

void FbxAnimCurveKFCurve::SetKeyTCB(int index, TimeValue time, float value, float tension,
                                    float continuity, float bias)
{
    if (keys_)
        keys_->SetKeyTCB(index, time, value, tension, continuity, bias);
}

// --- Flag fields ---

uint32_t FbxAnimCurveKFCurve::InterpolationOfKey(int index) const
{
    // With keys, only the interpolation bits of the key's flags are returned; without keys, the
    // answer is kCubic.
    return keys_ ? KeyFlags::InterpolationOf(keys_->KeyFlagsAt(index)) : KeyFlags::kCubic;
}

void FbxAnimCurveKFCurve::SetInterpolationOfKey(int index, uint32_t interpolation)
{
    if (keys_)
        keys_->SetInterpolation(index, interpolation);
}

uint32_t FbxAnimCurveKFCurve::ConstantNextOfKey(int index) const
{
    // The bit comes back in place, not shifted, so a set flag reads as kConstantNext rather than
    // 1.
    return keys_ ? keys_->KeyFlagsAt(index) & KeyFlags::kConstantNext : 0;
}

void FbxAnimCurveKFCurve::SetConstantNextOfKey(int index, uint32_t word)
{
    if (keys_)
        keys_->SetConstantNext(index, word);
}

uint32_t FbxAnimCurveKFCurve::TangentModeOfKey(int index, bool withOverrides) const
{
    if (!keys_)
        return KeyFlags::kAuto;
    // withOverrides widens the mask from the mode bits to every tangent bit of the flags.
    return keys_->KeyFlagsAt(index) &
           (withOverrides ? KeyFlags::kTangentMask : KeyFlags::kModeMask);
}

void FbxAnimCurveKFCurve::ChangeTangentModeOfKey(int index, uint32_t mode)
{
    if (keys_)
        keys_->ChangeTangentMode(index, mode, false);
}

bool FbxAnimCurveKFCurve::BreakOfKey(int index) const
{
    return keys_ && (keys_->KeyFlagsAt(index) & KeyFlags::kBreak) != 0;
}

void FbxAnimCurveKFCurve::SetBreakOfKey(int index, bool on)
{
    if (keys_)
        keys_->SetBreak(index, on);
}

// --- Values ---

AnimCurveKey FbxAnimCurveKFCurve::KeyAt(int index) const
{
    // The handle is made first; if it carries no record, it is returned as made, without reading
    // the keys.
    AnimCurveKey key = AnimCurveKey::MakeDefault();
    if (keys_ && key.Key())
    {
        // The time goes into the handle and the rest of the data into its record.
        const AnimKeyData data = keys_->KeyDataAt(index);
        key.SetTime(data.time);
        AssignKeyData(*key.Key(), data);
    }
    return key;
}

float FbxAnimCurveKFCurve::ValueOfKey(int index) const
{
    return keys_ ? keys_->KeyValue(index) : 0.0f;
}

void FbxAnimCurveKFCurve::SetValueOfKey(int index, float value)
{
    if (keys_)
        keys_->SetKeyValue(index, value);
}

void FbxAnimCurveKFCurve::AddToValueOfKey(int index, float value)
{
    // HasKey is checked because the new value is read from KeyValue first; for example, a value of
    // 2 plus 3 stores 5.
    if (HasKey(index))
        keys_->SetKeyValue(index, keys_->KeyValue(index) + value);
}

void FbxAnimCurveKFCurve::ScaleValueOfKey(int index, float factor)
{
    // The same read-then-write; for example, 4 times 0.5 stores 2.
    if (HasKey(index))
        keys_->SetKeyValue(index, keys_->KeyValue(index) * factor);
}

void FbxAnimCurveKFCurve::ScaleTangentsOfKey(int index, float factor)
{
    if (keys_)
        keys_->ScaleKeyTangents(index, factor);
}

// --- Sides ---

float FbxAnimCurveKFCurve::LeftDerivativeOfKey(int index) const
{
    return keys_ ? keys_->LeftSlopeOfKey(index) : 0.0f;
}

void FbxAnimCurveKFCurve::SetLeftDerivativeOfKey(int index, float slope)
{
    if (keys_)
        keys_->SetLeftSlope(index, slope);
}

float FbxAnimCurveKFCurve::RightDerivativeOfKey(int index) const
{
    return keys_ ? keys_->RightSlopeOfKey(index) : 0.0f;
}

void FbxAnimCurveKFCurve::SetRightDerivativeOfKey(int index, float slope)
{
    if (keys_)
        keys_->SetRightSlope(index, slope);
}

float FbxAnimCurveKFCurve::LeftTangentValueOfKey(int index, bool applyClamp) const
{
    return keys_ ? keys_->LeftAutoBias(index, applyClamp) : 0.0f;
}

float FbxAnimCurveKFCurve::RightTangentValueOfKey(int index, bool applyClamp) const
{
    return keys_ ? keys_->RightAutoBias(index, applyClamp) : 0.0f;
}

KeyTangentInfo FbxAnimCurveKFCurve::LeftTangentOfKey(int index) const
{
    return keys_ ? keys_->LeftTangentOfKey(index) : KeyTangentInfo();
}

KeyTangentInfo FbxAnimCurveKFCurve::RightTangentOfKey(int index) const
{
    return keys_ ? keys_->RightTangentOfKey(index) : KeyTangentInfo();
}

void FbxAnimCurveKFCurve::SetLeftTangentOfKey(int index, const KeyTangentInfo& tangent,
                                              bool useSlope)
{
    if (keys_)
        keys_->SetLeftTangent(index, tangent, useSlope);
}

void FbxAnimCurveKFCurve::SetRightTangentOfKey(int index, const KeyTangentInfo& tangent,
                                               bool useSlope)
{
    if (keys_)
        keys_->SetRightTangent(index, tangent, useSlope);
}

bool FbxAnimCurveKFCurve::IsLeftWeighted(int index) const
{
    return keys_ && keys_->LeftWeighted(index);
}

bool FbxAnimCurveKFCurve::IsRightWeighted(int index) const
{
    return keys_ && keys_->RightWeighted(index);
}

float FbxAnimCurveKFCurve::LeftWeightOfKey(int index) const
{
    // Without keys, the default weight is returned rather than 0.
    return keys_ ? keys_->LeftWeightOfKey(index) : kDefaultWeight;
}

float FbxAnimCurveKFCurve::RightWeightOfKey(int index) const
{
    return keys_ ? keys_->RightWeightOfKey(index) : kDefaultWeight;
}

void FbxAnimCurveKFCurve::SetLeftWeightOfKey(int index, float weight, bool keepShape)
{
    if (keys_)
        keys_->SetLeftWeight(index, weight, keepShape);
}

void FbxAnimCurveKFCurve::SetRightWeightOfKey(int index, float weight, bool keepShape)
{
    if (keys_)
        keys_->SetRightWeight(index, weight, keepShape);
}

float FbxAnimCurveKFCurve::LeftVelocityOfKey(int index) const
{
    return keys_ ? keys_->LeftVelocityOfKey(index) : 0.0f;
}

float FbxAnimCurveKFCurve::RightVelocityOfKey(int index) const
{
    return keys_ ? keys_->RightVelocityOfKey(index) : 0.0f;
}

float FbxAnimCurveKFCurve::LeftDerivativeAt(TimeValue time, int* hint)
{
    // The left and right slopes differ only at a key, where the curve may have a corner; this call
    // gives the left one.
    return keys_ ? keys_->SlopeAtTime(time, hint) : 0.0f;
}

float FbxAnimCurveKFCurve::RightDerivativeAt(TimeValue time, int* hint)
{
    return keys_ ? keys_->SlopeAtTimeRight(time, hint) : 0.0f;
}

// --- Whole curve ---

void FbxAnimCurveKFCurve::CopyCurveFrom(FbxAnimCurve& source, bool withKeys)
{
    // The base copy brings over names, properties and extrapolation. Keys are copied only when
    // both curves have storage, so a source without keys leaves this curve's keys as they were.
    FbxAnimCurveBase::CopyFrom(source);
    // KeyCurve pushes the source's own extrapolation into its keys before returning them; the
    // source's settings stay the same.
    AnimKeyCurve* from = source.KeyCurve();
    if (keys_ && from)
        keys_->CopyKeysFrom(*from, withKeys);
}

float FbxAnimCurveKFCurve::DefaultValueOf(int channel) const
{
    // A linked destination property wins over the keys' default, so a curve linked into a channel
    // reads that property's current value.
    const PropertyRef property = DestinationPropertyAt(channel);
    if (property.Exists())
        return property.ValueAsFloat();
    return keys_ ? keys_->DefaultValue() : 0.0f;
}

void FbxAnimCurveKFCurve::SetDefaultValueOf(float value, int channel)
{
    const PropertyRef property = DestinationPropertyAt(channel);
    if (property.Exists())
        property.AssignAsFloat(value);
    else if (keys_)
        keys_->SetDefaultValue(value);
}

AnimKeyCurve* FbxAnimCurveKFCurve::KeyCurve()
{
    // Any caller of KeyCurve gets keys whose extrapolation matches the four settings in the base
    // class; StoredKeys returns the same pointer without this push.
    PushExtrapolation();
    return keys_;
}

} // namespace kit
