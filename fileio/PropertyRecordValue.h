// The value that a property record of an FBX file holds after its name, type and flags, as both
// FBX readers' property blocks read it: by the property's base type, stored compare-first so
// that a value equal to the class default leaves the property inherited. Blobs are the caller's
// (their bytes come in nested chunks that each reader bounds its own way); the kinds that carry
// nothing (references, events) read nothing.
#pragma once

#include "objects/PropertyTypeCode.h"

namespace kit
{

class FieldFile;
class PropertyRef;

void ReadPropertyRecordValue(FieldFile& file, const PropertyRef& property, PropertyTypeCode base);

} // namespace kit
