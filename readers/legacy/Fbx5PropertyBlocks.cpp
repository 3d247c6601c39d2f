// The property records of 5.x files: the "Properties" block of 5.8 and later files, one record
// per property named like it, which fills the object's existing properties that are not
// animated (their values come from the channels), and the "UserProperty" records of older
// files, which make new properties.
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FieldFile.h"
#include "fileio/PropertyRecordValue.h"
#include "foundation/Color4d.h"
#include "foundation/DoubleTuples.h"
#include "objects/DataTypeRegistry.h"
#include "objects/PropertyEntry.h"
#include "objects/ObjectCast.h"
#include "scene/FbxNode.h"

#include <limits>
#include <strings.h>

namespace kit
{

namespace
{

// The types a "Properties" record gives a value of.
bool IsReadType(PropertyTypeCode base)
{
    // A property of any other base type keeps its value even when the block names it.
    switch (base)
    {
    case TypeCode::Bool:
    case TypeCode::Integer:
    case TypeCode::Enum:
    case TypeCode::Float:
    case TypeCode::Double:
    case TypeCode::Double3:
    case TypeCode::Double4:
    case TypeCode::Matrix:
    case TypeCode::String:
    case TypeCode::Time:
    case TypeCode::Distance: return true;
    default: return false;
    }
}

// Visits every property of object and looks up the record named after each one. Animatable
// properties are skipped, and so is a record that names no property.
void ReadBlockInto(FieldFile& file, const FbxObject& object)
{
    for (PropertyRef property = object.PropertyWalkStart(); property.Exists();
         property = object.PropertyWalkNext(property))
    {
        if (property.HasFlag(PropertyFlags::Animatable))
            continue;
        const PropertyTypeCode base = property.BaseTypeCode();
        if (!IsReadType(base) || !file.SelectField(property.NameChars()))
            continue;
        ReadPropertyRecordValue(file, property, base);
        file.ReleaseField();
    }
}

} // namespace

// Reads only in the current layout and only when the block's version is at least 100. Returns true
// in every case, even for a null object.
bool Fbx5Reader::ReadProperties(FbxObject* object)
{
    FieldFile& file = *file_;
    if (!object || IsOldLayout() || !file.SelectField("Properties"))
        return true;
    if (file.EnterChildren())
    {
        // A model's block feeds its node attribute as well.
        if (file.IntOf("Version", 0) >= 100)
        {
            ReadBlockInto(file, *object);
            // For a node, the same records also go to its first attribute, so a property name both
            // carry gets the same value.
            FbxNode* node = ObjectCast<FbxNode>(object);
            FbxObject* attribute = node ? node->NodeAttributeAt(0) : nullptr;
            if (attribute && attribute != object)
                ReadBlockInto(file, *attribute);
        }
        file.LeaveChildren();
    }
    file.ReleaseField();
    return true;
}

// Applies only in the old layout. Each "UserProperty" record creates a new property on the object,
// named from the record.
bool Fbx5Reader::ReadUserProperties(FbxObject* object)
{
    FieldFile& file = *file_;
    if (!object || !IsOldLayout())
        return true;
    while (file.SelectField("UserProperty"))
    {
        // A record with no children creates no property and is released.
        if (!file.EnterChildren())
        {
            file.ReleaseField();
            continue;
        }
        KitString name(file.StringOf("Name", "UserProp"));
        KitString type(file.StringOf("Type", ""));
        KitString label(file.StringOf("Label", ""));
        // The type is added to the name unless it is "Vector" in any case: "Speed" of type
        // "Number" becomes "Speed (Number)".
        if (strcasecmp(type.ConstChars(), "Vector") != 0)
            name = name + " (" + type.ConstChars() + ")";
        const DataTypeRef& dataType = DataTypeRegistry::FindByName(type.ConstChars());
        const PropertyRef property = PropertyRef::CreateOnObject(
            object, dataType, name.ConstChars(), label.ConstChars(), false);
        // When the property cannot be created, the record's value and bounds are not read.
        if (property.Exists())
        {
            property.ChangeFlag(PropertyFlags::UserDefined | PropertyFlags::Animatable |
                                    PropertyFlags::CreatedWhileReading,
                                true);
            const PropertyTypeCode base = property.BaseTypeCode();
            if (dataType == DataTypeOf(StandardDataType::Color) ||
                dataType == DataTypeOf(StandardDataType::ColorAndAlpha))
            {
                if (file.SelectField("Value"))
                {
                    // A colour takes three doubles from the file, and its alpha stays 1.
                    double4 colour{{0, 0, 0, 1.0}};
                    file.NextDouble3(colour.v);
                    property.WriteTyped(&colour, TypeCode::Double4, true);
                    file.ReleaseField();
                }
            }
            else if (base == TypeCode::Bool)
                property.AssignAsBool(file.BoolOf("Value", false));
            else if (base == TypeCode::Integer)
                property.AssignAsInteger(file.IntOf("Value", 0));
            else if (base == TypeCode::Float || base == TypeCode::Double)
                property.AssignAsDouble(file.DoubleOf("Value", 0.0));
            else if ((base == TypeCode::Double3 || base == TypeCode::Double4) &&
                     file.SelectField("Value"))
            {
                // A Double4 property gets only three values, through AssignAsDouble3.
                double3 value;
                file.NextDouble3(value.v);
                property.AssignAsDouble3(value);
                file.ReleaseField();
            }
            // Without "Min" or "Max" records, the bounds are left open at minus and plus infinity.
            constexpr double kInfinity = std::numeric_limits<double>::infinity();
            property.StoreLowerBound(file.DoubleOf("Min", -kInfinity));
            property.StoreUpperBound(file.DoubleOf("Max", kInfinity));
        }
        file.LeaveChildren();
        file.ReleaseField();
    }
    return true;
}

} // namespace kit
