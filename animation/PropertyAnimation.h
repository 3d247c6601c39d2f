// From a property to the animation machinery: the evaluator that serves it, its curve node in
// a layer, in a stack or in the current layer (made on request), one curve of one channel,
// whether it is animated, and its evaluated value at a time. They live here rather than on
// PropertyRef because the property's layer cannot see animation.
//
// A property's evaluator is the one of the scene holding its owner, or the owner's manager's
// default evaluator for an owner in no scene. Look-ups report failure by null (false for
// IsAnimatedInLayer): an invalid property, one without owner, an owner outside a scene where one
// is needed, a missing layer or stack, a refused creation. Evaluated reads of a property with
// nothing to evaluate it (no owner, or a scene without evaluator) give the zero value.
#pragma once

#include "animation/FbxAnimEvaluator.h"
#include "objects/ValueBox.h"

namespace kit
{

class FbxAnimCurve;
class FbxAnimCurveNode;
class FbxAnimLayer;
class FbxAnimStack;

class PropertyAnimation
{
public:
    static FbxAnimEvaluator* Evaluator(const PropertyRef& property);
    // The same, without making the manager's default evaluator.
    static FbxAnimEvaluator* ExistingEvaluator(const PropertyRef& property);

    static FbxAnimCurveNode* CurveNodeInLayer(const PropertyRef& property, FbxAnimLayer* layer,
                                              bool create);
    // In the stack's first layer (or the owner layer itself for a layer's property); a null
    // stack is the scene's first stack, whichever is current.
    static FbxAnimCurveNode* CurveNodeInStack(const PropertyRef& property, FbxAnimStack* stack,
                                              bool create);
    // In the owner layer itself, else the first layer of the scene's current stack (of its first
    // stack without a current one).
    static FbxAnimCurveNode* CurveNodeOfCurrentLayer(const PropertyRef& property, bool create);
    // A new curve node, without looking for one first.
    static FbxAnimCurveNode* CreateCurveNodeInLayer(const PropertyRef& property,
                                                    FbxAnimLayer* layer);
    // The first curve on the channel of the curve node (or its sub-node of that name); with
    // create, made when missing. Null for a null or empty node name or a channel the node lacks.
    static FbxAnimCurve* CurveInLayer(const PropertyRef& property, FbxAnimLayer* layer,
                                      const char* nodeName, const char* channelName, bool create);
    // Whether the property's curve node in the layer (the current layer for null) has a curve
    // with keys.
    static bool IsAnimatedInLayer(const PropertyRef& property, FbxAnimLayer* layer);

    // The evaluated value's box; null when there is nothing to evaluate with.
    static ValueBox* EvaluatedValueBox(const PropertyRef& property, TimeValue time, bool force);
    // The evaluated value in one type: the type's zero when the value does not convert.
    static int8_t EvaluatedAsByte(const PropertyRef& p, TimeValue t, bool force)
    {
        return Evaluated<int8_t>(p, t, force, TypeCode::Byte);
    }
    static uint8_t EvaluatedAsUByte(const PropertyRef& p, TimeValue t, bool force)
    {
        return Evaluated<uint8_t>(p, t, force, TypeCode::UByte);
    }
    static int16_t EvaluatedAsShort(const PropertyRef& p, TimeValue t, bool force)
    {
        return Evaluated<int16_t>(p, t, force, TypeCode::Short);
    }
    static uint16_t EvaluatedAsUShort(const PropertyRef& p, TimeValue t, bool force)
    {
        return Evaluated<uint16_t>(p, t, force, TypeCode::UShort);
    }
    static uint32_t EvaluatedAsUInteger(const PropertyRef& p, TimeValue t, bool force)
    {
        return Evaluated<uint32_t>(p, t, force, TypeCode::UInteger);
    }
    static int64_t EvaluatedAsLongLong(const PropertyRef& p, TimeValue t, bool force)
    {
        return Evaluated<int64_t>(p, t, force, TypeCode::LongLong);
    }
    static uint64_t EvaluatedAsULongLong(const PropertyRef& p, TimeValue t, bool force)
    {
        return Evaluated<uint64_t>(p, t, force, TypeCode::ULongLong);
    }
    static HalfFloat EvaluatedAsHalfFloat(const PropertyRef& p, TimeValue t, bool force)
    {
        return Evaluated<HalfFloat>(p, t, force, TypeCode::Half);
    }
    static bool EvaluatedAsBool(const PropertyRef& p, TimeValue t, bool force)
    {
        return Evaluated<bool>(p, t, force, TypeCode::Bool);
    }
    static int32_t EvaluatedAsInteger(const PropertyRef& p, TimeValue t, bool force)
    {
        return Evaluated<int32_t>(p, t, force, TypeCode::Integer);
    }
    static float EvaluatedAsFloat(const PropertyRef& p, TimeValue t, bool force)
    {
        return Evaluated<float>(p, t, force, TypeCode::Float);
    }
    static double EvaluatedAsDouble(const PropertyRef& p, TimeValue t, bool force)
    {
        return Evaluated<double>(p, t, force, TypeCode::Double);
    }
    static double2 EvaluatedAsDouble2(const PropertyRef& p, TimeValue t, bool force);
    static double3 EvaluatedAsDouble3(const PropertyRef& p, TimeValue t, bool force);
    static double4 EvaluatedAsDouble4(const PropertyRef& p, TimeValue t, bool force);
    static AffineMatrix EvaluatedAsMatrix(const PropertyRef& p, TimeValue t, bool force);

private:
    template <class T>
    static T Evaluated(const PropertyRef& property, TimeValue time, bool force,
                       PropertyTypeCode code)
    {
        T value{};
        if (const ValueBox* box = EvaluatedValueBox(property, time, force))
            box->ReadAs(&value, code);
        return value;
    }
};

} // namespace kit
