// The "Definitions" section of an FBX file: the object types, in the order the "Objects"
// section is read, with the property templates of their classes; and the object counts by type
// that the importer learns before the read.
#pragma once

#include "foundation/KitString.h"

#include <functional>
#include <vector>

namespace kit
{

class FbxObject;
class FbxObjectManager;
class FieldFile;
class ObjectTypeStatistics;
class PropertyTemplateMap;

// The FBX type names of a file's "Definitions", in file order.
using ObjectTypeList = std::vector<KitString>;

// Reads "Definitions" at the cursor, when there is one: each "ObjectType" not listed yet is
// appended ("Character" stands for "Constraint"), and its "PropertyTemplate" records of the
// classes the manager knows become templates, each filled by readBlock inside its record (a
// template it refuses is dropped). A type listed already is passed over with its templates.
void ReadDefinitionsSection(FieldFile& file, FbxObjectManager& manager, ObjectTypeList& types,
                            PropertyTemplateMap& templates,
                            const std::function<bool(FbxObject&)>& readBlock);

// The ("ObjectType" name, its "Count") pairs of "Definitions" at the cursor.
void ReadDefinitionCounts(FieldFile& file, ObjectTypeStatistics& statistics);

} // namespace kit
