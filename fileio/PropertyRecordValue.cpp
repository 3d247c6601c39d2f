/*
 * Reads a property record's value from a FieldFile by the property's base type and stores it
 * through WriteTyped under a type code. Each case consumes exactly the fields of its type, in
 * order, so the file's position moves past the value. Base types not listed read nothing and store
 * nothing. For a user-defined enum, ReadPropertyRecordEnumLabels reads the labels after the value
 * and stores the value again.
 */
#include "fileio/PropertyRecordValue.h"

#include "foundation/AffineMatrix.h"
#include "foundation/DateTimeValue.h"
#include "foundation/DoubleTuples.h"
#include "foundation/HalfFloat.h"
#include "foundation/KitStringList.h"
#include "objects/DataTypeRegistry.h"
#include "objects/DistanceValue.h"
#include "objects/PropertyTextWrite.h"

#include <string_view>

namespace kit
{

namespace
{

// Every typed store goes through this one function, so each case passes the same final argument to
// WriteTyped.
template <class T> void Store(const PropertyRef& property, const T& value, PropertyTypeCode code)
{
    property.WriteTyped(&value, code, true);
}

// A text value up to its first NUL, as the same C string would read.
std::string_view TextBeforeNul(std::string_view text)
{
    // When there is no NUL, find returns npos and substr keeps the whole view. For "ab\0c" it
    // keeps "ab".
    return text.substr(0, text.find('\0'));
}

// The reader member's return type fixes T, so the stored object has exactly the type that the
// reader returns.
template <class T>
void StoreNext(FieldFile& file, const PropertyRef& property, T (FieldFile::*next)(),
               PropertyTypeCode code)
{
    Store(property, (file.*next)(), code);
}

} // namespace

void ReadPropertyRecordValue(FieldFile& file, const PropertyRef& property, PropertyTypeCode base)
{
    switch (base)
    {
    case TypeCode::Byte: StoreNext(file, property, &FieldFile::NextSByte, base); break;
    case TypeCode::UByte: StoreNext(file, property, &FieldFile::NextUByte, base); break;
    case TypeCode::Short: StoreNext(file, property, &FieldFile::NextShort, base); break;
    case TypeCode::UShort: StoreNext(file, property, &FieldFile::NextUShort, base); break;
    case TypeCode::UInteger: StoreNext(file, property, &FieldFile::NextUInt, base); break;
    case TypeCode::LongLong: StoreNext(file, property, &FieldFile::NextInt64, base); break;
    case TypeCode::ULongLong: StoreNext(file, property, &FieldFile::NextUInt64, base); break;
    // A half is read as a float field and narrowed with HalfFloat::FromFloat before it is stored.
    case TypeCode::Half:
        Store(property, HalfFloat::FromFloat(file.NextFloat()), TypeCode::Half);
        break;
    case TypeCode::Bool: StoreNext(file, property, &FieldFile::NextBool, base); break;
    case TypeCode::Integer: StoreNext(file, property, &FieldFile::NextInt, base); break;
    case TypeCode::Float: StoreNext(file, property, &FieldFile::NextFloat, base); break;
    case TypeCode::Double: StoreNext(file, property, &FieldFile::NextDouble, base); break;
    case TypeCode::Double2:
    {
        double2 value;
        file.NextDoubles(value.Data(), 2);
        Store(property, value, TypeCode::Double2);
        break;
    }
    case TypeCode::Double3:
    {
        double3 value;
        file.NextDouble3(value.Data());
        Store(property, value, TypeCode::Double3);
        break;
    }
    case TypeCode::Double4:
    {
        double4 value;
        file.NextDouble4(value.Data());
        Store(property, value, TypeCode::Double4);
        break;
    }
    // Sixteen doubles are read as four groups of four, filling elements row after row before the
    // AffineMatrix is built from them.
    case TypeCode::Matrix:
    {
        double elements[16];
        for (int row = 0; row < 4; ++row)
            file.NextDouble4(elements + 4 * row);
        Store(property, AffineMatrix(elements), TypeCode::Matrix);
        break;
    }
    // Enum and string-list values are both stored from one integer field, under the base code
    // passed in.
    case TypeCode::Enum:
    case TypeCode::StringList: Store(property, file.NextInt(), base); break;
    case TypeCode::String:
        // Stored from the record's bytes where they stand.
        WritePropertyText(property, TextBeforeNul(file.NextStringView()));
        break;
    case TypeCode::Time: Store(property, file.NextTime(), TypeCode::Time); break;
    // The magnitude is read into a local first so that it is taken from the file before the unit
    // text. As two arguments of one call, their order of evaluation would be unspecified.
    case TypeCode::Distance:
    {
        float magnitude = file.NextFloat();
        Store(property, DistanceValue(magnitude, file.NextString()), TypeCode::Distance);
        break;
    }
    // An empty date text, or one that FromText rejects, leaves the property unchanged, but the
    // text field is still consumed.
    case TypeCode::DateTime:
    {
        const char* text = file.NextString();
        DateTimeValue value;
        if (*text && value.FromText(text))
            Store(property, value, TypeCode::DateTime);
        break;
    }
    default: break;
    }
}

// Only these three standard types count; any other type is read by ReadPropertyRecordValue.
bool PropertyRecordCarriesNoValue(const DataTypeRef& type)
{
    return type == DataTypeOf(StandardDataType::Event) ||
           type == DataTypeOf(StandardDataType::Action) ||
           type == DataTypeOf(StandardDataType::Compound);
}

// The value is taken before AddEnumLabels runs and is written back afterward under the Integer
// code, not the Enum code.
void ReadPropertyRecordEnumLabels(FieldFile& file, const PropertyRef& property)
{
    int32_t value = property.ValueAsInteger();
    KitStringList labels;
    labels.Split(file.NextString());
    property.AddEnumLabels(labels);
    Store(property, value, TypeCode::Integer);
}

} // namespace kit
