/*
 * Builds the marker's table properties. When the marker type is set, it creates the properties
 * that belong to that type on the object itself, not on the class, and makes them animatable. IK
 * writes look up the property by name and are refused unless the stored type is an IK effector.
 */
#include "scene/FbxMarker.h"

#include "objects/PropertyEntry.h"
#include "scene/ClassProperty.h"

namespace kit
{

namespace
{

const ClassPropertyRow<FbxMarker> kMarkerProperties[] = {
    {&FbxMarker::look, {"Look", StandardDataType::Enum, ClassDefault::Integer(0)}},
    {&FbxMarker::drawLink, {"DrawLink", StandardDataType::Bool, ClassDefault::Bool(false)}},
    {&FbxMarker::size, {"Size", StandardDataType::Number, ClassDefault::Number(100)}},
    {&FbxMarker::showLabel, {"ShowLabel", StandardDataType::Bool, ClassDefault::Bool(false)}},
    {&FbxMarker::ikPivot, {"IKPivot", StandardDataType::Vector, ClassDefault::Vector(0, 0, 0)}},
};

// A name paired with a data type, used for a property made on the object when the type needs it.
struct TypeProperty
{
    const char* name;
    StandardDataType type;
};
// The order is relied on: WriteIKReachTranslation .. WriteIKPullHips use indices 0 .. 3 of this
// array.
constexpr TypeProperty kIkProperties[] = {
    {"IK Reach Translation", StandardDataType::IKReachTranslation},
    {"IK Reach Rotation", StandardDataType::IKReachRotation},
    {"IK Pull", StandardDataType::Number},
    {"IK Pull Hips", StandardDataType::Number},
};
constexpr TypeProperty kOcclusion = {"Occlusion", StandardDataType::Occlusion};

// The property of that name, made animatable; created when the object lacks it.
void EnsureAnimatable(const FbxObject& object, const TypeProperty& property)
{
    const PropertyRef made = PropertyRef::CreateOnObject(&object, DataTypeOf(property.type),
                                                         property.name, "", true);
    // The flag is set on every call, whether the property was just made or already existed.
    made.ChangeFlag(PropertyFlags::Animatable, true);
}

} // namespace

void FbxMarker::BuildClassProperties(bool firstObject)
{
    FbxNodeAttribute::BuildClassProperties(firstObject);
    BuildClassPropertyTable(*this, kMarkerProperties, firstObject);
}

void FbxMarker::SetMarkerType(int32_t type)
{
    // Stored before any properties are made. Moving away from kIkEffector removes nothing: the IK
    // properties stay on the object, but WriteIKValue refuses them because type_ no longer
    // matches.
    type_ = type;
    if (type == kIkEffector)
    {
        for (const TypeProperty& property : kIkProperties)
            EnsureAnimatable(*this, property);
    }
    else if (type == kOpticalMarker)
    {
        EnsureAnimatable(*this, kOcclusion);
    }
}

bool FbxMarker::WriteIKValue(const char* name, double value)
{
    // Checked against the stored type, not against whether the property exists.
    if (type_ != kIkEffector)
        return false;
    // Returns the result of the assignment.
    return LookupProperty(name, true).AssignAsDouble(value);
}

bool FbxMarker::WriteIKReachTranslation(double value)
{
    // Index 0 is "IK Reach Translation".
    return WriteIKValue(kIkProperties[0].name, value);
}

bool FbxMarker::WriteIKReachRotation(double value)
{
    return WriteIKValue(kIkProperties[1].name, value);
}

bool FbxMarker::WriteIKPull(double value)
{
    return WriteIKValue(kIkProperties[2].name, value);
}

bool FbxMarker::WriteIKPullHips(double value)
{
    return WriteIKValue(kIkProperties[3].name, value);
}

} // namespace kit
