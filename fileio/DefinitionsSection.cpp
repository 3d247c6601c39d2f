/*
 * Reads the "Definitions" section in two ways: one pass collects object type names and builds
 * property templates, the other only gathers each type's count. Both walk the same nesting of
 * Definitions, then ObjectType, then its children. Every SelectField is paired with ReleaseField
 * and every successful EnterChildren with LeaveChildren, so the cursor ends on the level it
 * started on.
 */
#include "fileio/DefinitionsSection.h"

#include "fileio/FieldFile.h"
#include "fileio/PropertyTemplateMap.h"
#include "foundation/ObjectTypeStatistics.h"
#include "foundation/ProcessHashKey.h"
#include "objects/FbxObject.h"
#include "objects/FbxObjectManager.h"

#include <string>
#include <unordered_set>

namespace kit
{

namespace
{

// The "PropertyTemplate" records inside an "ObjectType" record.
void ReadTemplates(FieldFile& file, FbxObjectManager& manager, PropertyTemplateMap& templates,
                   const std::function<bool(FbxObject&)>& readBlock)
{
    // Each PropertyTemplate record names a class; a record whose class the manager cannot find is
    // released unread.
    while (file.SelectField("PropertyTemplate"))
    {
        ClassRef classRef = manager.FindClassByName(file.NextString());
        if (!classRef.IsNull() && file.EnterChildren())
        {
            FbxObject* templateObject = PropertyTemplateMap::MakeTemplateObject(&manager, classRef);
            // A template enters the map only when readBlock accepts it; otherwise the object just
            // made is dropped.
            if (templateObject && readBlock(*templateObject))
                templates.AddTemplate(classRef, templateObject);
            else if (templateObject)
                templateObject->DropObject(false);
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
}

} // namespace

void ReadDefinitionsSection(FieldFile& file, FbxObjectManager& manager, ObjectTypeList& types,
                            PropertyTemplateMap& templates,
                            const std::function<bool(FbxObject&)>& readBlock)
{
    if (!file.SelectField("Definitions"))
        return;
    if (file.EnterChildren())
    {
        file.IntOf("Version", 0);
        // Each type is read once; a file may list thousands.
        std::unordered_set<std::string, KeyedTextHash> listed;
        for (const KitString& type : types)
            listed.insert(type.ConstChars());
        while (file.SelectField("ObjectType"))
        {
            KitString type(file.NextString());
            // The rename happens before the duplicate test, so "Character" and "Constraint" count
            // as one type.
            if (type == "Character")
                type = "Constraint";
            if (listed.insert(type.ConstChars()).second)
            {
                types.push_back(type);
                if (file.EnterChildren())
                {
                    ReadTemplates(file, manager, templates, readBlock);
                    file.LeaveChildren();
                }
            }
            file.ReleaseField();
        }
        file.LeaveChildren();
    }
    file.ReleaseField();
}

void ReadDefinitionCounts(FieldFile& file, ObjectTypeStatistics& statistics)
{
    if (!file.SelectField("Definitions"))
        return;
    if (file.EnterChildren())
    {
        file.IntOf("Version", 0);
        while (file.SelectField("ObjectType"))
        {
            KitString type(file.NextString());
            if (file.EnterChildren())
            {
                // A type without a Count record is paired with 0.
                statistics.AddPair(type.ConstChars(), file.IntOf("Count", 0));
                file.LeaveChildren();
            }
            file.ReleaseField();
        }
        file.LeaveChildren();
    }
    file.ReleaseField();
}

} // namespace kit
