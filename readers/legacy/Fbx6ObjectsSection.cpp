// The "Objects" section of a 6.x file: the records of each type that "Definitions" listed, in
// that list's order, each made into an object by the dispatch table and entered under its full
// name.
#include "readers/legacy/Fbx6Reader.h"

#include "fileio/FieldFile.h"
#include "fileio/ReferenceList.h"
#include "foundation/KitStatus.h"
#include "objects/FbxDocument.h"
#include "objects/ObjectCast.h"
#include "readers/legacy/Fbx6ObjectRecord.h"
#include "readers/legacy/Fbx6ObjectTable.h"
#include "scene/FbxScene.h"

#include <cstring>

namespace kit
{

namespace
{

// The name after the full name's first "::" (the whole text without one).
const char* ObjectNameOf(const char* fullName)
{
    const char* separator = std::strstr(fullName, "::");
    return separator ? separator + 2 : fullName;
}

} // namespace

bool Fbx6Reader::ReadObjects(FbxDocument* document, const ObjectTypeList& types,
                             const ReferenceList& references)
{
    FieldFile& file = *file_;
    if (!file.SelectField("Objects"))
        return true;
    if (!file.EnterChildren())
    {
        file.ReleaseField();
        return true;
    }
    for (const KitString& type : types)
    {
        // The texts read here stay in the "Objects" level while the record's own level is read.
        while (file.SelectField(type.ConstChars()))
        {
            const char* fullName = file.NextString();
            const char* subType = file.NextString();
            const char* keyword = file.ValuesLeft() > 0 ? file.NextString() : "";
            FbxObject* referenced = nullptr;
            if (std::strcmp(keyword, "ReferenceTo") == 0)
                if (const ReferenceList::Entry* entry = references.Find(file.NextString()))
                    referenced = entry->external ? entry->resolved
                                                 : ObjectNamed(entry->objectName.ConstChars());
            if (file.EnterChildren())
            {
                ReadObject({document, type.ConstChars(), subType, fullName, ObjectNameOf(fullName),
                            referenced, &references});
                file.LeaveChildren();
            }
            file.ReleaseField();
        }
    }
    file.LeaveChildren();
    file.ReleaseField();
    return true;
}

bool Fbx6Reader::ReadObject(const Fbx6ObjectRecord& record)
{
    const Fbx6ObjectRow* row =
        FindFbx6ObjectRow(record.typeName, record.subType, ObjectCast<FbxScene>(record.document));
    if (!row)
        return true;
    // An object reader that clears the status must not erase an earlier error.
    KitStatus before = *Status();
    FbxObject* object = row->handler(*this, record);
    if (object && row->registration != Fbx6ObjectRow::kUnregistered)
        MapObject(record.fullName, object);
    if (object && row->registration == Fbx6ObjectRow::kInDocument)
        record.document->RootProperty().LinkSourceObject(object, 0);
    if (Status()->Code() == KitStatus::Success && before.Code() != KitStatus::Success)
        *Status() = before;
    return true;
}

} // namespace kit
