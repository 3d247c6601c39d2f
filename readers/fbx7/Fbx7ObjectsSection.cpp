// The "Objects" section: the records of each type of the type list, in a fixed type order,
// each made into an object by the dispatch table and registered under its id.
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/FieldFile.h"
#include "fileio/FileReader.h"
#include "fileio/ReferenceList.h"
#include "foundation/KitStatus.h"
#include "foundation/ProgressReport.h"
#include "foundation/StageMarks.h"
#include "objects/FbxDocument.h"
#include "readers/fbx7/Fbx7ObjectTable.h"
#include "readers/fbx7/Fbx7Reader.h"

#include <algorithm>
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

ObjectTypeList::iterator FindType(ObjectTypeList& types, const char* name)
{
    return std::find_if(types.begin(), types.end(), [name](const KitString& type)
                        { return std::strcmp(type.ConstChars(), name) == 0; });
}

} // namespace

void Fbx7ReaderImpl::OrderObjectTypes(ObjectTypeList& types)
{
    for (const char* front : {"Video", "Texture", "ProceduralTexture", "Material", "Model",
                              "NodeAttribute"})
    {
        auto found = FindType(types, front);
        if (found != types.end())
            std::rotate(types.begin(), found, found + 1);
    }
    for (const char* back : {"Constraint", "TimelineX", "TimelineXTrack", "Clip", "Folder"})
    {
        auto found = FindType(types, back);
        if (found != types.end())
            std::rotate(found, found + 1, types.end());
    }
}

bool Fbx7ReaderImpl::ReadObjects(FbxDocument* document, ObjectTypeList& types,
                                 const ReferenceList& references)
{
    FieldFile& file = *file_;
    if (!file.SelectField("Objects"))
        return true;
    if (!file.EnterChildren())
    {
        file.ReleaseField();
        return !cancelled_;
    }
    // Each record is read once: its pages need not stay resident once every record on them has
    // been read (the types' records lie among each other).
    file.ReleaseAsRead();
    // Nearly every record of the section becomes a registered object.
    int records = 0;
    for (int name = 0; name < file.NameCount(); ++name)
        records += file.RecordCountOf(file.NameAt(name));
    ReserveIds(records);
    OrderObjectTypes(types);
    MarkStageEnd("objects level");
    size_t count = types.size();
    for (size_t i = 0; i < count && !cancelled_; ++i)
    {
        ReadObjectRecords(document, types[i].ConstChars(), references);
        MarkStageEnd(types[i].ConstChars());
    }
    file.LeaveChildren();
    // The records of types that were not read keep no pages either.
    file.ForgetChildren();
    file.ReleaseField();
    return !cancelled_;
}

void Fbx7ReaderImpl::ReadObjectRecords(FbxDocument* document, const char* typeName,
                                       const ReferenceList& references)
{
    FieldFile& file = *file_;
    // The type name's own copy: the record names of the level are not the list's.
    KitString type(typeName);
    const bool plugin = type == "PluginParameters";
    // The records of a type mostly share their subtype and document: their row is looked up
    // again only when one of them changes.
    const Fbx7ObjectRow* row = nullptr;
    const char* rowSubType = nullptr;
    FbxDocument* rowTarget = nullptr;
    // What the parse of a record's own level reads: most object records (curves, models,
    // materials, textures) are whole in this many cache lines from their values on.
    constexpr int kRecordLines = 12;
    // The records of the type are selected by one prepared name.
    const FieldNameKey typeKey = FieldNameKey::Of(type.ConstChars());
    // The texts read here stay in the "Objects" level while the record's own level is read.
    while (!cancelled_ && file.SelectField(typeKey))
    {
        // The records of a type lie among those of the other types, so each record, its
        // values, its bytes and the id map's entry for its id would be a cache miss each: they
        // load records ahead, the id map's entry for the next record's id last.
        int64_t nextId;
        file.LookAhead(1, kRecordLines, 0, 1, &nextId);
        PrefetchId(nextId);
        // The next record's pages, when it is large, are touched while this one is read.
        file.WarmRecordAhead(1);
        int64_t id = file.NextInt64();
        const char* name = ObjectNameOf(file.NextString());
        const char* subType = file.NextString();
        const char* keyword = file.ValuesLeft() > 0 ? file.NextString() : "";

        FbxObject* referenced = nullptr;
        if (std::strcmp(keyword, "ReferenceTo") == 0)
        {
            const ReferenceList::Entry* entry = references.Find(file.NextString());
            if (entry && entry->external)
                referenced = entry->resolved;
            else if (entry)
                referenced = ResolveId(entry->id);
        }
        if (*keyword && std::strcmp(keyword, "Doc") != 0)
            keyword = file.ValuesLeft() > 0 ? file.NextString() : "";
        FbxDocument* target = document;
        if (std::strcmp(keyword, "Doc") == 0)
        {
            if (FbxDocument* named = ObjectAs<FbxDocument>(ResolveId(file.NextInt64())))
                target = named;
        }

        if (file.EnterChildren())
        {
            Fbx7ObjectRecord record{target, type.ConstChars(), subType, name, id, referenced,
                                    &references};
            if (plugin && reader_)
                reader_->ReportMissingExtension(name, subType);
            if (!rowSubType || target != rowTarget || std::strcmp(subType, rowSubType) != 0)
            {
                row = FindObjectRow(type.ConstChars(), subType, IsScene(target));
                rowSubType = subType;
                rowTarget = target;
            }
            ReadObject(record, row);
            if (progress_ && progress_->IsCancelled())
                cancelled_ = true;
            file.LeaveChildren();
        }
        else if (status_->Code() == KitStatus::InvalidFile)
            cancelled_ = true;
        // Each object record is read once: its bytes need not stay resident (the big ones are
        // geometry, whose arrays now live in the scene).
        file.ForgetRecord();
        file.ReleaseField();
    }
    file.StopWarming();
}

bool Fbx7ReaderImpl::ReadObject(const Fbx7ObjectRecord& record, const Fbx7ObjectRow* row)
{
    if (!row)
        return true;
    KitStatus before = *status_;
    const Fbx7ObjectRecord* outer = currentRecord_;
    currentRecord_ = &record;
    FbxObject* object = row->handler(*this, record);
    currentRecord_ = outer;
    if (object && row->registration == Fbx7ObjectRow::kInDocument)
        RegisterObjectInDocument(record.id, object, record.document);
    else if (object && row->registration == Fbx7ObjectRow::kMapsOnly)
        RegisterObject(record.id, object);
    if (status_->Code() == KitStatus::Success && before.Code() != KitStatus::Success)
        *status_ = before;
    return true;
}

} // namespace kit
