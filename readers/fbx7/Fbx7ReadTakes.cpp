// "Takes": the take list offered before the read, and the selected takes stored on the scene.
#include "fileio/FbxIOSettings.h"
#include "fileio/FieldFile.h"
#include "foundation/KitMemory.h"
#include "foundation/KitStatus.h"
#include "foundation/ProcessHashKey.h"
#include "foundation/TakeRecord.h"
#include "objects/FbxDocument.h"
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

namespace kit
{

namespace
{

constexpr const char* kCurrentTakeOption = "Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name";

void ReadTakeFields(FieldFile& file, TakeRecord& take)
{
    take.comments = file.StringOf("Comments", "");
    take.localSpan = file.TimeSpanOf("LocalTime");
    take.referenceSpan = file.TimeSpanOf("ReferenceTime");
}

// A take kept in a file of its own, named relative to the FBX file. Only a regular file is
// opened (the file layer refuses anything else); false when it does not open.
bool ReadTakeFile(FieldFile& file, const char* name, TakeRecord& take)
{
    const KitString path = file.JoinFileFolder(name);
    KitStatus status;
    FieldFile takeFile(&status, false);
    if (!takeFile.OpenPathCached(path.ConstChars(), nullptr, false, true, nullptr))
        return false;
    ReadTakeFields(takeFile, take);
    takeFile.CloseFile();
    return true;
}

} // namespace

void Fbx7ReaderImpl::ReadTakeInfos()
{
    for (TakeRecord* take : takes_)
        KitDelete(take);
    takes_.Clear();
    FieldFile& file = *File();
    if (settings_)
        settings_->WriteText(kCurrentTakeOption, "");
    if (!file.SelectField("Takes"))
        return;
    bool currentFound = false;
    if (file.EnterChildren())
    {
        const KitString current = file.StringOf("Current", "");
        if (settings_)
            settings_->WriteText(kCurrentTakeOption, current.ConstChars());
        while (file.SelectField("Take"))
        {
            TakeRecord* take = KitNew<TakeRecord>();
            take->name = file.NextString();
            if (file.EnterChildren())
            {
                if (file.SelectField("FileName"))
                {
                    const KitString name = file.NextString();
                    file.ReleaseField();
                    // A take file that does not open leaves the fields to the take record
                    // itself, in files of version 2 on.
                    if (!ReadTakeFile(file, name.ConstChars(), *take) && file.IsVersion2OrLater())
                        ReadTakeFields(file, *take);
                }
                else
                {
                    ReadTakeFields(file, *take);
                }
                file.LeaveChildren();
            }
            take->importName = take->name;
            takes_.Append(take);
            file.ReleaseField();
            if (std::strcmp(current.ConstChars(), take->name.ConstChars()) == 0)
                currentFound = true;
        }
        file.LeaveChildren();
    }
    file.ReleaseField();
    if (!currentFound && settings_)
        settings_->WriteText(kCurrentTakeOption,
                             takes_.Count() > 0 ? takes_[0]->name.ConstChars() : "");
}

bool Fbx7ReaderImpl::ReadTakes(FbxDocument* document)
{
    if (!IsScene(document))
        return true;
    FieldFile& file = *File();
    if (!file.SelectField("Takes"))
        return true;
    if (file.EnterChildren())
    {
        // The take list by name; of takes of the same name the first is the one matched.
        std::unordered_map<std::string_view, const TakeRecord*, KeyedTextHash,
                           std::equal_to<std::string_view>,
                           KitAllocator<std::pair<const std::string_view, const TakeRecord*>>>
            takesByName;
        takesByName.reserve(size_t(takes_.Count()));
        for (const TakeRecord* take : takes_)
            takesByName.emplace(take->name.ConstChars(), take);
        // Stored in file order once all are matched, so that the document searches its stacks
        // and records once for them all.
        KitArray<const TakeRecord*> selected;
        while (file.SelectField("Take"))
        {
            const char* name = file.NextString();
            const auto found = name[0] != '\0' ? takesByName.find(name) : takesByName.end();
            if (found != takesByName.end() && found->second->selectFlag != 0)
                selected.Append(found->second);
            file.ReleaseField();
        }
        file.LeaveChildren();
        document->StoreTakeRecords(selected);
    }
    file.ReleaseField();
    return true;
}

} // namespace kit
