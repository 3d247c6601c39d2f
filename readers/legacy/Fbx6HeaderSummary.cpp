// What a 6.x file tells about itself before the read: the header summary of its extra section
// (options, content counts, scene information, takes) or, without one, the options its first
// section's content implies; and the list of its takes.
#include "readers/legacy/Fbx6Reader.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/FieldFile.h"
#include "fileio/FileContentOptions.h"
#include "foundation/KitMemory.h"
#include "foundation/KitStatus.h"
#include "foundation/TakeRecord.h"
#include "objects/FbxDocumentInfo.h"

namespace kit
{

namespace
{

constexpr const char* kCurrentTakeOption = "Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name";

// The comments and the local and reference spans of a take, from the current level.
void ReadTakeFacts(FieldFile& file, TakeRecord& take)
{
    take.comments = file.StringOf("Comments", "");
    take.localSpan = file.TimeSpanOf("LocalTime");
    take.referenceSpan = file.TimeSpanOf("ReferenceTime");
}

} // namespace

bool Fbx6Reader::ReadHeader()
{
    FieldFile& file = *file_;
    bool found = false;
    for (int section = file.ExtraSectionCount() - 1; section >= 0 && !found; --section)
    {
        if (!file.OpenExtraSection(section))
            continue;
        found = file.SelectField("Summary");
        if (!found)
            file.CloseCurrentSection();
    }
    if (!found)
        return false;
    if (!file.EnterChildren())
    {
        file.ReleaseField();
        file.CloseCurrentSection();
        return true;
    }
    int32_t version = file.IntOf("Version", 100);
    if (FbxIOSettings* settings = IOSettings())
    {
        settings->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|Template",
                            file.BoolOf("Template", false));
        settings->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|Password_Enable",
                            file.BoolOf("PasswordProtection", false));
        if (file.SelectField("ContentCount"))
        {
            if (file.EnterChildren())
            {
                for (const char* kind :
                     {"Model", "Device", "Character", "Actor", "Constraint", "Media"})
                {
                    KitString option =
                        KitString("Import|AdvOptGrp|FileFormat|Fbx|") + kind + "_Count";
                    settings->WriteInt(option.ConstChars(), file.IntOf(kind, 0));
                }
                file.LeaveChildren();
            }
            file.ReleaseField();
        }
    }
    if (version >= 101)
    {
        if (headerSceneInfo_)
            headerSceneInfo_->DropObject(false);
        headerSceneInfo_ = ReadSceneInfo();
    }
    ReadTakeInfos();
    file.LeaveChildren();
    file.ReleaseField();
    file.CloseCurrentSection();
    return true;
}

void Fbx6Reader::SetReadOptionsFromFile()
{
    FieldFile& file = *file_;
    file.RewindScope();
    if (FbxIOSettings* settings = IOSettings())
        WriteFileContentOptions(file, *settings);
    ReadTakeInfos();
    file.RewindScope();
}

void Fbx6Reader::ReadTakeInfos()
{
    FieldFile& file = *file_;
    FbxIOSettings* settings = IOSettings();
    ClearTakes();
    if (settings)
        settings->WriteText(kCurrentTakeOption, "");
    if (!file.SelectField("Takes"))
        return;
    KitString current;
    bool currentListed = false;
    if (file.EnterChildren())
    {
        current = file.StringOf("Current", "");
        if (settings)
            settings->WriteText(kCurrentTakeOption, current.ConstChars());
        while (file.SelectField("Take"))
        {
            TakeRecord* take = KitNew<TakeRecord>();
            if (!take)
                break;
            take->name = file.NextString();
            if (file.EnterChildren())
            {
                if (file.SelectField("FileName"))
                {
                    KitString takeFile(file.JoinFileFolder(file.NextString()));
                    file.ReleaseField();
                    // The take file's own troubles are no trouble of this file's.
                    KitStatus ignored;
                    FieldFile external(&ignored, false);
                    external.SetCacheSize(file.CacheSize());
                    if (external.OpenPathCached(takeFile.ConstChars(), nullptr, false, true,
                                                nullptr))
                    {
                        ReadTakeFacts(external, *take);
                        external.CloseFile();
                    }
                    else if (file.IsVersion2OrLater())
                        ReadTakeFacts(file, *take);
                }
                else
                    ReadTakeFacts(file, *take);
                file.LeaveChildren();
            }
            take->importName = take->name;
            takes_.Append(take);
            file.ReleaseField();
            if (take->name == current)
                currentListed = true;
        }
        file.LeaveChildren();
    }
    file.ReleaseField();
    if (!currentListed && settings)
        settings->WriteText(kCurrentTakeOption,
                            takes_.Count() > 0 ? takes_[0]->name.ConstChars() : "");
}

bool Fbx6Reader::WriteHeaderSummary()
{
    // A corrupt level met while the options were read must still fail the read.
    if (Status()->Code() != KitStatus::InvalidFile)
        Status()->Reset();
    return false;
}

} // namespace kit
