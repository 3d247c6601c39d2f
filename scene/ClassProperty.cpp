#include "scene/ClassProperty.h"

#include "foundation/DoubleTuples.h"
#include "foundation/KitString.h"
#include "objects/PropertyEntry.h"

namespace kit
{

namespace
{

// The default is the class value: written as it is, without comparing.
void WriteDefault(const PropertyRef& property, const ClassDefault& value)
{
    switch (value.code)
    {
    case TypeCode::Bool:
    {
        const bool flag = value.integer != 0;
        property.WriteTyped(&flag, TypeCode::Bool, false);
        break;
    }
    case TypeCode::Integer:
    {
        const int32_t number = int32_t(value.integer);
        property.WriteTyped(&number, TypeCode::Integer, false);
        break;
    }
    case TypeCode::ULongLong:
    {
        const uint64_t bits = uint64_t(value.integer);
        property.WriteTyped(&bits, TypeCode::ULongLong, false);
        break;
    }
    case TypeCode::Double:
        property.WriteTyped(&value.vector[0], TypeCode::Double, false);
        break;
    case TypeCode::Double3:
    {
        const double3 triple{{value.vector[0], value.vector[1], value.vector[2]}};
        property.WriteTyped(&triple, TypeCode::Double3, false);
        break;
    }
    case TypeCode::String:
    {
        const KitString text(value.text);
        property.WriteTyped(&text, TypeCode::String, false);
        break;
    }
    case TypeCode::Time:
    {
        const TimeValue time(value.integer);
        property.WriteTyped(&time, TypeCode::Time, false);
        break;
    }
    case TypeCode::Reference:
        // No object: whatever is linked goes.
        if (property.NotifyBeforeSet())
            property.UnlinkAllSources();
        break;
    default:
        break;
    }
}

} // namespace

PropertyRef BuildClassProperty(const PropertyRef& parent, const ClassPropertyDecl& decl,
                               bool firstObject)
{
    bool existed = false;
    PropertyRef property = parent.CreateChild(DataTypeOf(decl.type), decl.name, "", true, &existed);
    if (!property.Exists())
        return property;
    if (firstObject || !existed)
    {
        if (decl.flags)
            property.ChangeFlag(decl.flags, true);
        WriteDefault(property, decl.value);
    }
    property.ChangeFlag(PropertyFlags::ClassDefined, true);
    if (decl.labels)
        for (EnumLabels label = decl.labels; *label; ++label)
            property.AddEnumLabel(*label);
    return property;
}

} // namespace kit
