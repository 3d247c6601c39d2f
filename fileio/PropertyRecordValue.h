// The value that a property record of an FBX file holds after its name, type and flags, as both
// FBX readers' property blocks read it: by the property's base type, stored compare-first so
// that a value equal to the class default leaves the property inherited. Blobs are the caller's
// (their bytes come in nested chunks that each reader bounds its own way); the kinds that carry
// nothing (references, events) read nothing.
#pragma once

#include "fileio/FieldFile.h"
#include "objects/PropertyRef.h"
#include "objects/PropertyTypeCode.h"

namespace kit
{

class DataTypeRef;

void ReadPropertyRecordValue(FieldFile& file, const PropertyRef& property, PropertyTypeCode base);

// "event", "Action" and "Compound" records make their property but hold no value.
bool PropertyRecordCarriesNoValue(const DataTypeRef& type);

// After the value of a user-defined record: a minimum and a maximum of the value's kind, stored
// as doubles.
template <class T>
void ReadPropertyRecordBounds(FieldFile& file, const PropertyRef& property, T (FieldFile::*next)())
{
    T minimum = (file.*next)();
    T maximum = (file.*next)();
    property.StoreLowerBound(double(minimum));
    property.StoreUpperBound(double(maximum));
}

// After the value of a user-defined enum record: its labels, one per "~"-ended piece of the
// text (empty pieces included; the text after the last "~" only when not empty), then the
// value again now that its label exists.
void ReadPropertyRecordEnumLabels(FieldFile& file, const PropertyRef& property);

} // namespace kit
