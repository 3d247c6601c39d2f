/*
 * Keeps a curve's four extrapolation settings and passes them on to the keys. Each setter writes
 * its field and then calls the virtual PushExtrapolation, which the concrete curve class
 * implements. InitProperties and CopyFrom reset or copy the fields. CreateConnected makes a curve
 * inside the given object's container.
 */
#include "animation/FbxAnimCurve.h"

namespace kit
{

// --- FbxAnimCurveBase ---

void FbxAnimCurveBase::InitProperties(FbxObject* source)
{
    FbxObject::InitProperties(source);
    // Type 1 with zero repetitions on both sides is the reset state, the same as the field
    // initializers, so a curve that is initialised again starts out like a new one.
    preType_ = 1;
    preCount_ = 0;
    postType_ = 1;
    postCount_ = 0;
}

FbxObject* FbxAnimCurveBase::CopyFrom(const FbxObject& other)
{
    // Copying a curve onto itself, or from another class, changes nothing and still returns this
    // curve.
    if (&other == this || !IsSameClass(&other))
        return this;
    FbxObject::CopyFrom(other);
    const FbxAnimCurveBase& curve = static_cast<const FbxAnimCurveBase&>(other);
    preType_ = curve.preType_;
    preCount_ = curve.preCount_;
    postType_ = curve.postType_;
    postCount_ = curve.postCount_;
    return this;
}

void FbxAnimCurveBase::SetPreExtrapolationType(int32_t type)
{
    preType_ = type;
    PushExtrapolation();
}

void FbxAnimCurveBase::SetPreExtrapolationRepetition(int32_t count)
{
    preCount_ = count;
    PushExtrapolation();
}

void FbxAnimCurveBase::SetPostExtrapolationType(int32_t type)
{
    postType_ = type;
    PushExtrapolation();
}

void FbxAnimCurveBase::SetPostExtrapolationRepetition(int32_t count)
{
    postCount_ = count;
    PushExtrapolation();
}

void FbxAnimCurveBase::SetExtrapolation(int32_t preType, int32_t preCount, int32_t postType,
                                        int32_t postCount)
{
    preType_ = preType;
    preCount_ = preCount;
    postType_ = postType;
    postCount_ = postCount;
    PushExtrapolation();
}

// --- FbxAnimCurve ---

FbxAnimCurve* FbxAnimCurve::CreateConnected(FbxObject* object, const char* name)
{
    return MakeInContainer(object, name);
}

} // namespace kit
