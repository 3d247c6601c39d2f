#pragma once
// Key frames of one animated value. The first key fixes the value type; a key of another
// type, a key without a value, a NaN time, or a key at the time of an existing key is
// refused (false, nothing changes). Keys stay sorted by time.

#include "engine/Resource.h"
#include "engine/Variant.h"
#include "engine/XMLElement.h"

namespace Urho3D
{

enum InterpMethod
{
    IM_NONE = 0,
    IM_LINEAR,
    IM_SPLINE,
};

struct VAnimKeyFrame
{
    float time_;
    Variant value_;
};

class ValueAnimation : public Resource
{
    URHO3D_OBJECT(ValueAnimation, Resource)

public:
    explicit ValueAnimation(Context* context);

    bool SetKeyFrame(float time, const Variant& value);
    void SetInterpolationMethod(InterpMethod method) { interpolationMethod_ = method; }
    void SetSplineTension(float tension) { splineTension_ = tension; }

    VariantType GetValueType() const { return valueType_; }
    InterpMethod GetInterpolationMethod() const { return interpolationMethod_; }
    float GetSplineTension() const { return splineTension_; }
    const Vector<VAnimKeyFrame>& GetKeyFrames() const { return keyFrames_; }

    // Writes "interpolationmethod" (and "splinetension" for splines) on the element and
    // one "keyframe" child per key. Callers add their own attributes after these.
    bool SaveXML(XMLElement& dest) const;
    // Reads what SaveXML writes; unknown interpolation text reads as linear, and key
    // frames that the key rules refuse are skipped.
    bool LoadXML(const XMLElement& source);

    static const char* GetInterpolationMethodName(InterpMethod method);

private:
    VariantType valueType_ = VAR_NONE;
    InterpMethod interpolationMethod_ = IM_LINEAR;
    float splineTension_ = 0.5f;
    Vector<VAnimKeyFrame> keyFrames_;
};

} // namespace Urho3D
